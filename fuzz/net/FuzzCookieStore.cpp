// Set-Cookie lines as a server could send them, one per input line: libcurl
// takes them into a handle's jar, the store reads the jar back and answers
// which cookie a request would carry; a second lend and return sends the
// store's own lines through libcurl again.

#include "net/CookieStore.h"
#include "net/HttpTransfer.h"

#include <curl/curl.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

const char* const kUrls[] = {"http://qq.com/", "https://ptlogin2.qq.com/check?x=1", "http://a.b.qq.com/a/b/c",
                             "http://127.0.0.1:8080/"};

CURL* Handle()
{
    static CURL* handle = [] {
        EnsureCurlStarted();
        CURL* made = curl_easy_init();
        EnableCookieEngine(made);
        return made;
    }();
    return handle;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> names;
    CookieStore store;
    CURL* handle = Handle();
    store.Lend(handle);
    for (size_t at = 0; at <= input.size();) {
        size_t end = input.find('\n', at);
        if (end == std::string_view::npos)
            end = input.size();
        const std::string line(input.substr(at, end - at));
        curl_easy_setopt(handle, CURLOPT_COOKIELIST, ("Set-Cookie: " + line).c_str());
        names.push_back(line.substr(0, line.find('=')));
        at = end + 1;
    }
    store.Return(handle);
    store.Lend(handle);
    store.Return(handle);
    for (const char* url : kUrls) {
        for (const std::string& name : names)
            store.Find(url, name);
    }
    return 0;
}
