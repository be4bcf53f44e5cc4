// bench_account_json: the cost of one account's text in the accounts list,
// its tree made anew for each account beside one tree that every account
// is written into in turn. The accounts are alike in shape to a scanning
// account's (Chinese status and statistics, totals, no log lines or five).
// Run by hand, never by the tests.

#include "service/AccountJson.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

std::vector<AccountShown> Accounts(size_t count, size_t lines)
{
    std::vector<AccountShown> accounts(count);
    for (size_t i = 0; i < count; ++i) {
        AccountShown& a = accounts[i];
        a.uin = static_cast<uint32_t>(30000000 + i);
        a.state = i % 7 == 0 ? "paused" : "scanning";
        a.status = "正在扫描第 " + std::to_string(i % 6 + 1) + " 个商店";
        a.stats = {"金币 +" + std::to_string(i * 37 % 100000), "经验 +" + std::to_string(i * 13 % 5000),
                   "迎客 " + std::to_string(i % 300) + " 次（完美 " + std::to_string(i % 250) + "）",
                   "口碑 +" + std::to_string(i % 900)};
        a.log.last = 4000 + i;
        a.log.first = a.log.last - lines + 1;
        for (size_t l = 0; l < lines; ++l)
            a.log.lines.push_back("[12:34:56] 第 " + std::to_string(l) + " 个货架补货 24 件，花费 1200 金币");
        a.today.rounds = static_cast<int64_t>(i % 40);
        AccountTotals totals;
        totals.gold = static_cast<int64_t>(i * 37 % 100000);
        totals.exp = static_cast<int64_t>(i * 13 % 5000);
        totals.praise = static_cast<int64_t>(i % 900);
        totals.welcomesPerfect = i % 250;
        a.totals = totals;
    }
    return accounts;
}

void FreshTree(benchmark::State& state)
{
    const std::vector<AccountShown> accounts = Accounts(10000, static_cast<size_t>(state.range(0)));
    JsonWriter writer;
    size_t bytes = 0;
    for (auto _ : state)
        for (const AccountShown& a : accounts)
            bytes += writer.Text(AccountJson(a)).size();
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(accounts.size()));
}

void ReusedTree(benchmark::State& state)
{
    const std::vector<AccountShown> accounts = Accounts(10000, static_cast<size_t>(state.range(0)));
    JsonWriter writer;
    Json::Value tree;
    size_t bytes = 0;
    for (auto _ : state)
        for (const AccountShown& a : accounts) {
            FillAccountJson(a, tree);
            bytes += writer.Text(tree).size();
        }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(accounts.size()));
}

// The argument: the log lines each account brings.
BENCHMARK(FreshTree)->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(ReusedTree)->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond);

} // namespace
