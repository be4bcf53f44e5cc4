#pragma once
// A plain libcurl client for the world's web tests: GET requests with an
// optional Cookie header, and a cookie engine that keeps what answers set.

#include <curl/curl.h>

#include <string>
#include <vector>

struct Fetched {
    long status = 0;
    std::string body;
    std::string contentType;
};

class HttpProbe {
public:
    HttpProbe();
    ~HttpProbe();
    HttpProbe(const HttpProbe&) = delete;
    HttpProbe& operator=(const HttpProbe&) = delete;

    Fetched Get(const std::string& url, const std::string& cookieHeader = {});
    // The cookie engine's lines (Netscape format: domain, flag, path,
    // secure, expiry, name, value, tab-separated).
    std::vector<std::string> Cookies();
    // The value of the engine's cookie of that name, "" when none.
    std::string Cookie(const std::string& name);

private:
    CURL* curl_;
};
