#include "HttpProbe.h"

#include <sstream>

namespace {

size_t Collect(char* data, size_t size, size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

} // namespace

HttpProbe::HttpProbe() : curl_(curl_easy_init())
{
    curl_easy_setopt(curl_, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl_, CURLOPT_TIMEOUT, 20L);
    curl_easy_setopt(curl_, CURLOPT_NOPROXY, "*");
}

HttpProbe::~HttpProbe()
{
    curl_easy_cleanup(curl_);
}

Fetched HttpProbe::Get(const std::string& url, const std::string& cookieHeader)
{
    Fetched fetched;
    curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &fetched.body);
    curl_easy_setopt(curl_, CURLOPT_COOKIE, cookieHeader.empty() ? nullptr : cookieHeader.c_str());
    if (curl_easy_perform(curl_) != CURLE_OK)
        return fetched;
    curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &fetched.status);
    char* type = nullptr;
    curl_easy_getinfo(curl_, CURLINFO_CONTENT_TYPE, &type);
    fetched.contentType = type ? type : "";
    return fetched;
}

std::vector<std::string> HttpProbe::Cookies()
{
    std::vector<std::string> lines;
    curl_slist* list = nullptr;
    curl_easy_getinfo(curl_, CURLINFO_COOKIELIST, &list);
    for (curl_slist* item = list; item; item = item->next)
        lines.emplace_back(item->data);
    curl_slist_free_all(list);
    return lines;
}

std::string HttpProbe::Cookie(const std::string& name)
{
    for (const std::string& line : Cookies()) {
        std::istringstream fields(line);
        std::string field, cookieName, value;
        for (int i = 0; i < 5; ++i)
            std::getline(fields, field, '\t');
        std::getline(fields, cookieName, '\t');
        std::getline(fields, value, '\t');
        if (cookieName == name)
            return value;
    }
    return {};
}
