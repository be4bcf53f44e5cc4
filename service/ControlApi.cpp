/*
 * Turns HTTP requests into calls on the accounts and answers them, mostly in JSON. A request first
 * passes the guard in the pre-routing handler; its route then reads the parameters on the server's
 * thread, and OnService hands the part that touches the accounts to the service thread, which
 * fills the response. History is read on the server's thread, through a store opened for that
 * request. Start makes the guard and the routes before the listener thread begins, and Stop ends
 * the server before it joins that thread.
 */
#include "service/ControlApi.h"

#include "config/AtomicFile.h"
#include "config/UserFolders.h"
#include "history/HistoryExport.h"
#include "history/HistoryStore.h"
#include "service/AccountJson.h"
#include "service/AccountsText.h"
#include "service/ControlToken.h"
#include "service/JournalLog.h"
#include "service/Metrics.h"
#include "service/ServiceAccounts.h"
#include "service/ServiceQueue.h"

#include <httplib.h>
#include <json/reader.h>
#include <sodium.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <climits>

namespace {

// Paths longer than any route are refused before routing looks at them.
constexpr size_t kMaxPath = 256;
// The newest log lines each account of the list brings, unless ?lines= asks
// for others (0 to kMaxLinesPerAccount).
constexpr size_t kLinesPerAccount = 5;
constexpr size_t kMaxLinesPerAccount = 100;
constexpr size_t kMaxLogPage = 500;
constexpr const char* kJsonType = "application/json; charset=utf-8";

// The guard's clock. It is steady so that setting the system time neither shortens a ban nor
// refills a budget.
int64_t SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SendJson(httplib::Response& res, const Json::Value& json, int status = 200)
{
    res.status = status;
    res.set_content(JsonText(json), kJsonType);
}

void SendError(httplib::Response& res, int status, const std::string& message)
{
    Json::Value json;
    json["error"] = message;
    SendJson(res, json, status);
}

// On false the 400 answer is already in res, so the caller just returns. An array or a bare number
// is valid JSON but is refused too, because the handlers look up members by name.
bool ParseBody(const httplib::Request& req, Json::Value& body, httplib::Response& res)
{
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string error;
    if (!reader->parse(req.body.data(), req.body.data() + req.body.size(), &body, &error) || !body.isObject()) {
        SendError(res, 400, "the body must be a JSON object");
        return false;
    }
    return true;
}

// The account number from the route's first group, or 0 when it is outside 10001 to 4294967295.
// The routes let through up to ten digits, so 9999999999 gets here; it fits the 64-bit value and
// is turned into 0 instead of being cut to 32 bits.
uint32_t UinOf(const httplib::Request& req)
{
    const unsigned long long value = std::strtoull(req.matches[1].str().c_str(), nullptr, 10);
    return value > 10000 && value <= UINT32_MAX ? static_cast<uint32_t>(value) : 0;
}

// Falls back instead of failing: a missing, empty, signed or otherwise non-decimal value such as
// "-5" or "1e3" gives the fallback. At most 18 digits are taken, so strtoull cannot overflow and
// the result also fits an int64_t.
uint64_t NumberParam(const httplib::Request& req, const char* name, uint64_t fallback)
{
    if (!req.has_param(name))
        return fallback;
    const std::string text = req.get_param_value(name);
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 18)
        return fallback;
    return std::strtoull(text.c_str(), nullptr, 10);
}

// The history's sums of today's rounds, of one account or (uin 0) of every
// one; none when history.db cannot be read. A reader connection of its own:
// WAL lets it read beside the writer.
std::vector<PeriodSum> TodaySums(uint32_t uin)
{
    HistoryStore store;
    std::string message;
    if (!store.Open(UserFolders::Current().DataFolder(), message))
        return {};
    // "YYYY-MM-DD" of "YYYY-MM-DD HH:MM:SS".
    const std::string today = LocalTimeText(std::time(nullptr)).substr(0, 10);
    return uin == 0 ? store.DaySums(today) : store.Sums(uin, today, today, HistoryPeriod::Day);
}

// These names must stay the same as those in the command route's pattern: that handler ignores the
// result, and a name missing here would leave its command at the zero value.
bool ParseCommand(const std::string& name, ServiceCommand& command)
{
    const std::pair<const char*, ServiceCommand> names[] = {{"start", ServiceCommand::Start},
                                                            {"pause", ServiceCommand::Pause},
                                                            {"resume", ServiceCommand::Resume},
                                                            {"stop", ServiceCommand::Stop}};
    for (const auto& [text, value] : names)
        if (name == text) {
            command = value;
            return true;
        }
    return false;
}

bool IsLoopback(const std::string& host)
{
    return host == "127.0.0.1" || host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

std::string Base64(const std::string& bytes)
{
    // The length libsodium gives includes the terminating zero: 3 bytes need 4 characters and 1
    // zero, so 5 here and 4 after the pop_back.
    std::string text(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    text.pop_back(); // its terminating zero
    return text;
}

// The image goes out as a data URL, so the client can show the captcha without a second request.
// Only the captcha and failed results carry a further member.
Json::Value LoginJson(const LoginStep& step)
{
    Json::Value json;
    switch (step.result) {
    case LoginStep::Result::LoggedIn:
        json["result"] = "logged_in";
        break;
    case LoginStep::Result::CaptchaNeeded:
        json["result"] = "captcha";
        json["image"] = "data:image/bmp;base64," + Base64(step.image);
        break;
    case LoginStep::Result::Failed:
        json["result"] = "failed";
        json["message"] = step.message;
        break;
    }
    return json;
}

} // namespace

ControlApi::ControlApi(ServiceQueue& queue, ServiceAccounts& accounts)
    : queue_(queue), accounts_(accounts), accountsText_(std::make_unique<AccountsText>())
{
}

// The listener thread must be joined before its member goes: destroying a joinable std::thread
// ends the process.
ControlApi::~ControlApi()
{
    Stop();
}

// Works in the order token, guard, server, routes, port, address file, listener. Each failure
// returns before the thread starts, so no request is served by a half-made object.
int ControlApi::Start(const std::string& host, int port, std::string& error)
{
    const std::string& data = UserFolders::Current().DataFolder();
    const std::string token = LoadOrMakeToken(data, error);
    if (token.empty())
        return -1;
    guard_ = std::make_unique<ApiGuard>(token, SteadyMs);
    server_ = std::make_unique<httplib::Server>();
    server_->set_payload_max_length(kMaxBody);
    server_->set_keep_alive_max_count(100);
    Routes();
    // Binding is split from listening so that a taken port is reported to the caller at once and
    // the number of a free port is known before the address is written. Both ways of failing end
    // as -1.
    port_ = port == 0 ? server_->bind_to_any_port(host) : (server_->bind_to_port(host, port) ? port : -1);
    if (port_ <= 0) {
        error = "cannot listen on " + host + ":" + std::to_string(port);
        return -1;
    }
    const std::string url = "http://" + (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" +
                            std::to_string(port_) + "/";
    if (AtomicFile(FileIn(data, kControlUrlFile)).Commit(url + "\n", 0600) != 0) {
        error = std::string(kControlUrlFile) + ": cannot be written";
        return -1;
    }
    if (!IsLoopback(host))
        journal::Line(journal::kWarning, "the control API listens on " + host +
                                             ", reachable from other machines; only its token keeps them out");
    journal::Line(journal::kNotice, "control API and dashboard at " + url + " (token in " + kControlTokenFile + ")");
    // listen_after_bind blocks until the server is stopped, so it gets a thread of its own.
    listener_ = std::thread([this] { server_->listen_after_bind(); });
    return 0;
}

// May be called again, or without a Start: with no server there is nothing to do. The server
// object is freed only after the join, because the listener thread is working inside it until
// then.
void ControlApi::Stop()
{
    if (!server_)
        return;
    server_->stop();
    if (listener_.joinable())
        listener_.join();
    server_.reset();
}

// The answers capture the handlers' locals, req and res by reference, so this relies on Run not
// returning while an answer may still run.
void ControlApi::OnService(httplib::Response& res, const std::function<void()>& answer)
{
    if (!queue_.Run(answer))
        SendError(res, 503, "the service is ending");
}

void ControlApi::Routes()
{
    httplib::Server& server = *server_;
    // Beside xml/ in the working folder, where the build copies data/.
    server.set_mount_point("/", std::filesystem::absolute(FileIn(UserFolders::Current().GameDataFolder(), "web")).string());
    // Runs before a route or a file is looked up. Handled sends the response as filled here, while
    // Unhandled lets the request go on to its route.
    server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        if (req.path.size() > kMaxPath) {
            SendError(res, 414, "path too long");
            return httplib::Server::HandlerResponse::Handled;
        }
        // The token is asked for by path, so a new route outside /api/ is open to anyone unless it
        // is added here. The dashboard's files need no token, as the browser must load the page
        // before it can send one, but they do spend the address's budget and are refused during a
        // ban.
        const bool needsToken = req.path.rfind("/api/", 0) == 0 || req.path == "/metrics";
        switch (guard_->Judge(req.remote_addr, needsToken, req.get_header_value("Authorization"))) {
        case ApiGuard::Verdict::Pass:
            return httplib::Server::HandlerResponse::Unhandled;
        case ApiGuard::Verdict::NoToken:
        // A missing and a wrong token get the same answer; only the wrong one counts towards a
        // ban.
        case ApiGuard::Verdict::WrongToken:
            res.set_header("WWW-Authenticate", "Bearer");
            SendError(res, 401, "a valid bearer token is needed");
            break;
        case ApiGuard::Verdict::Banned:
            SendError(res, 403, "too many wrong tokens from this address; try again later");
            break;
        case ApiGuard::Verdict::TooMany:
            // At 50 requests a second the budget has room again well within this one second.
            res.set_header("Retry-After", "1");
            SendError(res, 429, "too many requests");
            break;
        }
        return httplib::Server::HandlerResponse::Handled;
    });

    server.Get("/api/accounts", [this](const httplib::Request& req, httplib::Response& res) {
        const size_t lines = std::min<uint64_t>(NumberParam(req, "lines", kLinesPerAccount), kMaxLinesPerAccount);
        AccountsPage page;
        // Clamped before the cast, which would otherwise wrap: 4294967296 would become 0 and bring
        // the first page again.
        page.after = static_cast<uint32_t>(std::min<uint64_t>(NumberParam(req, "after", 0), UINT32_MAX));
        page.count = NumberParam(req, "count", SIZE_MAX);
        // Read before OnService, so that the database work is done on this thread and does not
        // hold up the service thread.
        const std::vector<PeriodSum> today = TodaySums(0);
        OnService(res, [&] {
            res.status = 200;
            res.set_content(accountsText_->Write(accounts_, lines, today, page), kJsonType);
        });
    });
    server.Get(R"(/api/accounts/(\d{5,10}))", [this](const httplib::Request& req, httplib::Response& res) {
        const size_t lines = std::min<uint64_t>(NumberParam(req, "lines", kLinesPerAccount), kMaxLinesPerAccount);
        const std::vector<PeriodSum> today = TodaySums(UinOf(req));
        OnService(res, [&] {
            const ServiceAccount* account = accounts_.Find(UinOf(req));
            account ? SendJson(res, AccountJson(ShownOf(*account, lines, today))) : SendError(res, 404, "no such account");
        });
    });
    // One handler for a single account and for "all". Each command's failure is gathered with its
    // account number, so one refusal does not keep the others from getting theirs.
    server.Post(R"(/api/accounts/(\d{5,10}|all)/(start|pause|resume|stop))",
                [this](const httplib::Request& req, httplib::Response& res) {
        ServiceCommand command{};
        ParseCommand(req.matches[2].str(), command);
        const bool all = req.matches[1].str() == "all";
        OnService(res, [&] {
            std::vector<uint32_t> uins;
            // The numbers are collected first, so that no command runs while the map is being
            // walked. Accounts without a runner are left out of "all"; with none left, the errors
            // stay empty and the answer is "ok".
            if (all) {
                for (const auto& [uin, account] : accounts_.All())
                    if (account.runner)
                        uins.push_back(uin);
            } else {
                uins.push_back(UinOf(req));
            }
            Json::Value json;
            json["errors"] = Json::Value(Json::arrayValue);
            for (uint32_t uin : uins) {
                std::string error;
                if (accounts_.Command(uin, command, error) != 0) {
                    Json::Value failure;
                    failure["uin"] = uin;
                    failure["error"] = error;
                    json["errors"].append(failure);
                }
            }
            json["result"] = json["errors"].empty() ? "ok" : "failed";
            // 200 when nothing failed. Otherwise 409 for a single account, and 207 for "all",
            // where some accounts may have taken the command: with 3 accounts and 1 refusal the
            // answer is 207 with one entry in errors.
            SendJson(res, json, json["errors"].empty() ? 200 : (all ? 207 : 409));
        });
    });
    server.Get(R"(/api/accounts/(\d{5,10})/log)", [this](const httplib::Request& req, httplib::Response& res) {
        const uint64_t after = NumberParam(req, "after", 0);
        // A larger count is cut to 500 without an error; a client gets the rest by asking again
        // with a higher after.
        const size_t count = std::min<uint64_t>(NumberParam(req, "count", 100), kMaxLogPage);
        OnService(res, [&] {
            const ServiceAccount* account = accounts_.Find(UinOf(req));
            account ? SendJson(res, LogPageJson(account->view->LinesAfter(after, count)))
                    : SendError(res, 404, "no such account");
        });
    });
    // Touches no account, so it does not go through OnService and needs no running service queue.
    server.Get(R"(/api/accounts/(\d{5,10})/history)", [](const httplib::Request& req, httplib::Response& res) {
        HistoryStore store;
        std::string message;
        if (!store.Open(UserFolders::Current().DataFolder(), message))
            return SendError(res, 500, message);
        const uint32_t uin = UinOf(req);
        // With per=day, from and to are passed on as date text and the answer holds sums by day;
        // otherwise they are numbers and the answer holds single rounds, by default from 0 without
        // an upper end.
        if (req.get_param_value("per") == "day") {
            const std::string from = req.get_param_value("from");
            const std::string to = req.get_param_value("to");
            return SendJson(res, SumsJson(store.Sums(uin, from, to, HistoryPeriod::Day)));
        }
        const int64_t from = static_cast<int64_t>(NumberParam(req, "from", 0));
        const int64_t to = static_cast<int64_t>(NumberParam(req, "to", INT64_MAX));
        SendJson(res, RoundsJson(store.Rounds(uin, from, to)));
    });
    server.Post(R"(/api/accounts/(\d{5,10})/login)", [this](const httplib::Request& req, httplib::Response& res) {
        Json::Value body;
        if (!ParseBody(req, body, res))
            return;
        const uint32_t uin = UinOf(req);
        // A member that is missing or of another type counts as empty, so asString is called on
        // strings alone.
        const std::string password = body["password"].isString() ? body["password"].asString() : "";
        const std::string captcha = body["captcha"].isString() ? body["captcha"].asString() : "";
        const bool another = body["new_captcha"].isBool() && body["new_captcha"].asBool();
        // Asking for a new captcha is the one case that needs no password. These checks need no
        // account, so a bad request is answered without going to the service thread.
        if (uin == 0 || (password.empty() && !another))
            return SendError(res, 400, "a QQ number and a password are needed");
        OnService(res, [&] {
            SendJson(res, LoginJson(another ? accounts_.NewCaptcha(uin) : accounts_.LogIn(uin, password, captcha)));
        });
    });
    server.Get(R"(/api/accounts/(\d{5,10})/settings)", [this](const httplib::Request& req, httplib::Response& res) {
        OnService(res, [&] {
            const ServiceAccount* account = accounts_.Find(UinOf(req));
            if (!account)
                return SendError(res, 404, "no such account");
            // What the account works with: config.xml's record once a scan took it.
            SendJson(res, SettingsJson(account->runner ? account->runner->Settings() : accounts_.Settings(account->uin)));
        });
    });
    server.Put(R"(/api/accounts/(\d{5,10})/settings)", [this](const httplib::Request& req, httplib::Response& res) {
        Json::Value body;
        if (!ParseBody(req, body, res))
            return;
        OnService(res, [&] {
            const ServiceAccount* account = accounts_.Find(UinOf(req));
            if (!account)
                return SendError(res, 404, "no such account");
            // The body is read into a copy of the stored settings. SaveSettings is reached only
            // when there is no complaint, so a refused body changes nothing that is stored.
            AccountSettings settings = accounts_.Settings(account->uin);
            std::string field;
            if (const std::string complaint = ReadSettingsJson(body, settings, field); !complaint.empty()) {
                Json::Value json;
                // The field's name goes back beside the complaint, so that the client can tell
                // which input it is about.
                json["error"] = complaint;
                json["field"] = field;
                return SendJson(res, json, 400);
            }
            std::string error;
            if (accounts_.SaveSettings(settings, error) != 0)
                return SendError(res, 500, error + "\n设置没有保存，仍按原来的设置工作。");
            SendJson(res, SettingsJson(settings));
        });
    });
    server.Get("/metrics", [this](const httplib::Request&, httplib::Response& res) {
        // The text is built on the service thread because it walks the accounts and asks their
        // runners.
        OnService(res, [&] { res.set_content(MetricsText(accounts_), "text/plain; version=0.0.4; charset=utf-8"); });
    });
}
