#include "login/SessionKeyAnswers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <utility>

#include <json/json.h>

namespace {

constexpr std::string_view kFlashvars = "flashvars=\"";

// ret counts as an integer: a fraction cut toward zero, a boolean as 0 or
// 1, anything else (an absent member included) as 0.
bool RetEquals(const Json::Value& ret, int64_t value)
{
    if (ret.isBool())
        return value == (ret.asBool() ? 1 : 0);
    if (ret.isInt64())
        return ret.asInt64() == value;
    if (ret.isUInt64())
        return value >= 0 && ret.asUInt64() == static_cast<uint64_t>(value);
    if (ret.isDouble())
        return std::trunc(ret.asDouble()) == static_cast<double>(value);
    return value == 0;
}

std::string StringMember(const Json::Value& object, const char* name)
{
    const Json::Value& member = object[name];
    return member.isString() ? member.asString() : std::string();
}

bool ParseJson(std::string_view text, Json::Value& root)
{
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    try {
        return reader->parse(text.data(), text.data() + text.size(), &root, &errors);
    } catch (const std::exception&) {
        return false; // JsonCpp throws for nesting beyond its depth limit
    }
}

} // namespace

uint32_t ComputeGtk(std::string_view skey)
{
    uint32_t hash = 5381;
    for (char c : skey)
        hash = hash * 33 + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    return hash & 0x7FFFFFFF;
}

std::string AccountCookieValue(uint32_t uin)
{
    char text[16];
    std::snprintf(text, sizeof text, "o%010u", uin);
    return text;
}

int ParseAppFrameAnswer(std::string_view body, GameKeys& keys)
{
    const size_t open = body.find('{');
    const size_t close = body.rfind('}');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return kNoKeyData;
    Json::Value root;
    if (!ParseJson(body.substr(open, close - open + 1), root))
        return kKeyJsonBroken;
    const Json::Value& ret = root.get("ret", Json::Value());
    if (RetEquals(ret, kFrameRetNotLoggedIn))
        return kLoginKeyExpired;
    if (!RetEquals(ret, 0))
        return kKeyRefused;
    const Json::Value& data = std::as_const(root)["data"];
    if (root.isMember("data") && !data.isObject())
        return kKeyDataNotObject;
    // An absent data member reads as an empty object: three empty keys.
    keys.openid = StringMember(data, "openid");
    keys.openkey = StringMember(data, "openkey");
    keys.pfkey = StringMember(data, "pfkey");
    return 0;
}

bool FindFlashvars(std::string_view page, std::string_view& value)
{
    size_t start = page.find(kFlashvars);
    while (start != std::string_view::npos) {
        const size_t from = start + kFlashvars.size();
        const size_t quote = page.find('"', from);
        if (quote == std::string_view::npos)
            return false; // no closing quote anywhere after: no later attribute closes either
        const std::string_view candidate = page.substr(from, quote - from);
        const size_t lineBreak = std::min(candidate.find('\n'), candidate.find('\r'));
        if (lineBreak == std::string_view::npos) {
            value = candidate;
            return true;
        }
        // The value may not cross a line break. Any attribute that starts
        // before the quote would hold a quote itself, so the next one to
        // try lies after the break.
        start = page.find(kFlashvars, from + lineBreak + 1);
    }
    return false;
}

int ParseGamePage(std::string_view page, GameKeys& keys)
{
    std::string_view flashvars;
    if (!FindFlashvars(page, flashvars))
        return kNoKeyData;
    std::map<std::string_view, std::string_view> pairs;
    size_t pos = 0;
    while (pos <= flashvars.size()) {
        size_t amp = flashvars.find('&', pos);
        if (amp == std::string_view::npos)
            amp = flashvars.size();
        const std::string_view pair = flashvars.substr(pos, amp - pos);
        const size_t eq = pair.find('=');
        if (eq != std::string_view::npos && pair.find('=', eq + 1) == std::string_view::npos)
            pairs[pair.substr(0, eq)] = pair.substr(eq + 1);
        pos = amp + 1;
    }
    keys.uid = std::string(pairs["uid"]);
    keys.secret = std::string(pairs["secret"]);
    return 0;
}
