/*
 * Keeps the map of accounts in step with the config store and turns commands and logins into calls
 * on each account's runner. Apply decides from the store who belongs; both it and LogIn end in
 * Start, which creates the runner, or logs an existing one in again, and then toggles the scan. An
 * account without a runner stays in the map as failing, with the reason in its view's status. The
 * map has no lock, so all calls must come from one thread.
 */
#include "service/ServiceAccounts.h"

#include "service/JournalLog.h"

#include <set>

const char* StateName(ServiceState state)
{
    switch (state) {
    case ServiceState::Scanning:
        return "scanning";
    case ServiceState::Paused:
        return "paused";
    case ServiceState::Stopped:
        return "stopped";
    case ServiceState::Failing:
        break;
    }
    return "failing";
}

ServiceState ServiceAccount::State() const
{
    // Asked before the run state: without a runner or with an expired login the account is
    // failing, whatever its scan is doing.
    if (!runner || runner->LoginExpired())
        return ServiceState::Failing;
    switch (runner->RunState()) {
    case EngineRunState::Running:
        return ServiceState::Scanning;
    case EngineRunState::Paused:
        return ServiceState::Paused;
    case EngineRunState::Stopped:
        break;
    }
    return ServiceState::Stopped;
}

ServiceAccounts::ServiceAccounts(CGameConfig& config, const AccountContext& context, std::function<void()> changed)
    : config_(config), context_(context), changed_(std::move(changed)), logins_(context_.endpoints, config_)
{
}

ServiceAccounts::~ServiceAccounts()
{
    // After an explicit StopAll the map is empty and this does nothing.
    StopAll();
}

bool ServiceAccounts::Reload(std::string& error)
{
    // A load adds to the store; what the file no longer holds must go too.
    auto saved = std::move(config_.saved_accounts);
    auto settings = std::move(config_.account_settings);
    config_.saved_accounts.clear();
    config_.account_settings.clear();
    if (config_.Load() != 0) {
        error = config_.LastError();
        // Puts both maps back, replacing whatever the failed read had already added. Apply is not
        // reached, so no account is touched.
        config_.saved_accounts = std::move(saved);
        config_.account_settings = std::move(settings);
        return false;
    }
    Apply();
    return true;
}

void ServiceAccounts::Apply()
{
    // An account is wanted only with a non-empty digest and a settings record marked to start with
    // the service. One that joined through AddLoggedIn without that mark is therefore removed by
    // the next Apply.
    std::set<uint32_t> wanted;
    for (const auto& [uin, digest] : config_.saved_accounts) {
        const auto entry = config_.account_settings.find(uin);
        if (!digest.empty() && entry != config_.account_settings.end() && entry->second.start_with_service != 0)
            wanted.insert(uin);
    }
    for (auto it = accounts_.begin(); it != accounts_.end();) {
        if (wanted.count(it->first) == 0) {
            journal::Line(journal::kNotice, std::to_string(it->first) + " leaves the service");
            it = accounts_.erase(it); // the runner's end stops its scan
            continue;
        }
        if (it->second.runner)
            it->second.runner->ApplySettings(config_.GetSettings(it->first));
        ++it;
    }
    for (uint32_t uin : wanted) {
        // Known accounts are skipped, including those whose login failed: a reload does not try
        // them again.
        if (accounts_.count(uin) != 0)
            continue;
        ServiceAccount& account = Add(uin);
        // The digest comes from the store, so there is nothing to save. If a captcha is needed,
        // the login stays waiting in logins_, where NewCaptcha and a LogIn with the answer can
        // still pick it up.
        const LoginStep login = logins_.Begin(uin, config_.saved_accounts.at(uin), false);
        if (login.result == LoginStep::Result::LoggedIn) {
            Start(account, login.skey);
            continue;
        }
        const std::string why =
            login.result == LoginStep::Result::CaptchaNeeded ? RemoteLogins::kCaptchaNeededText : login.message;
        account.view->ShowStatus("登录失败：" + why);
        journal::Line(journal::kWarning, std::to_string(uin) + " cannot log in: " + why);
    }
}

// Only for a uin not yet in the map: a second view would destroy the one an existing runner refers
// to. The returned reference survives later insertions, as a std::map does not move its elements.
ServiceAccount& ServiceAccounts::Add(uint32_t uin)
{
    ServiceAccount& account = accounts_[uin];
    account.uin = uin;
    account.view = std::make_unique<ServiceView>(uin, changed_);
    return account;
}

void ServiceAccounts::Start(ServiceAccount& account, const std::string& skey)
{
    if (account.runner) {
        account.runner->Relogin(skey);
    } else {
        // The runner reads the settings from the store here, so changes to them must be stored
        // before Start.
        account.runner = std::make_unique<CAccountRunner>(context_, account.uin, skey,
                                                          config_.GetSettings(account.uin), *account.view);
    }
    account.runner->ToggleScan();
}

int ServiceAccounts::Command(uint32_t uin, ServiceCommand command, std::string& error)
{
    const auto found = accounts_.find(uin);
    if (found == accounts_.end()) {
        error = "no such account";
        return -1;
    }
    ServiceAccount& account = found->second;
    if (!account.runner) {
        error = "the account is not logged in";
        return -1;
    }
    // ToggleScan serves to start, pause and resume, so each command first checks that the state
    // fits. In another state it does nothing and still counts as done: a second Pause finds
    // Paused, not Running, and does not resume the scan by mistake.
    const EngineRunState state = account.runner->RunState();
    switch (command) {
    case ServiceCommand::Start:
        if (state == EngineRunState::Stopped)
            account.runner->ToggleScan();
        break;
    case ServiceCommand::Pause:
        if (state == EngineRunState::Running)
            account.runner->ToggleScan();
        break;
    case ServiceCommand::Resume:
        if (state == EngineRunState::Paused)
            account.runner->ToggleScan();
        break;
    case ServiceCommand::Stop:
        account.runner->StopScan();
        break;
    }
    // Checked last, so the command is passed on even with an expired login, but the caller still
    // gets -1 and the reason.
    if (account.runner->LoginExpired()) {
        error = CAccountRunner::kLoginExpiredStatus;
        return -1;
    }
    return 0;
}

void ServiceAccounts::StopAll()
{
    for (auto& [uin, account] : accounts_)
        if (account.runner)
            account.runner->RequestStop();
    // Members are destroyed in reverse order, so each runner goes before the view it writes to.
    accounts_.clear();
}

LoginStep ServiceAccounts::LogIn(uint32_t uin, const std::string& password, const std::string& captcha)
{
    // An empty captcha begins a new login; any other text answers the one waiting. Either way a
    // success saves the password.
    LoginStep step = captcha.empty() ? logins_.Begin(uin, password, true)
                                     : logins_.Answer(uin, password, captcha, true);
    if (step.result != LoginStep::Result::LoggedIn)
        return step;
    AccountSettings& settings = config_.GetSettings(uin);
    // Without this mark the next Apply would remove the account again. The result of Save is not
    // needed here, because a failure is collected with TakeSaveFailure below.
    if (settings.start_with_service == 0) {
        settings.start_with_service = 1;
        config_.Save();
    }
    AddLoggedIn(uin, step.skey);
    // Comes after AddLoggedIn because the report needs a runner, which exists by now even for an
    // account that had none.
    if (const std::string failure = config_.TakeSaveFailure(); !failure.empty())
        accounts_.at(uin).runner->ReportProblem(std::string(CGameConfig::kSaveFailedText) + failure);
    return step;
}

void ServiceAccounts::AddLoggedIn(uint32_t uin, const std::string& skey)
{
    const auto found = accounts_.find(uin);
    Start(found != accounts_.end() ? found->second : Add(uin), skey);
}

int ServiceAccounts::SaveSettings(const AccountSettings& settings, std::string& error)
{
    AccountSettings& stored = config_.GetSettings(settings.uin);
    // Save writes what the store holds, so the new settings must go in first; this copy restores
    // the old ones when writing fails. The runner is told only after the file has been written.
    const AccountSettings before = stored;
    stored = settings;
    if (config_.Save() != 0) {
        stored = before;
        error = std::string(CGameConfig::kSaveFailedText) + config_.LastError();
        config_.TakeSaveFailure(); // told here, to the one who saved
        return -1;
    }
    if (const auto found = accounts_.find(settings.uin); found != accounts_.end() && found->second.runner) {
        AccountSettings inForce = settings;
        // The panel's "断线自动重连" is no setting of the file: it stays as it is.
        inForce.auto_connect = found->second.runner->Settings().auto_connect;
        found->second.runner->ApplySettings(inForce);
    }
    return 0;
}

// Null for an unknown uin. The pointer leads into the map and is valid only until Apply or StopAll
// erases the account.
const ServiceAccount* ServiceAccounts::Find(uint32_t uin) const
{
    const auto found = accounts_.find(uin);
    return found == accounts_.end() ? nullptr : &found->second;
}

StateCounts ServiceAccounts::Counts() const
{
    StateCounts counts;
    // Each state is worked out afresh from the runner, so the four counts add up to the number of
    // accounts in the map.
    for (const auto& [uin, account] : accounts_) {
        switch (account.State()) {
        case ServiceState::Scanning:
            ++counts.scanning;
            break;
        case ServiceState::Paused:
            ++counts.paused;
            break;
        case ServiceState::Stopped:
            ++counts.stopped;
            break;
        case ServiceState::Failing:
            ++counts.failing;
            break;
        }
    }
    return counts;
}

std::string ServiceAccounts::StatusLine() const
{
    const StateCounts counts = Counts();
    return "scanning " + std::to_string(counts.scanning) + ", paused " + std::to_string(counts.paused) +
           ", stopped " + std::to_string(counts.stopped) + ", failing " + std::to_string(counts.failing);
}
