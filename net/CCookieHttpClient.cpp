#include "net/CCookieHttpClient.h"

#include <memory>

#include <curl/curl.h>

void CCookieHttpClient::SetHost(const std::string& host)
{
    body_.Allocate();
    host_ = host;
}

void CCookieHttpClient::AddCookie(const std::string& name, const std::string& value)
{
    if (!cookies_.empty())
        cookies_ += "; ";
    cookies_ += name + "=" + value;
}

int CCookieHttpClient::Get(const std::string& object)
{
    EnsureCurlStarted();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(),
                                                               curl_easy_cleanup);
    if (!handle)
        return CURLE_FAILED_INIT;
    HttpRequest request;
    request.url = JoinUrl(host_, object);
    request.headers = {"Accept-Language: zh-CN", "Accept: */*",
                       "Content-Type: application/x-www-form-urlencoded"};
    if (!cookies_.empty())
        request.headers.push_back("Cookie: " + cookies_);
    request.cookies = CookiePolicy::ExplicitHeader;
    request.limits = limits_;
    request.cancel = cancel_;
    const HttpOutcome outcome = PerformHttp(handle.get(), request, body_);
    if (outcome.error != CURLE_OK)
        return static_cast<int>(outcome.error);
    return outcome.status == 200 ? 0 : static_cast<int>(outcome.status);
}
