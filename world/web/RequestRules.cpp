/*
 * Checks the form of requests: query names and values, the random fraction, account numbers and
 * the cookie list. The functions keep no state and only report, leaving the caller to count a
 * fault and choose the answer. QueryFault takes names from the raw target but values from the
 * parsed parameters, so repeats are seen and values arrive decoded.
 */
#include "world/web/RequestRules.h"

#include <algorithm>
#include <charconv>

namespace {

// The names of the raw query in order. The parsed parameters are no help
// here: they fold a repeated name=value pair into one.
std::vector<std::string> QueryNames(const std::string& target)
{
    std::vector<std::string> names;
    const size_t query = target.find('?');
    if (query == std::string::npos)
        return names;
    size_t start = query + 1;
    // With <= an empty last part still counts as a name: "a=1&" gives "a" and "", which QueryFault
    // then refuses as one name too many.
    while (start <= target.size()) {
        size_t end = target.find('&', start);
        if (end == std::string::npos)
            end = target.size();
        // A part without = is a name up to its end; the = of a later part lies beyond end and is
        // ignored, so "a&b=1" gives a and b.
        names.push_back(target.substr(start, std::min(target.find('=', start), end) - start));
        start = end + 1;
    }
    return names;
}

} // namespace

std::string QueryFault(const httplib::Request& req, std::initializer_list<QueryRule> rules)
{
    const std::vector<std::string> names = QueryNames(req.target);
    for (const QueryRule& rule : rules) {
        if (std::count(names.begin(), names.end(), rule.name) != 1)
            return std::string("query name ") + rule.name + " missing or repeated";
        if (rule.value && req.get_param_value(rule.name) != rule.value)
            return std::string("query ") + rule.name + " is not " + rule.value;
    }
    // Every rule has matched exactly once by now, so a different total means extra names. This
    // relies on the rules not listing a name twice.
    if (names.size() != rules.size())
        return "query carries names it should not";
    return {};
}

bool IsRandomFraction(const std::string& text)
{
    // Three to seven characters leave room for one to five digits, as many as 32767 has.
    if (text.size() < 3 || text.size() > 7 || text.compare(0, 2, "0.") != 0)
        return false;
    unsigned value = 0;
    auto [end, ec] = std::from_chars(text.data() + 2, text.data() + text.size(), value);
    // The end test refuses trailing characters, as in 0.12x. Leading zeros pass, so 0.00007 counts
    // as 7, while 0.32768 is out of range.
    return ec == std::errc() && end == text.data() + text.size() && value <= 32767;
}

bool ParseUin(const std::string& text, uint32_t& uin)
{
    // Ten digits at most keep stoull from overflowing, and digits alone keep it from throwing.
    // Padded input is accepted: 0012345678 gives 12345678.
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const unsigned long long value = std::stoull(text);
    if (value <= 10000 || value > 0xFFFFFFFFULL)
        return false;
    uin = static_cast<uint32_t>(value);
    return true;
}

std::vector<std::pair<std::string, std::string>> RequestCookies(const httplib::Request& req)
{
    std::vector<std::pair<std::string, std::string>> cookies;
    const std::string header = req.get_header_value("Cookie");
    size_t start = 0;
    while (start < header.size()) {
        size_t end = header.find(';', start);
        if (end == std::string::npos)
            end = header.size();
        std::string pair = header.substr(start, end - start);
        const size_t first = pair.find_first_not_of(' ');
        // A part of spaces alone is erased whole, has no = and is skipped.
        pair.erase(0, first == std::string::npos ? pair.size() : first);
        // Splits at the first = only, so "a=b=c" gives the name a and the value "b=c".
        const size_t eq = pair.find('=');
        if (eq != std::string::npos)
            cookies.emplace_back(pair.substr(0, eq), pair.substr(eq + 1));
        start = end + 1;
    }
    return cookies;
}
