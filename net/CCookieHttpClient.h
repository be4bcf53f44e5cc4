#pragma once
// The engine's client: every request made from scratch, no cookie store
// read or written, only the Cookie header its caller builds, because
// several accounts' engines share the process. Results: 0 for a 200
// answer, the status for any other, the libcurl error (positive) when the
// request failed on the way.

#include <atomic>
#include <functional>
#include <string>

#include "net/HttpBody.h"
#include "net/HttpTransfer.h"

class HttpMulti;

class CCookieHttpClient {
public:
    // host: "name[:port]" (http) or a base URL that may be https.
    void SetHost(const std::string& host);
    // Appends "name=value" to the Cookie header, after "; " when needed.
    void AddCookie(const std::string& name, const std::string& value);
    int Get(const std::string& object);
    // The same request on driver, without holding this thread: done gets
    // Get's result on the driver's thread. The client stays until then.
    void GetThen(const std::string& object, HttpMulti& driver, std::function<void(int)> done);

    const HttpBody& Body() const { return body_; }
    const std::string& Cookies() const { return cookies_; }
    void SetLimits(const HttpLimits& limits) { limits_ = limits; }
    // A flag that another thread may set to end the request early.
    void SetCancel(const std::atomic<bool>* cancel) { cancel_ = cancel; }

private:
    HttpRequest Request(const std::string& object) const;
    static int ResultOf(const HttpOutcome& outcome);

    std::string host_;
    std::string cookies_;
    HttpBody body_;
    HttpLimits limits_;
    const std::atomic<bool>* cancel_ = nullptr;
};
