#pragma once
// The accounts the service plays, on the service's own thread: those of
// config.xml with a saved password and "start with the service" set, and
// those logged in through the control API. Each has its view and, once
// logged in, its runner; one whose login failed or expired is "failing"
// until a new login.

#include "config/CGameConfig.h"
#include "logic/CAccountRunner.h"
#include "service/RemoteLogin.h"
#include "service/ServiceView.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

enum class ServiceState { Scanning, Paused, Stopped, Failing };
const char* StateName(ServiceState state);

enum class ServiceCommand { Start, Pause, Resume, Stop };

struct ServiceAccount {
    uint32_t uin = 0;
    std::unique_ptr<ServiceView> view;
    std::unique_ptr<CAccountRunner> runner; // after the view; null until logged in

    ServiceState State() const;
};

struct StateCounts {
    int scanning = 0;
    int paused = 0;
    int stopped = 0;
    int failing = 0;
};

class ServiceAccounts {
public:
    // changed: called from any thread when an account's status changed.
    // The store and the context's parts outlive the accounts.
    ServiceAccounts(CGameConfig& config, const AccountContext& context, std::function<void()> changed);
    ~ServiceAccounts();

    // Reads config.xml again (reload) and brings the accounts in line with
    // it: the new ones to start with the service log in and scan, the ones
    // no longer marked stop and go, the others take their settings at the
    // next tick. False, with error, when config.xml cannot be read; then
    // everything stays as it was.
    bool Reload(std::string& error);
    // The same with the store as it stands (the start).
    void Apply();

    // 0, or -1 with error saying why the command does not apply (an
    // account that is not logged in).
    int Command(uint32_t uin, ServiceCommand command, std::string& error);
    // An account with its login key: it joins (or, known, logs in again)
    // and scans with the store's settings.
    void AddLoggedIn(uint32_t uin, const std::string& skey);
    // Ends every scan: each is asked first, so that all end within one tick.
    void StopAll();

    // The login of the control API; a success scans at once, keeps the
    // password and marks the account to start with the service.
    LoginStep LogIn(uint32_t uin, const std::string& password, const std::string& captcha);
    LoginStep NewCaptcha(uint32_t uin) { return logins_.NewCaptcha(uin); }

    // The new settings of one account, in force at its next tick and saved;
    // -1 with error when config.xml cannot be written (they stay as they were).
    int SaveSettings(const AccountSettings& settings, std::string& error);

    // The account's record as config.xml has it.
    AccountSettings Settings(uint32_t uin) const { return config_.GetSettings(uin); }

    const TaskScheduler& Scheduler() const { return *context_.scheduler; }
    const std::map<uint32_t, ServiceAccount>& All() const { return accounts_; }
    const ServiceAccount* Find(uint32_t uin) const;
    StateCounts Counts() const;
    // The status line systemd shows.
    std::string StatusLine() const;

private:
    ServiceAccount& Add(uint32_t uin);
    void Start(ServiceAccount& account, const std::string& skey);

    CGameConfig& config_;
    AccountContext context_;
    std::function<void()> changed_;
    RemoteLogins logins_;
    std::map<uint32_t, ServiceAccount> accounts_;
};
