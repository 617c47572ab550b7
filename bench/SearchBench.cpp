#include "bench/HeavyDesktop.h"

#include "Engine/Order/LaneBuilder.h"
#include "Engine/Search/SearchMatcher.h"

#include <benchmark/benchmark.h>

using namespace ferrow;

namespace {

// Queries of one, two and three terms; the first hits most candidates, the last few.
const char* const queries[] = {"", "re", "re draft", "re draft cafe"};

} // namespace

// Ranking the candidates of the heavy desktop and laying out the results.
static void BM_Search(benchmark::State& state) {
    const auto candidates = LaneBuilder::searchCandidates(bench::heavyDesktop(500));
    const char* query = queries[state.range(0)];
    std::size_t found = 0;
    for (auto _ : state) {
        const auto matches = SearchMatcher::matches(query, candidates);
        found = matches.size();
        benchmark::DoNotOptimize(SearchMatcher::layout(matches));
    }
    state.counters["candidates"] = static_cast<double>(candidates.size());
    state.counters["matches"] = static_cast<double>(found);
}
BENCHMARK(BM_Search)
    ->DenseRange(1, 3)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// The whole keystroke as the switcher handles it: the candidates are gathered afresh as well.
static void BM_SearchKeystroke(benchmark::State& state) {
    const auto input = bench::heavyDesktop(500);
    const char* query = queries[state.range(0)];
    for (auto _ : state) {
        const auto matches = SearchMatcher::matches(query, LaneBuilder::searchCandidates(input));
        benchmark::DoNotOptimize(SearchMatcher::layout(matches));
    }
}
BENCHMARK(BM_SearchKeystroke)
    ->DenseRange(1, 3)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
