#include "service/AccountJson.h"

#include "config/SettingChecks.h"
#include "config/SettingKeys.h"

#include <json/writer.h>

#include <algorithm>
#include <numeric>

namespace {

template <size_t N>
Json::Value ListJson(const std::array<int32_t, N>& list)
{
    Json::Value array(Json::arrayValue);
    for (int32_t value : list)
        array.append(value);
    return array;
}

// A value as a number box would hold it: a JSON integer or text.
bool ValueText(const Json::Value& value, std::string& text)
{
    if (value.isString()) {
        text = value.asString();
        return true;
    }
    if (value.isIntegral()) {
        text = value.isInt64() ? std::to_string(value.asInt64()) : value.asString();
        return true;
    }
    return false;
}

template <size_t N>
std::string ReadSwitchList(const Json::Value& value, std::array<int32_t, N>& list)
{
    if (!value.isArray() || value.size() != N)
        return "需要 " + std::to_string(N) + " 个 0 或 1";
    std::array<int32_t, N> read{};
    for (Json::ArrayIndex i = 0; i < N; ++i) {
        std::string text;
        if (!ValueText(value[i], text))
            return kNotAnIntegerText;
        if (std::string complaint = CheckSettingText(text, {0, 1}, read[i]); !complaint.empty())
            return complaint;
    }
    list = read;
    return {};
}

Json::Value TodayJson(const std::vector<PeriodSum>& today, uint32_t uin)
{
    Json::Value json;
    const auto sum = std::lower_bound(today.begin(), today.end(), uin,
                                      [](const PeriodSum& s, uint32_t u) { return s.uin < u; });
    const bool found = sum != today.end() && sum->uin == uin;
    json["rounds"] = Json::Int64(found ? sum->rounds : 0);
    json["gold"] = Json::Int64(found ? sum->totals.GoldGained() : 0);
    json["exp"] = Json::Int64(found ? sum->totals.ExpGained() : 0);
    json["praise"] = Json::Int64(found ? sum->totals.PraiseGained() : 0);
    return json;
}

} // namespace

Json::Value AccountJson(const ServiceAccount& account, size_t lines, const std::vector<PeriodSum>& today)
{
    Json::Value json;
    json["uin"] = account.uin;
    json["state"] = StateName(account.State());
    json["status"] = account.view->Status();
    const StatsTexts stats = account.view->Stats();
    json["stats"]["gold"] = stats.gold;
    json["stats"]["exp"] = stats.exp;
    json["stats"]["welcome"] = stats.welcome;
    json["stats"]["praise"] = stats.praise;
    json["log"] = LogPageJson(account.view->LastLines(lines));
    json["today"] = TodayJson(today, account.uin);
    if (account.runner) {
        const AccountTotals totals = account.runner->Totals();
        Json::Value& out = json["totals"];
        out["rounds"] = Json::UInt64(std::accumulate(totals.rounds.begin(), totals.rounds.end(), uint64_t{0}));
        out["welcomes_perfect"] = Json::UInt64(totals.welcomesPerfect);
        out["welcomes_imperfect"] = Json::UInt64(totals.welcomesImperfect);
        out["gold"] = Json::Int64(totals.gold);
        out["exp"] = Json::Int64(totals.exp);
        out["praise"] = Json::Int64(totals.praise);
        out["reconnections"] = Json::UInt64(totals.reconnections);
    }
    return json;
}

Json::Value AccountsJson(const ServiceAccounts& accounts, size_t lines, const std::vector<PeriodSum>& today,
                         const AccountsPage& page)
{
    Json::Value json;
    json["accounts"] = Json::Value(Json::arrayValue);
    auto it = accounts.All().upper_bound(page.after);
    for (size_t n = 0; it != accounts.All().end() && n < page.count; ++it, ++n)
        json["accounts"].append(AccountJson(it->second, lines, today));
    json["more"] = it != accounts.All().end();
    const StateCounts counts = accounts.Counts();
    json["counts"]["scanning"] = counts.scanning;
    json["counts"]["paused"] = counts.paused;
    json["counts"]["stopped"] = counts.stopped;
    json["counts"]["failing"] = counts.failing;
    return json;
}

Json::Value LogPageJson(const LogPage& page)
{
    Json::Value json;
    json["first"] = Json::UInt64(page.first);
    json["last"] = Json::UInt64(page.last);
    json["lines"] = Json::Value(Json::arrayValue);
    for (const std::string& line : page.lines)
        json["lines"].append(line);
    return json;
}

Json::Value SettingsJson(const AccountSettings& settings)
{
    Json::Value json;
    for (const SettingKey& key : kSettingKeys)
        json[key.name] = settings.*key.field;
    json["shelf_type"] = ListJson(settings.shelf_type);
    json["vendra_shelf"] = ListJson(settings.vendra_shelf);
    return json;
}

std::string ReadSettingsJson(const Json::Value& changes, AccountSettings& settings, std::string& field)
{
    if (!changes.isObject())
        return "设置须是一个 JSON 对象";
    AccountSettings read = settings;
    for (const std::string& name : changes.getMemberNames()) {
        field = name;
        const Json::Value& value = changes[name];
        std::string complaint = "没有这项设置";
        if (name == "shelf_type") {
            complaint = ReadSwitchList(value, read.shelf_type);
        } else if (name == "vendra_shelf") {
            complaint = ReadSwitchList(value, read.vendra_shelf);
        } else {
            for (const SettingKey& key : kSettingKeys) {
                if (name != key.name)
                    continue;
                std::string text;
                complaint = ValueText(value, text) ? CheckSettingText(text, BoundsOf(key.field), read.*key.field)
                                                   : kNotAnIntegerText;
            }
        }
        if (!complaint.empty())
            return complaint;
    }
    field.clear();
    read.first_time = 0; // saved from outside as the dialog saves: asked once
    settings = read;
    return {};
}

Json::Value RoundsJson(const std::vector<RoundRecord>& rounds)
{
    Json::Value json(Json::arrayValue);
    for (const RoundRecord& round : rounds) {
        Json::Value row;
        row["start"] = Json::Int64(round.startTime);
        row["end_time"] = Json::Int64(round.endTime);
        row["end"] = std::string(RoundEndName(round.end));
        for (const RoundColumn& column : kRoundCounters)
            row[column.name] = Json::Int64(round.*column.field);
        for (const RoundColumn& column : kRoundState)
            row[column.name] = Json::Int64(round.*column.field);
        json.append(std::move(row));
    }
    return json;
}

Json::Value SumsJson(const std::vector<PeriodSum>& sums)
{
    Json::Value json(Json::arrayValue);
    for (const PeriodSum& sum : sums) {
        Json::Value row;
        row["period"] = sum.period;
        row["rounds"] = Json::Int64(sum.rounds);
        for (const RoundColumn& column : kRoundCounters)
            row[column.name] = Json::Int64(sum.totals.*column.field);
        json.append(std::move(row));
    }
    return json;
}

std::string JsonText(const Json::Value& value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value);
}
