// How the game server copes with many accounts at once: every account
// connects, logs in, receives its initial information, buys once and
// welcomes its waiting customers. Run:
//   build/bin/bench_world --benchmark_counters_tabular=true
// "accounts/s" is whole sessions served per second; compare the rows of
// one run with each other.

#include <benchmark/benchmark.h>

#include "WorldClient.h"
#include "bench/support/OpenFileLimit.h"
#include "world/World.h"

#include <memory>
#include <vector>

using namespace world;

namespace {

WorldCatalog BenchCatalog()
{
    // The ids are shared with the code below: PlaySession buys 30001, and WelcomeReport looks for
    // shelves 10001 and 10201. Change them together.
    WorldCatalog c;
    c.AddGoods({30001, kGoodsRecord, 0, 2, 3, 1, 0, 0, 0, 0, 0, 0});
    c.AddGoods({30201, kGoodsRecord, 2, 5, 6, 1, 0, 0, 0, 0, 0, 0});
    c.AddGoods({10001, kShelfRecord, 0, 500, 250, 1, 80, 3, 900, 0, 0, 0});
    c.AddGoods({10201, kShelfRecord, 2, 500, 250, 1, 60, 3, 900, 0, 0, 0});
    c.AddTycoon({10000004, 3, 32, 18000, 900, 60});
    return c;
}

// The purchases that satisfy a group: each need taken at the shelf of its
// kind from the route point in front of it.
MceEndGroupBuyingEx WelcomeReport(const MseAddGuests& guests, const MseMapInfo& map)
{
    MceEndGroupBuyingEx report;
    report.set_groupbuyid(guests.groupid());
    report.set_packetmax(1);
    // One running time for the whole report: the actions are stamped 100, 200, 300 and so on,
    // without starting over at the next guest.
    int t = 0;
    for (const GuestInfo& g : guests.guest())
        for (const NeedItem& need : g.needitem())
            for (const ItemOnMap& shelf : map.items())
                if (shelf.propid() == (need.goodstype() == 0 ? 10001 : 10201)) {
                    // A need of goodstype 0 is met at shelf 10001, any other at 10201; a need
                    // whose shelf is not on the map adds no action.
                    ActionSet* a = report.add_actionset();
                    a->set_time(t += 100);
                    a->set_id(g.id());
                    a->set_actiontype(1);
                    a->set_posx(shelf.posx());
                    a->set_posy(0);
                    a->set_objectid(shelf.id());
                    a->set_goodstype(shelf.goodsid());
                    a->set_goodsnum(need.goodsnum());
                }
    return report;
}

void PlaySession(WorldClient& c)
{
    // The reply to MceInit is a run of packets; they are collected up to MseIdleBossOnMapInfo, and
    // the map and the guests are then picked out in whatever order they came.
    c.Send(MceInit());
    const auto packets = c.ReadUntil(WorldClient::Command("MseIdleBossOnMapInfo"));
    MseMapInfo map;
    MseAddGuests guests;
    for (const Packet& p : packets) {
        if (p.command == WorldClient::Command("MseMapInfo"))
            map = p.As<MseMapInfo>();
        else if (p.command == WorldClient::Command("MseAddGuests"))
            guests = p.As<MseAddGuests>();
    }
    MceBuyGood buy;
    BuyGood* b = buy.add_actions();
    b->set_typeid_(30001);
    b->set_num(10);
    c.Send(buy);
    c.Expect<MseBuyGood>();
    // The group is opened under the same id that the report carries, and the answer is awaited
    // before the report goes out.
    MceStartGroupBuying open;
    open.add_groupbuyid(guests.groupid());
    c.Send(open);
    c.Expect<MseStartGroupBuying>();
    c.Send(WelcomeReport(guests, map));
    c.Expect<MseEndGroupBuying>();
}

void BM_SessionsAtOnce(benchmark::State& state)
{
    // Both ends of each connection live in this process, so 1000 accounts need about 2000
    // descriptors.
    RaiseOpenFileLimit();
    const int accounts = static_cast<int>(state.range(0));
    ManualClock clock;
    World w(BenchCatalog(), clock);
    WorldConfig config;
    config.threads = 2;
    for (int i = 0; i < accounts; ++i) {
        // Account 0 is 100000 with "u100000" and "s100000"; the handshake below builds the same
        // strings again, so both places must agree.
        const std::string id = std::to_string(100000 + i);
        config.accounts.push_back({{static_cast<uint32_t>(100000 + i), "u" + id, "n" + id, 10, 1'000'000, 1}, "s" + id, ""});
    }
    if (w.Start(config) != 0) {
        state.SkipWithError("cannot start the world");
        return;
    }
    int64_t perfect = 0;
    for (auto _ : state) {
        // Made anew in each iteration and destroyed at its end, after the timing has resumed, so
        // closing the connections is part of the measured time.
        std::vector<std::unique_ptr<WorldClient>> clients;
        for (int i = 0; i < accounts; ++i) {
            clients.push_back(std::make_unique<WorldClient>(w.Server().Port()));
            const std::string id = std::to_string(100000 + i);
            clients.back()->Handshake("u" + id, "s" + id);
        }
        // Answers are awaited only after every client has begun its handshake, so that the logins
        // can overlap; the sessions then run one after another while all connections stay open.
        for (auto& c : clients)
            c->Expect<MseAuthState>();
        for (auto& c : clients)
            PlaySession(*c);
        state.PauseTiming();
        // Full shelves and the next group of each store for the next iteration.
        for (int i = 0; i < accounts; ++i)
            w.Game().Edit(static_cast<uint32_t>(100000 + i), [](WorldAccount& a) {
                for (WorldItem& item : a.Shown().items)
                    item.goodscount = 60;
            });
        // The interval is in seconds and the clock takes milliseconds. The clock moves first, so
        // that Tick finds the next groups due.
        clock.Advance(int64_t{kGroupIntervalSeconds} * 1000);
        w.Game().Tick();
        state.ResumeTiming();
    }
    // Read once after the last iteration, so these are totals of the run and are divided by
    // accounts times iterations below.
    for (int i = 0; i < accounts; ++i)
        perfect += w.Counts().Of(static_cast<uint32_t>(100000 + i)).perfectWelcomes;
    state.counters["accounts/s"] = benchmark::Counter(static_cast<double>(accounts) * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate);
    // 450 perfect welcomes from 100 accounts in 5 iterations give 0.9.
    state.counters["perfect"] = static_cast<double>(perfect) / static_cast<double>(accounts * state.iterations());
}

} // namespace

// Real time, because the server works on its own threads, whose work the CPU time of the benchmark
// thread would leave out.
BENCHMARK(BM_SessionsAtOnce)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
