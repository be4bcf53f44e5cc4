/*
 * Reads accounts from JSON and finds them by number in a plain vector. Load only fetches the
 * file's text; Parse checks every entry through ReadAccount and replaces the list once all have
 * passed. Nothing here locks, and Find hands out pointers into the vector, which a later Parse or
 * Add can invalidate, so the list should be complete before lookups begin.
 */
#include "world/web/WebAccounts.h"

#include "world/web/WebHash.h"

#include <json/json.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace {

bool ReadFlag(const Json::Value& entry, const char* name)
{
    // A const lookup gives null for an absent name, so a missing flag and a non-boolean such as 1
    // or "true" both read as false.
    const Json::Value& v = entry[name];
    return v.isBool() && v.asBool();
}

int ReadAccount(const Json::Value& entry, WebAccount& account, std::string& error)
{
    // Has to come before the lookups by name, which jsoncpp does not allow on numbers, strings or
    // arrays.
    if (!entry.isObject()) {
        error = "account entry is not an object";
        return -1;
    }
    const Json::Value& uin = entry["uin"];
    // isUInt64 turns away strings, negative numbers and fractions before asUInt64 converts. The
    // range is the one ParseUin keeps: 10000 is refused, 10001 accepted.
    if (!uin.isUInt64() || uin.asUInt64() <= 10000 || uin.asUInt64() > 0xFFFFFFFFULL) {
        error = "account without a valid uin";
        return -1;
    }
    if (!entry["password"].isString() || entry["password"].asString().empty()) {
        error = "account " + std::to_string(uin.asUInt64()) + " has no password";
        return -1;
    }
    account.uin = static_cast<uint32_t>(uin.asUInt64());
    account.digest = world::Md5UpperHex(entry["password"].asString());
    // The name is optional: without a string here, account 12345678 is called "12345678".
    account.name = entry["name"].isString() ? entry["name"].asString() : std::to_string(account.uin);
    account.needsCaptcha = ReadFlag(entry, "needs_captcha");
    account.mibao = ReadFlag(entry, "mibao");
    account.abnormal = ReadFlag(entry, "abnormal");
    account.throttled = ReadFlag(entry, "throttled");
    return 0;
}

} // namespace

int WebAccounts::Load(const std::string& path, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return -1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), error);
}

int WebAccounts::Parse(const std::string& text, std::string& error)
{
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    // On malformed JSON the reader itself writes the message into error.
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &error))
        return -1;
    // root is not const, so looking up a missing "accounts" adds it as null, which isArray then
    // refuses.
    if (!root.isObject() || !root["accounts"].isArray()) {
        error = "no \"accounts\" array";
        return -1;
    }
    std::vector<WebAccount> read;
    for (const Json::Value& entry : root["accounts"]) {
        WebAccount account;
        if (ReadAccount(entry, account, error) != 0)
            return -1;
        for (const WebAccount& earlier : read) {
            if (earlier.uin == account.uin) {
                error = "account " + std::to_string(account.uin) + " listed twice";
                return -1;
            }
        }
        read.push_back(account);
    }
    accounts_ = std::move(read);
    return 0;
}

void WebAccounts::Add(const WebAccount& account)
{
    // Makes no check for duplicates, unlike Parse; Find returns the first match, so an account
    // added under a number already listed is not found.
    accounts_.push_back(account);
}

const WebAccount* WebAccounts::Find(uint32_t uin) const
{
    for (const WebAccount& account : accounts_) {
        if (account.uin == uin)
            return &account;
    }
    return nullptr;
}
