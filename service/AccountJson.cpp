/*
 * Converts accounts, log pages, settings and round history to JSON, and checked settings back from
 * it. For the accounts list, ShownOf first copies all that an account shows into an AccountShown;
 * FillAccountJson then writes that copy into a tree, and a JsonWriter turns the tree into text.
 * Because the copy stands apart from the live account, AccountsText can compare it with the last
 * one and fill trees on worker threads. Settings go the other way through ReadSettingsJson, which
 * changes the caller's settings only once every field has passed.
 */
#include "service/AccountJson.h"

#include "config/SettingChecks.h"
#include "config/SettingKeys.h"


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
    // JsonCpp also counts a real without a fraction as integral, so 1.0 becomes "1", while 1.5 and
    // true are refused. Numbers beyond int64 take asString, as asInt64 would throw.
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
    // Filled apart from list, so that a bad third entry does not leave the first two changed.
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

// A member whose name is a literal: JsonCpp keeps the name without a copy,
// which the accounts list, writing thousands of objects, feels. The Fill
// functions below write into a tree that may hold another account's values:
// every member is overwritten or removed, so that the tree's nodes serve
// again instead of being made and freed for each account.
Json::Value& At(Json::Value& object, const char* literal)
{
    // The tree keeps this pointer, not the characters: a name from a temporary buffer would
    // dangle.
    return object[Json::StaticString(literal)];
}

void FillToday(const PeriodSum& sum, Json::Value& json)
{
    At(json, "rounds") = Json::Int64(sum.rounds);
    At(json, "gold") = Json::Int64(sum.totals.GoldGained());
    At(json, "exp") = Json::Int64(sum.totals.ExpGained());
    At(json, "praise") = Json::Int64(sum.totals.PraiseGained());
}

PeriodSum TodayOf(const std::vector<PeriodSum>& today, uint32_t uin)
{
    // The search needs today sorted by rising uin. With sums for 5 and 9, asking for 7 lands on 9,
    // whose uin differs, so the result is an empty sum with 0 rounds.
    const auto sum = std::lower_bound(today.begin(), today.end(), uin,
                                      [](const PeriodSum& s, uint32_t u) { return s.uin < u; });
    return sum != today.end() && sum->uin == uin ? *sum : PeriodSum{};
}

void FillTotals(const AccountTotals& totals, Json::Value& out)
{
    // The uint64_t start value makes the addition run in 64 bits; a plain 0 would add in int.
    At(out, "rounds") = Json::UInt64(std::accumulate(totals.rounds.begin(), totals.rounds.end(), uint64_t{0}));
    At(out, "welcomes_perfect") = Json::UInt64(totals.welcomesPerfect);
    At(out, "welcomes_imperfect") = Json::UInt64(totals.welcomesImperfect);
    At(out, "gold") = Json::Int64(totals.gold);
    At(out, "exp") = Json::Int64(totals.exp);
    At(out, "praise") = Json::Int64(totals.praise);
    At(out, "reconnections") = Json::UInt64(totals.reconnections);
}

void FillLogPage(const LogPage& page, Json::Value& json)
{
    At(json, "first") = Json::UInt64(page.first);
    At(json, "last") = Json::UInt64(page.last);
    Json::Value& lines = At(json, "lines");
    lines.resize(0); // null at first: an empty array then
    for (const std::string& line : page.lines)
        lines.append(line);
}

} // namespace

AccountShown ShownOf(const ServiceAccount& account, size_t lines, const std::vector<PeriodSum>& today)
{
    AccountShown shown;
    shown.uin = account.uin;
    shown.state = StateName(account.State());
    shown.status = account.view->Status();
    shown.stats = account.view->Stats();
    shown.log = account.view->LastLines(lines);
    shown.today = TodayOf(today, account.uin);
    // Without a runner, totals stays empty and the JSON has no "totals" member.
    if (account.runner)
        shown.totals = account.runner->Totals();
    return shown;
}

Json::Value AccountJson(const AccountShown& shown)
{
    Json::Value json;
    FillAccountJson(shown, json);
    return json;
}

// AccountsText rewrites an account's text only when its AccountShown differs, so a value written
// here must come from there, or its changes would go unseen.
void FillAccountJson(const AccountShown& shown, Json::Value& json)
{
    At(json, "uin") = shown.uin;
    At(json, "state") = shown.state;
    At(json, "status") = shown.status;
    Json::Value& stats = At(json, "stats");
    At(stats, "gold") = shown.stats.gold;
    At(stats, "exp") = shown.stats.exp;
    At(stats, "welcome") = shown.stats.welcome;
    At(stats, "praise") = shown.stats.praise;
    FillLogPage(shown.log, At(json, "log"));
    FillToday(shown.today, At(json, "today"));
    // In a reused tree the previous account's totals would otherwise appear under this one.
    if (shown.totals)
        FillTotals(*shown.totals, At(json, "totals"));
    else
        json.removeMember("totals");
}

// AccountsText cuts the opening brace off this object's text and appends the remainder after the
// list and a comma, so the object must have at least one member.
Json::Value AccountsListRest(const ServiceAccounts& accounts, bool more)
{
    Json::Value json;
    json["more"] = more;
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
    FillLogPage(page, json);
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
    // Changes gather in this copy. If one field is good and the next is refused, the copy is
    // dropped and settings stays as it was.
    AccountSettings read = settings;
    for (const std::string& name : changes.getMemberNames()) {
        field = name;
        const Json::Value& value = changes[name];
        // Stands as the answer unless one of the branches below recognises the name and replaces
        // it.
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
        // Names and fields come from the column tables, so a counter added to kRoundCounters
        // appears here and in SumsJson without a change to either.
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
        // Only the counters are written for a period; the kRoundState columns appear for single
        // rounds alone.
        for (const RoundColumn& column : kRoundCounters)
            row[column.name] = Json::Int64(sum.totals.*column.field);
        json.append(std::move(row));
    }
    return json;
}

std::string JsonText(const Json::Value& value)
{
    return JsonWriter().Text(value);
}

JsonWriter::JsonWriter()
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    builder["commentStyle"] = "None"; // no value carries one: spares looking for them
    // newStreamWriter returns a pointer the caller must free; writer_ takes it over.
    writer_.reset(builder.newStreamWriter());
}

JsonWriter::~JsonWriter() = default;

std::string JsonWriter::Text(const Json::Value& value)
{
    // Empties the stream first, or each text would follow the earlier ones. The stream is shared
    // by all calls on one writer, so each thread needs its own.
    out_.str({});
    writer_->write(value, &out_);
    return out_.str();
}
