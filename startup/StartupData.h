#pragma once
// What both fronts (the window and the headless program) load before the
// first account: the game data tables in their order, config.xml, the
// clock, the program's start time, the embedded world when config.xml asks
// for it, and the endpoints in force. The user's data folder (UserFolders)
// is held for this program first: a second program there ends at once.

#include "base/Clock.h"
#include "base/TaskScheduler.h"
#include "config/CGameConfig.h"
#include "config/Endpoints.h"
#include "config/UserFolders.h"
#include "history/HistoryWriter.h"
#include "logic/CAccountRunner.h"
#include "logic/CConnectionGovernor.h"
#include "model/CDataConfig.h"
#include "net/ReadLoop.h"
#include "startup/InstanceLock.h"

#include <cstdint>
#include <memory>
#include <string>

namespace world {
class EmbeddedWorld;
}

struct StartupOptions {
    // How many times faster than real time the clock runs; other than 1
    // only with the embedded world, whose clock it is too. Never slower than
    // real time, so that a stop is seen within a tick of real time.
    double speed = 1.0;
    static constexpr double kMinSpeed = 1.0;
    static constexpr double kMaxSpeed = 1000.0;
};

class StartupData {
public:
    explicit StartupData(CGameConfig& config = CGameConfig::Instance(),
                         const UserFolders& folders = UserFolders::Current());
    ~StartupData();
    StartupData(const StartupData&) = delete;
    StartupData& operator=(const StartupData&) = delete;

    // 0, or -1 with error naming the file or the part that failed and why;
    // nothing is written either way and nothing keeps running after a failure.
    int Load(const StartupOptions& options, std::string& error);

    const CDataConfig& Data() const { return data_; }
    CGameConfig& Config() { return config_; }
    IClock& Clock() const { return *clock_; }
    const UserFolders& Folders() const { return folders_; }
    const Endpoints& EndpointsInForce() const { return endpoints_; }
    bool EmbeddedWorldRunning() const { return world_ != nullptr; }
    // The world the program runs in-process; null when it runs none.
    world::EmbeddedWorld* EmbeddedWorldInstance() const { return world_.get(); }
    // What every account runner of the program shares.
    AccountContext Accounts() const;

private:
    const UserFolders& folders_;
    InstanceLock lock_;
    CGameConfig& config_;
    CDataConfig data_;
    std::unique_ptr<ScaledClock> scaled_;
    IClock* clock_ = &SystemClock::Instance();
    std::unique_ptr<TaskScheduler> scheduler_;
    // Null when config.xml turns it off.
    std::unique_ptr<CConnectionGovernor> governor_;
    std::unique_ptr<ReadLoop> read_loop_;
    Endpoints endpoints_;
    int64_t program_start_ = 0;
    std::unique_ptr<world::EmbeddedWorld> world_;
    // history.db in the data folder: every account's rounds.
    std::unique_ptr<HistoryWriter> history_;
};
