#pragma once
// One account's engine: the scan that fetches the session keys, connects to
// the game proxy, keeps the connection alive and ticks the scan round until
// it is stopped. The account runner drives it from the UI thread. The scan
// runs as a strand of the program's task scheduler: one pool thread at a
// time, in order, so everything of the session belongs to that strand;
// what waits for a peer (the key fetch, the connect, the keep-alive) waits
// on the HTTP driver or the read loop, or else on the blocking pool, while
// the strand goes on or waits for it.

#include "base/ILoginInfoSource.h"
#include "base/LogChannel.h"
#include "base/RandomSource.h"
#include "config/AccountSettings.h"
#include "logic/CConnectionGovernor.h"
#include "logic/EngineRunState.h"
#include "base/TaskScheduler.h"
#include "logic/IEnginBase.h"
#include "logic/ScanActivity.h"
#include "logic/SessionStartWatch.h"
#include "net/LostConnectionSink.h"
#include "net/PacketBatch.h"
#include "session/GameClock.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class CDataConfig;
class CVendraSock;
class ReadLoop;
class GameSession;
class IAccountPages;
class IAccountPanel;
class ISessionEvents;
class MseMapInfo;
class SceneStore;
class SharedSettings;

// Turns a host name into dotted IPv4 text; 0 on success.
using HostResolver = std::function<int(const std::string& host, std::string& ip)>;

// What every account's engine shares with the others.
struct EngineShared {
    IClock* clock = nullptr;
    // Runs the scans of every account; its clock is `clock`.
    TaskScheduler* scheduler = nullptr;
    const CDataConfig* game_data = nullptr;
    // The base of the game clock: when the program started, in seconds.
    int64_t program_start = 0;
    // Keeps the window side's event loop going while it waits for a scan.
    EventPump pump;
    // Null: the system resolver.
    HostResolver resolve;
    // Reads every account's game connection; null: the process's own loop.
    ReadLoop* read_loop = nullptr;
    // Spreads the reconnection retries; null: SystemRandom.
    RandomSource random;
    // Where every key fetch and connection takes its turn; null: none is
    // held back.
    CConnectionGovernor* governor = nullptr;
    // Hears how long each session's start took; null: nobody measures.
    ISessionStartWatch* start_watch = nullptr;
};

// What an engine needs from its surroundings.
struct EngineContext : EngineShared {
    ILoginInfoSource* login = nullptr;
    // The game proxy server.
    std::string proxy_host;
    uint16_t proxy_port = 443;
};

int ResolveIPv4(const std::string& host, std::string& ip);

class CVendraEngine : public IEnginBase, private ILostConnectionSink {
public:
    // Rounds of the bounded wait of Stop: a scan stuck in a long request is
    // left to end by itself (the destructor waits for it).
    static constexpr int kStopWaitRounds = 10000;

    explicit CVendraEngine(EngineContext context);
    ~CVendraEngine() override;
    CVendraEngine(const CVendraEngine&) = delete;
    CVendraEngine& operator=(const CVendraEngine&) = delete;

    // UI thread, before any start. The panel, its pages and the settings
    // outlive the engine; pages may be null. The scan thread takes a fresh
    // copy of the settings at the start of every session and every tick.
    void Bind(uint32_t account, const std::string& loginKey, IAccountPanel* panel, SharedSettings* settings,
              IAccountPages* pages = nullptr);
    // UI thread, before any start: who hears what each session's handled
    // answers changed. Outlives the engine.
    void SetSessionEvents(ISessionEvents& events) { events_ = &events; }
    // UI thread, before any start: told on the scan's strand how long the
    // reconnections of a lost connection have failed so far, after each
    // failed try, and 0 once one gets through.
    void SetReconnectWatch(std::function<void(int64_t failingMs)> watch) { reconnect_watch_ = std::move(watch); }

    // UI thread. Start: 0 when a scan was started, -1 when the engine is not
    // stopped or its previous scan has not ended yet.
    int Start();
    void Pause();
    void Resume();
    // Stops the scan and waits for its end while the event pump runs, for
    // at most maxRounds rounds. True when the scan has ended.
    bool Stop(int maxRounds = kStopWaitRounds);
    // Any thread: asks the scan to end soon without waiting, so that many
    // accounts can be stopped at once.
    void RequestStop();
    // Any thread: the connection broke and the account reconnects by itself.
    void RequestReconnect();
    // UI thread, while no scan runs: the login key of a new login.
    void SetLoginKey(const std::string& loginKey);

    EngineRunState RunState() const { return run_state.load(); }
    bool ScanRunning() const { return scan_.Active(); }
    // The application frame keys of the last scan (empty before one).
    GameKeys Keys() const;
    // Any thread: the last state seen of a store, kept across sessions.
    std::optional<MseMapInfo> StoredScene(int index) const;

    uint32_t uin = 0;

private:
    // Where the scan stands between two runs of its strand.
    enum class ScanPhase { Idle, Connecting, RetryWait, Ticking, Ending };
    enum class AttemptOutcome { Connected, Failed, LoginExpired, Stopped, Threw };
    // Where a session start stands: a stage that waits for a turn, or one
    // whose blocking job has returned.
    enum class AttemptStage { Settings, KeyTurn, Keys, ConnectTurn, Connect };

    // Read loop: marks the break and wakes the strand, which reports it; the
    // loop's lock, which every connection's reads share, is held meanwhile.
    void OnConnectionLost() override;
    // Read loop: packets came for an account whose tick sleeps.
    void OnPacketsQueued() override;
    // Any thread: an account whose round only waits sleeps past the ticks
    // that would find nothing to do; whatever may give such a tick work
    // (a request, a setting, a packet) wakes it at the next tick it skipped.
    void WakeIfQuiet();
    // The strand's task: one step of the scan.
    void OnDue();
    void Advance();
    void BeginSession();
    // Keys and connection, each after its turn at the governor: the key
    // requests on the login source's HTTP driver when it has one (else on
    // the blocking pool), the connect on the read loop, so that no thread
    // waits for them. The first session
    // of a scan, or any with auto_connect off, gives up at the first
    // failure; a reconnection with auto_connect on retries with a growing,
    // jittered delay until it gets through or the scan is stopped.
    void StartAttempt(bool firstUse);
    void ContinueAttempt();
    void AskTurn(GovernedKind kind, AttemptStage waiting);
    // False when the turn has not come yet, or the scan was stopped (then
    // the attempt has ended).
    bool TurnReady();
    void RunStage(AttemptStage stage, std::function<void()> job);
    void FetchStage();
    void EndKeysStage();
    void EndConnectStage();
    void Report(GovernedKind kind, GovernedOutcome outcome);
    // The start's stages, for the context's watch.
    void Mark(int64_t& at);
    void ReportStartTimes();
    // The governor holds the account back while a service is down.
    void Hold(int64_t seconds);
    void AfterAttempt();
    void Retry();
    void Tick();
    // quietUntilMs: the round has nothing to do before then (0: every tick
    // may have work), so ticks before it are skipped.
    void ScheduleTick(int64_t periodMs, int64_t quietUntilMs = 0);
    // When a running tick next has work; 0 when every tick may have.
    int64_t QuietUntilMs() const;
    // Whether something from outside came that this tick may not have seen.
    bool OutsideNews();
    // Ends the scan once the keep-alive beside it has returned.
    void EndScan();
    void ResetSession();
    // The fetch's result (0, kLoginKeyExpired, or the non-zero code of
    // another failure), after taking the keys of a successful one.
    int AcceptKeys(int fetched, const GameKeys& keys);
    void StartConnect();
    // While the connect is out: ends the attempt once a stop came.
    void StopConnecting();
    // Once the connect has ended: the session's first packet on success.
    // sayFailure: log the connection failure line that ends a scan.
    int ConnectServer(bool sayFailure);
    // The Qzone keep-alive runs beside the scan: a slow web peer must not
    // hold the heartbeat back.
    void StartKeepAlive();
    // Beside the strand, once the keep-alive has returned.
    void EndKeepAlive();
    void DrainPackets();
    void CloseSocket();
    void MarkRunning();
    void RefreshSettings();

    EngineContext context_;
    GameClock game_clock_;
    LogChannel log_;
    IAccountPanel* panel_ = nullptr;
    IAccountPages* pages_ = nullptr;
    ISessionEvents* events_ = nullptr;
    SharedSettings* shared_settings_ = nullptr;
    // The stores seen, for the store page across sessions.
    std::shared_ptr<SceneStore> scenes_;

    std::atomic<EngineRunState> run_state{EngineRunState::Stopped};
    ScanActivity scan_;
    std::atomic<bool> start_requested_{false};
    std::atomic<bool> reconnect_requested{false};
    std::atomic<bool> connection_lost_{false};
    // The pause button clears the session's imperfect-welcome count; the
    // scan thread applies it, as it alone touches the session.
    std::atomic<bool> reset_bad_welcomes{false};

    // Only the strand (and the blocking job it waits for) touches these.
    ScanPhase phase_ = ScanPhase::Idle;
    bool first_of_scan_ = true;
    bool retry_ = false;
    int attempt_ = 1;
    // When the reconnections of the last lost connection began; -1: none.
    int64_t reconnecting_since_ = -1;
    std::function<void(int64_t)> reconnect_watch_;
    // The doubling bound of the next retry's delay, in seconds.
    int64_t retry_bound_ = 0;
    int64_t retry_at_ = 0;
    AttemptOutcome outcome_ = AttemptOutcome::Failed;
    AttemptStage stage_ = AttemptStage::Settings;
    bool stage_threw_ = false;
    int fetched_ = 0;
    bool connected_ = false;
    std::string failure_;
    std::atomic<bool> turn_granted_{false};
    // When each stage of the session's start ended; a blocking job writes
    // its own start.
    struct StartMarks {
        int64_t asked = 0, key_granted = 0, key_began = 0, keys_done = 0, connect_granted = 0, connected = 0;
        bool awaiting_first_step = false;
    } marks_;
    std::atomic<bool> held_{false};
    int64_t last_heartbeat_ = 0;
    int64_t last_keep_alive_ = 0;
    int64_t next_tick_ = 0;
    // The next tick was put off past the grid; a waker clears the flag
    // and brings the tick forward.
    bool slept_ = false;
    std::atomic<bool> wake_armed_{false};
    AccountSettings settings_;
    uint64_t settings_version_ = 0;
    std::unique_ptr<CVendraSock> socket_;
    PacketBatch batch_;
    std::unique_ptr<GameSession> session_;
    std::string server_ip;

    mutable std::mutex keys_lock_;
    GameKeys keys_;
    // The key fetch's requests are out on the login source's driver, no
    // thread held; its answer runs the attempt on.
    std::atomic<bool> keys_pending_{false};
    // The same for the connect, out on the read loop: the number of the
    // connect that is, 0 while none is.
    std::atomic<uint64_t> pending_connect_{0};
    uint64_t connects_ = 0;
    // What the fetch brought, taken on the strand once it has ended.
    int fetch_result_ = 0;
    GameKeys fetch_keys_;

    std::atomic<bool> keep_alive_cancel_{false};
    std::atomic<bool> keep_alive_running_{false};
    std::atomic<bool> ending_{false};

    // Last member: its task and jobs use everything above.
    TaskScheduler::Strand strand_;
};
