#pragma once
// The process-wide cookie store of CHttpClient. libcurl cannot share one
// cookie jar between handles used by concurrent threads, so the store is
// kept here under one mutex: a request copies the jar into its own handle
// before it runs and folds back what changed when it is done. Requests of
// the login, captcha and version-check threads can therefore overlap
// without losing each other's cookies.

#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include <curl/curl.h>

class CookieStore {
public:
    static CookieStore& Instance();

    // Replaces the handle's cookies with the store's and remembers what
    // was handed out, so that Return can tell what the answer changed.
    // The handle must have its cookie engine on.
    void Lend(CURL* handle);
    // Folds the handle's cookies back into the store: cookies the answers
    // set or replaced are taken, cookies they removed or let expire go;
    // cookies other threads set meanwhile stay.
    void Return(CURL* handle);

    // The value of the cookie called name that a request to url would
    // carry (the longest matching path wins); empty when there is none.
    std::string Find(const std::string& url, const std::string& name) const;

    void Clear();

    // A cookie line in libcurl's Netscape form, split into its fields.
    struct Cookie {
        std::string domain;
        bool includeSubdomains = false;
        std::string path;
        bool secure = false;
        long long expires = 0; // 0: ends with the session
        std::string name;
        std::string value;
        std::string line; // as libcurl wrote it
    };
    using Key = std::tuple<std::string, std::string, std::string>; // domain, path, name

private:
    using Jar = std::map<Key, Cookie>;
    static Jar ReadHandle(CURL* handle);

    mutable std::mutex mutex_;
    Jar jar_;
    // What each handle was given by Lend, until it comes back.
    std::map<CURL*, Jar> lent_;
};
