// The game page search for flashvars must grow linearly with the page,
// whatever the page holds. Run:
//   build/bin/bench_login --benchmark_counters_tabular=true
// Each family reports its fitted complexity (expect O(N)).

#include <benchmark/benchmark.h>

#include <string>

#include "login/SessionKeyAnswers.h"

namespace {

// An attribute that never closes: the whole page is scanned once.
std::string UnterminatedPage(size_t size)
{
    std::string page = "<html><embed flashvars=\"";
    page.resize(size, 'a');
    return page;
}

// Attribute after attribute broken by a line break, the answer at the end.
std::string BrokenAttributesPage(size_t size)
{
    std::string page;
    while (page.size() < size)
        page += "flashvars=\"uid=1&secret=x\n";
    return page + "flashvars=\"uid=2&secret=y\"";
}

// A plain page: markup without the attribute, then the answer at the end.
std::string PlainPage(size_t size)
{
    std::string page;
    while (page.size() < size)
        page += "<div class=\"flash\">flash vars = \"</div>\n";
    return page + "<embed flashvars=\"uid=2&secret=y\" />";
}

template <std::string (*MakePage)(size_t)>
void BM_ParseGamePage(benchmark::State& state)
{
    const std::string page = MakePage(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        GameKeys keys;
        benchmark::DoNotOptimize(ParseGamePage(page, keys));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
    state.SetComplexityN(state.range(0));
}

constexpr int64_t kSmall = 64 << 10;
constexpr int64_t kLarge = 16 << 20;

BENCHMARK(BM_ParseGamePage<UnterminatedPage>)->RangeMultiplier(4)->Range(kSmall, kLarge)->Complexity();
BENCHMARK(BM_ParseGamePage<BrokenAttributesPage>)->RangeMultiplier(4)->Range(kSmall, kLarge)->Complexity();
BENCHMARK(BM_ParseGamePage<PlainPage>)->RangeMultiplier(4)->Range(kSmall, kLarge)->Complexity();

} // namespace
