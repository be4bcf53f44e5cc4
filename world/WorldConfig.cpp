/*
 * Reads the world's settings from JSON text, checking types and ranges before anything reaches the
 * caller. Small readers handle one optional member each: a missing member leaves the target as it
 * was, so the defaults come from whatever the caller put there first. The account and Qzone
 * readers build on them, and the first failure ends the whole parse with its reason. Everything is
 * gathered in a local configuration that is moved out at the very end.
 */
#include "world/WorldConfig.h"

#include <json/json.h>

#include <fstream>
#include <limits>
#include <memory>
#include <set>
#include <sstream>

namespace world {
namespace {

// Because no configured uin may be lower than this, 0 is free to mean that the member was missing.
constexpr uint32_t kLowestUin = 10001;
constexpr int kMaxThreads = 2;
constexpr int kMaxLevel = 999;
// A minute: far beyond any real service's answer, short of a hung one.
constexpr int kMaxQzoneDelayMs = 60'000;

// Reads an optional integer member within bounds; false with a reason otherwise.
bool ReadInt(const Json::Value& obj, const char* key, int64_t low, int64_t high, int64_t* value, std::string* error)
{
    if (!obj.isMember(key))
        return true;
    const Json::Value& v = obj[key];
    // The type is tested before the value is converted. A number written as 10.0 also passes,
    // since isIntegral looks at the value and not at how it was written.
    if (!v.isIntegral() || v.asInt64() < low || v.asInt64() > high) {
        *error = std::string("\"") + key + "\" must be a whole number from " + std::to_string(low) + " to "
            + std::to_string(high);
        return false;
    }
    *value = v.asInt64();
    return true;
}

bool ReadText(const Json::Value& obj, const char* key, std::string* value, std::string* error)
{
    if (!obj.isMember(key))
        return true;
    if (!obj[key].isString()) {
        *error = std::string("\"") + key + "\" must be a text";
        return false;
    }
    *value = obj[key].asString();
    return true;
}

bool ReadBool(const Json::Value& obj, const char* key, bool* value, std::string* error)
{
    if (!obj.isMember(key))
        return true;
    if (!obj[key].isBool()) {
        *error = std::string("\"") + key + "\" must be true or false";
        return false;
    }
    *value = obj[key].asBool();
    return true;
}

bool ReadAccount(const Json::Value& v, ConfiguredAccount* out, std::string* error)
{
    if (!v.isObject()) {
        *error = "every account must be an object";
        return false;
    }
    // The wide locals start from the seed's own defaults, so an account that leaves out its level,
    // gold or stores keeps those. The uin starts at 0 to show later whether it was given.
    int64_t uin = 0, level = out->seed.level, gold = out->seed.gold, stores = out->seed.stores;
    if (!ReadInt(v, "uin", kLowestUin, std::numeric_limits<uint32_t>::max(), &uin, error)
        || !ReadInt(v, "level", 1, kMaxLevel, &level, error)
        || !ReadInt(v, "gold", 0, std::numeric_limits<int32_t>::max(), &gold, error)
        || !ReadInt(v, "stores", 1, kMaxStores, &stores, error) || !ReadText(v, "uid", &out->seed.uid, error)
        || !ReadText(v, "name", &out->seed.name, error) || !ReadText(v, "secret", &out->secret, error)
        || !ReadBool(v, "knows_every_tycoon", &out->seed.knowsEveryTycoon, error)
        || !ReadText(v, "skey", &out->skey, error))
        return false;
    // A uin below 10001 was already refused above, so 0 here means it was absent. An empty uid
    // counts as missing.
    if (uin == 0 || out->seed.uid.empty()) {
        *error = "every account needs a \"uin\" and a \"uid\"";
        return false;
    }
    // The ranges checked above fit the narrower types, so these casts lose nothing.
    out->seed.uin = static_cast<uint32_t>(uin);
    out->seed.level = static_cast<int>(level);
    out->seed.gold = static_cast<int>(gold);
    out->seed.stores = static_cast<int>(stores);
    return true;
}

bool ReadAccounts(const Json::Value& list, WorldConfig* c, std::string* error)
{
    if (!list.isArray()) {
        *error = "\"accounts\" must be a list";
        return false;
    }
    std::set<uint32_t> uins;
    std::set<std::string> uids;
    for (const Json::Value& v : list) {
        ConfiguredAccount a;
        if (!ReadAccount(v, &a, error))
            return false;
        // An insert reports false in second when the value was already there. Two accounts with
        // uin 10001 stop at the second one. When just the uid repeats, the message still names the
        // later account by its uin.
        if (!uins.insert(a.seed.uin).second || !uids.insert(a.seed.uid).second) {
            *error = "account " + std::to_string(a.seed.uin) + " repeats a uin or uid";
            return false;
        }
        c->accounts.push_back(a);
    }
    return true;
}

// The member's presence is what switches the service on: an empty object gives on = true with port
// 0 and no delay.
bool ReadQzone(const Json::Value& v, QzoneSetting* out, std::string* error)
{
    if (!v.isObject()) {
        *error = "\"qzone\" must be an object";
        return false;
    }
    int64_t port = 0, delay = 0;
    if (!ReadInt(v, "port", 0, 65535, &port, error) || !ReadInt(v, "delay_ms", 0, kMaxQzoneDelayMs, &delay, error))
        return false;
    *out = {true, static_cast<uint16_t>(port), static_cast<int>(delay)};
    return true;
}

} // namespace

int ParseWorldConfig(const std::string& text, WorldConfig* out, std::string* error)
{
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string parseError;
    // Valid JSON that isn't an object, such as a list, is refused here as well, because the member
    // lookups below need an object.
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &parseError) || !root.isObject()) {
        *error = "not a JSON object: " + parseError;
        return -1;
    }
    WorldConfig c;
    // A missing "threads" keeps the default of 1, while an explicit 0 stays 0 and has its own
    // meaning.
    int64_t port = 0, threads = c.threads, friends = 0;
    if (!ReadInt(root, "game_port", 0, 65535, &port, error) || !ReadInt(root, "threads", 0, kMaxThreads, &threads, error)
        || !ReadInt(root, "friends_per_account", 0, 1000000, &friends, error) || !ReadText(root, "data", &c.data, error))
        return -1;
    // Zero is refused along with negative numbers, and a whole number such as 2 is accepted as
    // well as 2.5.
    if (root.isMember("speed")) {
        if (!root["speed"].isNumeric() || root["speed"].asDouble() <= 0) {
            *error = "\"speed\" must be a number above 0";
            return -1;
        }
        c.speed = root["speed"].asDouble();
    }
    if (root.isMember("accounts") && !ReadAccounts(root["accounts"], &c, error))
        return -1;
    if (root.isMember("qzone") && !ReadQzone(root["qzone"], &c.qzone, error))
        return -1;
    c.gamePort = static_cast<uint16_t>(port);
    c.threads = static_cast<int>(threads);
    c.friendsPerAccount = static_cast<int>(friends);
    *out = std::move(c);
    return 0;
}

// Reads the whole file into memory before parsing. An empty file opens well enough but then fails
// in the parser, so it ends in -1 like a missing one.
int LoadWorldConfig(const std::string& path, WorldConfig* out, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read " + path;
        return -1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseWorldConfig(text.str(), out, error);
}

} // namespace world
