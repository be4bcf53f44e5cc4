/*
 * Sets up account engines for end-to-end tests, runs them and checks their logs. A player comes
 * from NewPlayer, gets its runner from BindEngine and starts scanning in StartEngines, in that
 * order. The engines share one clock, one scheduler and one work folder. The checks read the lines
 * a player's panel has collected, and ExpectNothingLost also compares them with the log files.
 */
#include "E2EEngines.h"

#include "../support/PollUntil.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

// The texts of the files below folder, oldest name first, without their stamps.
std::vector<std::string> FileLines(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files.push_back(entry.path());
    // A directory iterator gives no particular order, so the names are sorted to put the lines in
    // a fixed sequence.
    std::sort(files.begin(), files.end());
    std::vector<std::string> texts;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // Cuts after the first "] ", so "[x] a] b" becomes "a] b". A line without that mark is
            // kept whole.
            const size_t text = line.find("] ");
            texts.push_back(text == std::string::npos ? line : line.substr(text + 2));
        }
    }
    return texts;
}

} // namespace

void E2EEngines::TearDown()
{
    // The runners are asked to stop before the first player is destroyed. A player that was never
    // bound has no runner.
    for (auto& p : players) {
        if (p->runner)
            p->runner->RequestStop();
    }
    players.clear();
}

// The reference stays valid while more players are added, because the vector holds pointers and
// the Player itself does not move. It ends with TearDown.
Player& E2EEngines::NewPlayer(uint32_t uin)
{
    auto p = std::make_unique<Player>(clock);
    p->uin = uin;
    p->settings.uin = uin;
    p->settings.first_time = 0;
    p->settings.rescan_interval = kRescanMinutes;
    p->settings.check_auto_boss = 1;
    players.push_back(std::move(p));
    return *players.back();
}

// The context carries the addresses of data and keys, so both have to live as long as the runner
// may use them. p.resolve and p.settings are read here and must be set before the call.
void E2EEngines::BindEngine(Player& p, const std::string& skey, const Endpoints& endpoints, const CDataConfig& data,
                            ILoginInfoSource* keys)
{
    AccountContext context;
    context.clock = &clock;
    context.scheduler = &scheduler;
    context.game_data = &data;
    context.endpoints = endpoints;
    context.program_start = clock.NowSeconds();
    context.work_dir = workDir;
    context.rounds = rounds;
    context.keys = keys;
    context.resolve = p.resolve;
    // The fault cases read the retries' plain doubling delays in the log.
    context.random = HighestRandom();
    p.runner = std::make_unique<CAccountRunner>(context, p.uin, skey, p.settings, p.panel);
}

// Needs BindEngine for every player first, since the runner is used without a null check.
void E2EEngines::StartEngines()
{
    for (auto& p : players)
        p->runner->ToggleScan();
}

bool E2EEngines::WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    return PollUntil(condition, limit, std::chrono::milliseconds(5));
}

::testing::AssertionResult E2EEngines::InOrder(Player& player, const std::vector<std::string>& lines)
{
    return InOrder(player.panel.Lines(), lines);
}

::testing::AssertionResult E2EEngines::InOrder(const std::vector<std::string>& log,
                                               const std::vector<std::string>& lines)
{
    // Walks the log once and moves on at a match, so other lines may stand between. With the log
    // a, x, b and the lines a, b, next goes to 1, stays there, then reaches 2. A line wanted twice
    // must be logged twice, and an empty list succeeds.
    size_t next = 0;
    for (const std::string& line : log) {
        if (next < lines.size() && line == lines[next])
            ++next;
    }
    if (next == lines.size())
        return ::testing::AssertionSuccess();
    ::testing::AssertionResult missing = ::testing::AssertionFailure();
    // next counts from 0 and names the first wanted line that was not found after the ones before
    // it.
    missing << "line " << next << " \"" << lines[next] << "\" not found in order; the log:\n";
    for (const std::string& line : log)
        missing << line << "\n";
    return missing;
}

void E2EEngines::ExpectNothingLost(Player& player) const
{
    // Once the scan is over no line can come between the file and the panel.
    player.runner->RequestStop();
    ASSERT_TRUE(WaitFor([&] { return !player.runner->ScanRunning(); }));
    const std::vector<std::string> shown = player.panel.Lines();
    EXPECT_EQ(FileLines(std::filesystem::path(workDir) / "logs" / std::to_string(player.uin)), shown);
    EXPECT_EQ(shown.back(), "扫描结束!");
}

std::string E2EEngines::RoundEnd()
{
    // Uses the constant that NewPlayer puts into the settings, so a player given another
    // rescan_interval would not match this text.
    return "一轮扫描结束。 " + std::to_string(kRescanMinutes) + " 分钟后重新扫描！";
}

int E2EEngines::RoundsEnded(Player& player)
{
    return player.panel.Count(RoundEnd());
}
