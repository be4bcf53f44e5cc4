#include "net/CookieStore.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <memory>
#include <sstream>
#include <vector>

namespace {

constexpr char kHttpOnlyMark[] = "#HttpOnly_";

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t'))
        fields.push_back(field);
    if (!line.empty() && line.back() == '\t')
        fields.emplace_back(); // an empty value
    return fields;
}

bool ParseLine(const std::string& line, CookieStore::Cookie& cookie)
{
    std::vector<std::string> f = SplitTabs(line);
    if (f.size() != 7)
        return false;
    std::string domain = f[0];
    if (domain.rfind(kHttpOnlyMark, 0) == 0)
        domain.erase(0, sizeof kHttpOnlyMark - 1);
    cookie.domain = domain;
    cookie.includeSubdomains = f[1] == "TRUE";
    cookie.path = f[2];
    cookie.secure = f[3] == "TRUE";
    cookie.expires = std::atoll(f[4].c_str());
    cookie.name = f[5];
    cookie.value = f[6];
    cookie.line = line;
    return true;
}

bool DomainMatches(const CookieStore::Cookie& cookie, const std::string& host)
{
    std::string domain = Lower(cookie.domain);
    if (!domain.empty() && domain.front() == '.')
        domain.erase(0, 1);
    if (host == domain)
        return true;
    return cookie.includeSubdomains && host.size() > domain.size() &&
           host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
           host[host.size() - domain.size() - 1] == '.';
}

bool PathMatches(const std::string& cookiePath, const std::string& path)
{
    if (cookiePath.empty())
        return true;
    if (path.rfind(cookiePath, 0) != 0)
        return false;
    return path.size() == cookiePath.size() || cookiePath.back() == '/' ||
           path[cookiePath.size()] == '/';
}

struct UrlParts {
    std::string scheme, host, path;
};

bool SplitUrl(const std::string& url, UrlParts& parts)
{
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), curl_url_cleanup);
    if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return false;
    auto take = [&](CURLUPart part, std::string& out) {
        char* text = nullptr;
        if (curl_url_get(u.get(), part, &text, 0) != CURLUE_OK)
            return false;
        out = text;
        curl_free(text);
        return true;
    };
    return take(CURLUPART_SCHEME, parts.scheme) && take(CURLUPART_HOST, parts.host) &&
           take(CURLUPART_PATH, parts.path);
}

} // namespace

CookieStore& CookieStore::Instance()
{
    static CookieStore store;
    return store;
}

CookieStore::Jar CookieStore::ReadHandle(CURL* handle)
{
    Jar jar;
    curl_slist* list = nullptr;
    if (curl_easy_getinfo(handle, CURLINFO_COOKIELIST, &list) != CURLE_OK)
        return jar;
    for (curl_slist* item = list; item; item = item->next) {
        Cookie cookie;
        if (ParseLine(item->data, cookie))
            jar[{cookie.domain, cookie.path, cookie.name}] = cookie;
    }
    curl_slist_free_all(list);
    return jar;
}

void CookieStore::Lend(CURL* handle)
{
    std::lock_guard lock(mutex_);
    curl_easy_setopt(handle, CURLOPT_COOKIELIST, "ALL");
    for (const auto& [key, cookie] : jar_)
        curl_easy_setopt(handle, CURLOPT_COOKIELIST, cookie.line.c_str());
    lent_[handle] = jar_;
}

void CookieStore::Return(CURL* handle)
{
    Jar now = ReadHandle(handle);
    std::lock_guard lock(mutex_);
    auto lent = lent_.find(handle);
    if (lent == lent_.end())
        return;
    for (const auto& [key, cookie] : lent->second) {
        if (!now.count(key))
            jar_.erase(key);
    }
    for (const auto& [key, cookie] : now) {
        auto before = lent->second.find(key);
        if (before == lent->second.end() || before->second.line != cookie.line)
            jar_[key] = cookie;
    }
    lent_.erase(lent);
}

std::string CookieStore::Find(const std::string& url, const std::string& name) const
{
    UrlParts parts;
    if (!SplitUrl(url, parts))
        return {};
    const std::string host = Lower(parts.host);
    const bool https = Lower(parts.scheme) == "https";
    const long long now = static_cast<long long>(std::time(nullptr));
    std::lock_guard lock(mutex_);
    const Cookie* best = nullptr;
    for (const auto& [key, cookie] : jar_) {
        if (cookie.name != name || (cookie.secure && !https) ||
            (cookie.expires != 0 && cookie.expires <= now) || !DomainMatches(cookie, host) ||
            !PathMatches(cookie.path, parts.path))
            continue;
        if (!best || cookie.path.size() > best->path.size())
            best = &cookie;
    }
    return best ? best->value : std::string();
}

void CookieStore::Clear()
{
    std::lock_guard lock(mutex_);
    jar_.clear();
}
