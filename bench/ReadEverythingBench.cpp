// One full re-read of a heavy desktop through the real adapters: 60 apps with 500 windows on
// 12 Spaces of 3 displays, on the simulated desktop, which answers at once.

#include "bench/BenchWindowChain.h"
#include "bench/HeavyDesktop.h"

#include "SimulatedDesktop/SceneBuilder.h"
#include "SimulatedDesktop/SimulatedDesktop.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace ferrow;
namespace sim = platform::simulated;

namespace {

constexpr int windowCount = 500;
constexpr int spacesPerDisplay = bench::spaceCount / bench::displayCount;
constexpr ProcessID ownPID = 1;

ProcessID pidOf(int app) {
    return 500 + app;
}

// Every twelfth window on each Space, the first Space of each display current; every 17th window
// minimised.
sim::Scene heavyScene() {
    sim::SceneBuilder builder;
    for (int display = 0; display < bench::displayCount; ++display)
        builder.display("Display " + std::to_string(display), {{display * 1920.0, 0}, {1920, 1080}})
            .spaces(spacesPerDisplay);
    for (int app = 0; app < bench::appCount; ++app) {
        const auto ref = bench::benchApp(app);
        builder.app(pidOf(app), ref.bundleID, ref.name);
    }
    for (int i = 0; i < windowCount; ++i) {
        const int space = i % bench::spaceCount;
        const int display = space / spacesPerDisplay;
        builder.window({.pid = pidOf(i % bench::appCount),
                        .title = bench::benchTitle(i),
                        .frame = {{display * 1920.0 + i % 7 * 100.0, i % 5 * 80.0}, {900, 700}},
                        .isMinimized = i % 17 == 0,
                        .spaces = {static_cast<SpaceID>(space + 1)}});
    }
    return builder.frontmost(pidOf(0)).build();
}

// The application's chain on one desktop. The other-Space search runs once per app, when the
// registry starts, outside the measured passes.
struct HeavyChain {
    HeavyChain() : desktop(clock, queue, heavyScene()) {
        desktop.log().setRecording(false);
        chain.registry.start();
        bench::drain(queue);
    }

    platform::TestClock clock;
    platform::MainQueue queue{clock};
    sim::SimulatedDesktop desktop;
    bench::WindowChain chain{clock, queue, desktop.services(), ownPID};
};

} // namespace

static void BM_ReadEverything(benchmark::State& state) {
    HeavyChain heavy;
    if (heavy.chain.registry.windows().size() != windowCount)
        state.SkipWithError("the registry does not hold every window");
    // One pass counted: the questions a re-read puts to the apps.
    auto& log = heavy.desktop.log();
    log.setRecording(true);
    heavy.chain.registry.readEverything();
    const auto messages = log.count("AXUIElementCopyAttributeValue");
    log.clear();
    log.setRecording(false);
    for (auto _ : state) {
        heavy.chain.registry.readEverything();
        benchmark::DoNotOptimize(heavy.chain.registry.windows().data());
    }
    bench::drain(heavy.queue);
    state.counters["windows"] = static_cast<double>(heavy.chain.registry.windows().size());
    state.counters["messages"] = static_cast<double>(messages);
}
BENCHMARK(BM_ReadEverything)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
