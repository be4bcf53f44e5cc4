#pragma once
// An account's view on a terminal: every log line, status change and
// statistics line is printed on standard output behind the account's
// number, so that several accounts can share one terminal.

#include "session/AccountPages.h"
#include "logic/AccountView.h"

#include <cstdint>
#include <string>

class ConsoleView final : public IAccountView {
public:
    explicit ConsoleView(uint32_t uin) : prefix_(std::to_string(uin) + " ") {}

    void AppendLog(const std::string& line) override;
    void ShowStatus(const std::string& text) override;
    void SetStartCaption(const std::string&) override {}
    void EnableStop(bool) override {}
    void ShowStats(const StatsTexts& texts) override;
    IAccountPages& Pages() override { return pages_; }
    // Without a window the account keeps the settings it has.
    void ShowFirstUseSettings(AccountSettings&) override {}
    // The log line says why; a new login needs the program started again.
    void OfferLogin() override {}

    // One line on standard output; lines of several threads never mix.
    static void Print(const std::string& line);

private:
    const std::string prefix_;
    NoAccountPages pages_;
};
