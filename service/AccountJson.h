#pragma once
// The control API's JSON of the accounts, their log pages, settings and
// round history. Read on the service thread, which owns the accounts.

#include "config/AccountSettings.h"
#include "history/HistoryStore.h"
#include "service/ServiceAccounts.h"

#include <json/value.h>

#include <cstdint>
#include <string>
#include <vector>

// lines: how many of the newest log lines each account brings; today: the
// history's sums of today's rounds (those of any account, by uin; the
// accounts without one ended none today).
Json::Value AccountJson(const ServiceAccount& account, size_t lines, const std::vector<PeriodSum>& today);
// A page of the accounts: those numbered above `after`, at most `count`, in
// order of their numbers; "more" says whether others follow.
struct AccountsPage {
    uint32_t after = 0;
    size_t count = SIZE_MAX;
};
Json::Value AccountsJson(const ServiceAccounts& accounts, size_t lines, const std::vector<PeriodSum>& today,
                         const AccountsPage& page);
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
