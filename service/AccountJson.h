#pragma once
// The control API's JSON of the accounts, their log pages, settings and
// round history. Read on the service thread, which owns the accounts.

#include "config/AccountSettings.h"
#include "history/HistoryStore.h"
#include "service/ServiceAccounts.h"

#include <json/value.h>
#include <json/writer.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

// Everything one account's JSON shows, read in one go: two equal ones are
// written as the same text, which lets the accounts list keep the text.
struct AccountShown {
    uint32_t uin = 0;
    std::string state;
    std::string status;
    StatsTexts stats;
    LogPage log;
    PeriodSum today;                     // rounds 0 when none ended today
    std::optional<AccountTotals> totals; // none until logged in

    bool operator==(const AccountShown&) const = default;
};
// lines: how many of the newest log lines the account brings; today: the
// history's sums of today's rounds (those of any account, by uin; the
// accounts without one ended none today).
AccountShown ShownOf(const ServiceAccount& account, size_t lines, const std::vector<PeriodSum>& today);
Json::Value AccountJson(const AccountShown& shown);
// The same into a tree that held another account's JSON (or is null), as
// many accounts written in a row reuse one tree.
void FillAccountJson(const AccountShown& shown, Json::Value& json);
// The accounts list's own members beside "accounts": "more" and "counts".
Json::Value AccountsListRest(const ServiceAccounts& accounts, bool more);
Json::Value LogPageJson(const LogPage& page);
Json::Value SettingsJson(const AccountSettings& settings);
Json::Value RoundsJson(const std::vector<RoundRecord>& rounds);
Json::Value SumsJson(const std::vector<PeriodSum>& sums);

// The fields `changes` names, checked as the settings dialog checks them and
// written into settings. Empty when every field was taken; else what the
// user is told (nothing is taken then), and field names the one at fault.
std::string ReadSettingsJson(const Json::Value& changes, AccountSettings& settings, std::string& field);

// Compact JSON text.
std::string JsonText(const Json::Value& value);

// JsonText for many values: one writer made once instead of one a value.
class JsonWriter {
public:
    JsonWriter();
    ~JsonWriter();
    std::string Text(const Json::Value& value);

private:
    std::unique_ptr<Json::StreamWriter> writer_;
    std::ostringstream out_;
};
