/*
 * Builds each request from the host, the collected cookies, the limits and the cancel flag, and
 * runs it either on the calling thread or through an HttpMulti. Both ways share Request and
 * ResultOf, so they send the same headers and report alike, and both are handed the one body_.
 * SetHost allocates that body, so it comes before the first request.
 */
#include "net/CCookieHttpClient.h"

#include "net/HttpMulti.h"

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
    // Adding sid=1 and then lang=2 gives "sid=1; lang=2"; a name added twice appears twice.
    cookies_ += name + "=" + value;
}

HttpRequest CCookieHttpClient::Request(const std::string& object) const
{
    HttpRequest request;
    request.url = JoinUrl(host_, object);
    request.headers = {"Accept-Language: zh-CN", "Accept: */*",
                       "Content-Type: application/x-www-form-urlencoded"};
    if (!cookies_.empty())
        request.headers.push_back("Cookie: " + cookies_);
    request.cookies = CookiePolicy::ExplicitHeader;
    request.limits = limits_;
    request.cancel = cancel_;
    return request;
}

int CCookieHttpClient::ResultOf(const HttpOutcome& outcome)
{
    // The transfer error is tested first, so a failed transfer is reported as such whatever status
    // the outcome carries.
    if (outcome.error != CURLE_OK)
        return static_cast<int>(outcome.error);
    return outcome.status == 200 ? 0 : static_cast<int>(outcome.status);
}

int CCookieHttpClient::Get(const std::string& object)
{
    EnsureCurlStarted();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(),
                                                               curl_easy_cleanup);
    if (!handle)
        return CURLE_FAILED_INIT;
    return ResultOf(PerformHttp(handle.get(), Request(object), body_));
}

void CCookieHttpClient::GetThen(const std::string& object, HttpMulti& driver, std::function<void(int)> done)
{
    driver.Start(Request(object), body_,
                 [done = std::move(done)](const HttpOutcome& outcome) { done(ResultOf(outcome)); });
}
