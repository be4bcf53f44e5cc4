#pragma once
// The client of the login dialog and the version check: one session per
// object that keeps its connections, cookies kept in the process-wide
// store so that a cookie one answer sets goes with later requests of any
// CHttpClient. Results: 0 for a 200 answer, the negated status for any
// other, the negated libcurl error when the request failed on the way.

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

#include <curl/curl.h>

#include "net/HttpBody.h"
#include "net/HttpTransfer.h"

class CHttpClient {
public:
    CHttpClient();
    virtual ~CHttpClient();
    CHttpClient(const CHttpClient&) = delete;
    CHttpClient& operator=(const CHttpClient&) = delete;

    // host: "name[:port]" (http) or a base URL that may be https. Starts a
    // new session; must come before the first request.
    int Open(const std::string& host);
    virtual int Get(const std::string& object);
    virtual int Post(const std::string& object, const char* data, size_t length);
    virtual int PostText(const std::string& object, const std::string& text);

    // The value of the stored cookie called name that applies to url.
    static std::string GetCookie(const std::string& url, const std::string& name);

    // The body of the last request answered with 200.
    const HttpBody& Body() const { return body_; }
    const std::string& Host() const { return host_; }
    void SetLimits(const HttpLimits& limits) { limits_ = limits; }
    // Set by another thread, ends the requests within about a second.
    void SetCancel(const std::atomic<bool>* cancel) { cancel_ = cancel; }

private:
    int Send(HttpRequest request);

    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> session_;
    std::string host_;
    HttpBody body_;
    HttpLimits limits_;
    const std::atomic<bool>* cancel_ = nullptr;
};
