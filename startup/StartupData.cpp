/*
 * Builds what the accounts share, in order of dependence, and lends it to them. Load checks the
 * speed, prepares the folders, takes the lock, reads game data and configuration, then creates the
 * clock-driven services and, if configured, the embedded world; the first failure ends it with -1
 * and a text. Accounts fills a context mostly with plain pointers to these objects, so it belongs
 * after a successful Load, and StartupData must outlive the contexts it gives out.
 */
#include "startup/StartupData.h"

#include "world/EmbeddedWorld.h"

#include <cstdio>

namespace {

std::string FormatSpeed(double speed)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", speed);
    return text;
}

} // namespace

StartupData::StartupData(CGameConfig& config, const UserFolders& folders) : folders_(folders), config_(config) {}

StartupData::~StartupData() = default;

int StartupData::Load(const StartupOptions& options, std::string& error)
{
    // Written as a negated range so that NaN, which fails both comparisons, is rejected too.
    if (!(options.speed >= StartupOptions::kMinSpeed && options.speed <= StartupOptions::kMaxSpeed)) {
        error = "the clock speed must lie between " + FormatSpeed(StartupOptions::kMinSpeed) + " and " +
                FormatSpeed(StartupOptions::kMaxSpeed);
        return -1;
    }
    if (folders_.Prepare(error) != 0 || lock_.Acquire(folders_.DataFolder(), error) != 0)
        return -1;
    const std::string& shared = folders_.GameDataFolder();
    if (data_.LoadAll(FileIn(shared, "xml")) != 0) {
        error = data_.LastError();
        return -1;
    }
    if (config_.Load() != 0) {
        error = config_.LastError();
        return -1;
    }
    endpoints_ = config_.endpoints;
    if (options.speed != 1.0 && !endpoints_.embedded_world) {
        error = "another clock speed needs the embedded world (world=\"embedded\" in config.xml)";
        return -1;
    }
    if (options.speed != 1.0) {
        scaled_ = std::make_unique<ScaledClock>(options.speed, SystemClock::Instance().NowMs());
        clock_ = scaled_.get();
    }
    // Read after the clock is chosen, so that it lies on the same time line as the accounts'
    // clock.
    program_start_ = clock_->NowSeconds();
    history_ = std::make_unique<HistoryWriter>(HistoryWriterOptions{folders_.DataFolder(), config_.history_keep_days});
    scheduler_ = std::make_unique<TaskScheduler>(*clock_);
    // Without governed limits no governor is created, and Accounts passes on a null pointer.
    if (config_.connection_limits.governed)
        governor_ = std::make_unique<CConnectionGovernor>(*scheduler_, GovernorSettings{config_.connection_limits});
    read_loop_ = std::make_unique<ReadLoop>();
    if (endpoints_.embedded_world) {
        auto embedded = std::make_unique<world::EmbeddedWorld>(*clock_);
        std::string reason;
        const world::EmbeddedWorldFiles files{FileIn(shared, "xml"), FileIn(shared, "world.json"),
                                                    FileIn(shared, "accounts.json")};
        if (embedded->Start(files, reason) != 0) {
            error = "the embedded world does not start: " + reason;
            return -1;
        }
        // Changes the copy, not config_, and must happen before Accounts hands endpoints_ out.
        embedded->PointEndpoints(endpoints_);
        world_ = std::move(embedded);
    }
    return 0;
}

AccountContext StartupData::Accounts() const
{
    AccountContext context;
    context.clock = clock_;
    context.scheduler = scheduler_.get();
    context.governor = governor_.get();
    context.read_loop = read_loop_.get();
    context.game_data = &data_;
    context.endpoints = endpoints_;
    context.program_start = program_start_;
    context.rounds = history_.get();
    context.work_dir = folders_.DataFolder();
    return context;
}
