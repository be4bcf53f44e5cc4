#pragma once
// The one request routine behind CHttpClient and CCookieHttpClient: the
// two differ only in their headers, their result codes and where their
// cookies come from, which the caller says in an HttpRequest.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <curl/curl.h>

#include "net/HttpBody.h"

// What one request may cost. A peer that stops answering ends it with a
// time-out error instead of hanging: no connection within connectSeconds,
// less than one byte per second for stallSeconds, or a whole request longer
// than totalSeconds, however slowly the bytes trickle in. An answer longer
// than maxBody (counted after gzip or deflate decoding, whatever its status)
// ends it with a write error, so an endless answer cannot grow memory.
struct HttpLimits {
    long connectSeconds = 15;
    long stallSeconds = 30;
    long totalSeconds = 60;
    size_t maxBody = 64 * 1024;
};

// The limits of each kind of answer the program reads.
namespace http_limits {
// Login answers, JSON, the keep-alive: a few kilobytes.
inline constexpr HttpLimits kSmallAnswer{};
// The captcha picture.
inline constexpr HttpLimits kImage{15, 30, 60, 1024 * 1024};
// The game page, a whole HTML document.
inline constexpr HttpLimits kGamePage{15, 30, 120, 4 * 1024 * 1024};
} // namespace http_limits

enum class CookiePolicy {
    SharedStore,    // the process-wide CookieStore is read and written
    ExplicitHeader, // no cookie engine; the caller's Cookie header only
};

struct HttpRequest {
    std::string url;
    bool post = false;
    std::string postData;
    std::vector<std::string> headers; // "Name: value" lines
    CookiePolicy cookies = CookiePolicy::ExplicitHeader;
    HttpLimits limits;
    // Set by another thread, ends the request within about a second.
    const std::atomic<bool>* cancel = nullptr;
    // Told the bytes of a 200 answer received so far, after each piece.
    std::function<void(size_t)> progress;
    // Empty: the clients' usual one.
    std::string userAgent;
};

struct HttpOutcome {
    CURLcode error = CURLE_OK; // a transport failure, before or during the answer
    long status = 0;           // the final status after redirects
};

// One request set up on its handle, not yet performed: what a driver of
// many requests at once keeps for each until libcurl has ended it. Only
// ExplicitHeader requests: the shared cookie store lends itself to one
// handle at a time.
class PreparedHttp {
public:
    PreparedHttp(CURL* handle, const HttpRequest& request, HttpBody& body);
    ~PreparedHttp();
    PreparedHttp(const PreparedHttp&) = delete;
    PreparedHttp& operator=(const PreparedHttp&) = delete;
    // After libcurl has ended the transfer with error.
    HttpOutcome Finish(CURLcode error);

private:
    struct State;
    CURL* handle_;
    // Where libcurl's callbacks point: it stays put while the request runs.
    std::unique_ptr<State> state_;
};

// Sends the request on handle. Every option a request sets is set anew
// each time rather than by a reset, so a kept handle keeps its connections
// and its cookie engine (libcurl 7.88 loses memory when a handle whose
// cookie engine was switched on is reset). A SharedStore request needs a
// handle with its cookie engine on. A 200 answer replaces body; any other
// leaves it as it was.
HttpOutcome PerformHttp(CURL* handle, const HttpRequest& request, HttpBody& body);

// Switches the handle's cookie engine on, once for the handle's life.
void EnableCookieEngine(CURL* handle);

// "host[:port]" or a base URL ("http://…", "https://…") joined with the
// path and query of one request.
std::string JoinUrl(const std::string& host, const std::string& object);

// Starts libcurl once per process, before any thread uses it.
void EnsureCurlStarted();
