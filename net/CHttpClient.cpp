/*
 * Runs GET and POST requests over one curl handle that Open creates and later requests reuse. Get
 * and Post differ only in headers and payload; both end in Send, which adds the cookie policy,
 * limits and cancel flag and turns the outcome into zero or a negative number.
 */
#include "net/CHttpClient.h"

#include "net/CookieStore.h"

namespace {

constexpr char kAccept[] =
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, "
    "application/x-shockwave-flash, application/vnd.ms-excel, "
    "application/vnd.ms-powerpoint, application/msword, */*";

} // namespace

CHttpClient::CHttpClient() : session_(nullptr, curl_easy_cleanup)
{
    body_.Allocate();
}

CHttpClient::~CHttpClient() = default;

int CHttpClient::Open(const std::string& host)
{
    EnsureCurlStarted();
    host_ = host;
    // Any earlier handle is freed here. A handle that could not be made is reported by Send.
    session_.reset(curl_easy_init());
    if (session_)
        EnableCookieEngine(session_.get());
    return 0;
}

int CHttpClient::Get(const std::string& object)
{
    HttpRequest request;
    request.url = JoinUrl(host_, object);
    request.headers = {kAccept, "Accept-Language: zh-CN"};
    return Send(std::move(request));
}

int CHttpClient::Post(const std::string& object, const char* data, size_t length)
{
    HttpRequest request;
    request.url = JoinUrl(host_, object);
    request.post = true;
    request.postData.assign(data, length);
    request.headers = {kAccept, "Content-Type: application/x-www-form-urlencoded",
                       "x-flash-version: 10,0,42,34", "Accept-Language: zh-CN"};
    return Send(std::move(request));
}

int CHttpClient::PostText(const std::string& object, const std::string& text)
{
    // This goes through the virtual Post, so a subclass that overrides Post receives text requests
    // too.
    return Post(object, text.data(), text.size());
}

std::string CHttpClient::GetCookie(const std::string& url, const std::string& name)
{
    return CookieStore::Instance().Find(url, name);
}

int CHttpClient::Send(HttpRequest request)
{
    // A request made before Open ends here as well, with -2, since CURLE_FAILED_INIT is 2.
    if (!session_)
        return -static_cast<int>(CURLE_FAILED_INIT);
    request.cookies = CookiePolicy::SharedStore;
    request.limits = limits_;
    request.cancel = cancel_;
    const HttpOutcome outcome = PerformHttp(session_.get(), request, body_);
    if (outcome.error != CURLE_OK)
        return -static_cast<int>(outcome.error);
    // A 404 gives -404, and even a 204 counts as a failure with -204; a time-out, curl error 28,
    // has already returned -28 above.
    return outcome.status == 200 ? 0 : -static_cast<int>(outcome.status);
}
