/*
 * Times building the lanes of a heavy desktop at two sizes, and moving the focus among 1,000
 * windows in a recency tracker. Inputs are made before the timed loops.
 */
#include "bench/HeavyDesktop.h"

#include "Engine/Order/LaneBuilder.h"
#include "Engine/Windows/RecencyTracker.h"

#include <benchmark/benchmark.h>

using namespace ferrow;

static void BM_LaneBuild(benchmark::State& state) {
    const auto input = bench::heavyDesktop(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(LaneBuilder::build(input));
}
BENCHMARK(BM_LaneBuild)
    ->Arg(500)
    ->Arg(2000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// Every other visit is brief, so half the focuses also undo the visit before them.
static void BM_RecencyFocus(benchmark::State& state) {
    constexpr WindowNumber windows = 1000;
    RecencyTracker tracker;
    std::vector<WindowNumber> seed;
    for (WindowNumber id = 0; id < windows; ++id)
        seed.push_back(id);
    tracker.seed(seed);
    double now = 0;
    WindowNumber next = 0;
    for (auto _ : state) {
        // The time added is the stay in the window being left. The odd step of 389 alternates
        // parity: 0 is left after 5, 389 after 1, below the 2 passed to focused.
        now += next % 2 ? 1 : 5;
        next = (next + 389) % windows;
        tracker.focused(next, platform::Date{now}, 2);
        benchmark::DoNotOptimize(tracker.order().data());
    }
}
BENCHMARK(BM_RecencyFocus)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
