// One welcome's purchase computation, for a store of a real size and for
// sizes that only a hostile server announces: the second must stay within
// a small fraction of a second however large the announcement. Run:
//   build/bin/bench_rules
// and compare the two families' times in the same run.

#include <benchmark/benchmark.h>

#include "base/Clock.h"
#include "base/LogChannel.h"
#include "config/AccountSettings.h"
#include "model/CDataConfig.h"
#include "model/GameState.h"
#include "session/AccountPages.h"
#include "session/AccountPanel.h"
#include "session/GameClock.h"
#include "session/RequestSink.h"
#include "session/RuleContext.h"
#include "session/TimedEvents.h"
#include "session/Welcome.h"

#include <MsePacket.pb.h>

#include <string>

namespace {

constexpr int32_t kFruitShelf = 10001;
constexpr int32_t kApple = 30001;

struct Store {
    int customers;
    int routePoints;
    int shelves;
    // Needs that no shelf can meet keep every customer looking at every
    // shelf from every point: the worst case.
    int32_t need;
};

void Fill(GameState& game, const Store& store)
{
    for (int i = 0; i < store.shelves; ++i) {
        ItemOnMap& shelf = *game.scene.add_items();
        shelf.set_id("s" + std::to_string(i));
        shelf.set_propid(kFruitShelf);
        shelf.set_posx(i);
        shelf.set_posy(0);
        shelf.set_direction(3);
        shelf.set_goodsid(kApple);
        shelf.set_goodscount(80);
    }
    PathInfo& path = *game.paths.add_path();
    for (int i = 0; i < store.routePoints; ++i) {
        RouteInfo& point = *path.add_route();
        point.set_posx(i % store.shelves);
        point.set_posy(1);
    }
    game.customers.set_groupid(1);
    for (int id = 1; id <= store.customers; ++id) {
        GuestInfo& guest = *game.customers.add_guest();
        guest.set_id(id);
        for (int n = 0; n < 3; ++n) {
            NeedItem& need = *guest.add_needitem();
            need.set_goodstype(0);
            need.set_goodsnum(store.need);
        }
    }
}

// Log lines and events are dropped: the welcome is what is timed.
class SilentPanel final : public IAccountPanel, public ISessionEvents {
public:
    void AppendLog(const std::string&) override {}
    void SetStatus(const std::string&) override {}
    void ShowStats(const WelcomeStats&) override {}
    void OnConnectionLost() override {}
    void ToggleScan() override {}
    void OnScanEnded() override {}
    void OnLoginExpired() override {}
    void ShowFirstUseSettings(AccountSettings&) override {}
    void OnSessionEvent(const SessionEvent&) override {}
};

// The welcome only schedules its packets; nothing is sent.
class NoRequests final : public IRequestSink {
public:
    int SendCommand(int, const uint8_t*, int) override { return 0; }
    int SendMessage(int, const google::protobuf::MessageLite&) override { return 0; }
};

void Welcome(benchmark::State& state, Store store)
{
    CDataConfig data;
    if (data.LoadItems(std::string(VENDRA_SOURCE_DIR) + "/data/xml/items.xml") != 0) {
        state.SkipWithError("no game data");
        return;
    }
    ManualClock clock;
    GameClock gameClock(clock, clock.NowSeconds());
    AccountSettings settings;
    SilentPanel panel;
    NoAccountPages pages;
    LogChannel log(&panel);
    NoRequests requests;
    for (auto _ : state) {
        state.PauseTiming();
        GameState game;
        Fill(game, store);
        TimedEvents timed(clock, pages);
        const RuleContext context{data, settings, gameClock, game, log, requests};
        WelcomeRule welcome(context, timed);
        state.ResumeTiming();
        benchmark::DoNotOptimize(welcome.WelcomeGuests(gameClock.Now(), 0));
    }
}

BENCHMARK_CAPTURE(Welcome, real_store_met, Store{30, 100, 60, 2})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Welcome, real_store_unmet, Store{30, 100, 60, 1'000'000})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Welcome, hostile_store_unmet, Store{3000, 5000, 1000, 1'000'000})->Unit(benchmark::kMillisecond);

} // namespace
