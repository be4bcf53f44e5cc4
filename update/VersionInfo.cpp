#include "update/VersionInfo.h"

#include "config/Endpoints.h"
#include "net/CHttpClient.h"

#include <json/json.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// A version file is a few hundred bytes; anything far longer is no version file.
constexpr HttpLimits kVersionFileLimits{15, 30, 60, 16 * 1024};

// Numbers (a fraction cut toward zero) and booleans; anything else, a
// missing key and a number beyond 32 bits read as 0.
int32_t ReadInt(const Json::Value& object, const char* key)
{
    const Json::Value& value = object[key];
    if (value.isBool())
        return value.asBool() ? 1 : 0;
    if (!value.isNumeric())
        return 0;
    const double number = std::trunc(value.asDouble());
    if (number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max())
        return 0;
    return static_cast<int32_t>(number);
}

std::string ReadString(const Json::Value& object, const char* key)
{
    const Json::Value& value = object[key];
    return value.isString() ? value.asString() : std::string();
}

} // namespace

int VersionInfo::Fetch(const Endpoint& maker, const std::atomic<bool>* cancel)
{
    CHttpClient client;
    client.Open(maker.BaseUrl());
    client.SetLimits(kVersionFileLimits);
    client.SetCancel(cancel);
    if (client.Get(kVersionPath) != 0)
        return -1;
    return Read(client.Body().View());
}

int VersionInfo::Read(std::string_view body)
{
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    try {
        if (!reader->parse(body.data(), body.data() + body.size(), &root, &errors) || !root.isObject())
            return -1;
    } catch (const Json::Exception&) {
        return -1; // nested deeper than the reader's stack limit
    }
    version = ReadInt(root, "version");
    update_url = ReadString(root, "update_url");
    force = ReadInt(root, "force");
    update_size = ReadInt(root, "update_size");
    doExit = ReadInt(root, "doExit");
    exitURL = ReadString(root, "exitURL");
    updateway = ReadInt(root, "updateway");
    return 0;
}

bool VersionInfo::OffersUpdate() const
{
    const bool web = update_url.starts_with("http://") || update_url.starts_with("https://");
    return version > kThisVersion && update_size > 0 && update_size <= kMaxUpdateSize && web;
}
