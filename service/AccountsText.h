#pragma once
// The accounts list as JSON text. Building and writing a JsonCpp tree of
// every account on each poll costs far more than reading what the accounts
// show, and between two polls most accounts show the same: each account's
// object text is kept beside what it was written from and written again
// only when that differs. Many texts to write (the first list after the
// start, or after a quiet spell) are shared out among a few threads, which
// live for that request only. Used on the service thread only.

#include "service/AccountJson.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// A page of the accounts: those numbered above `after`, at most `count`, in
// order of their numbers; "more" says whether others follow.
struct AccountsPage {
    uint32_t after = 0;
    size_t count = SIZE_MAX;
};

class AccountsText {
public:
    // lines and today as for ShownOf.
    std::string Write(const ServiceAccounts& accounts, size_t lines, const std::vector<PeriodSum>& today,
                      const AccountsPage& page);

private:
    struct Written {
        AccountShown shown;
        std::string text;
    };
    // The texts of the entries whose shown values changed.
    static void WriteTexts(const std::vector<Written*>& stale);

    std::unordered_map<uint32_t, Written> written_;
};
