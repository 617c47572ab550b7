// One full re-read of a heavy desktop through the real adapters: 60 apps with 500 windows on
// 12 Spaces of 3 displays, on the simulated desktop, which answers at once.

#include "bench/HeavyDesktop.h"

#include "Engine/Windows/WindowRegistry.h"
#include "Helpers/System/AXElementStore.h"
#include "Helpers/System/AccessibilityWindowReading.h"
#include "Helpers/System/PrivateAPI.h"
#include "Helpers/System/UnresponsiveApps.h"
#include "Helpers/System/WindowServerListing.h"
#include "Helpers/System/WorkspaceWindowEventSource.h"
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

void drain(platform::MainQueue& queue) {
    while (queue.runPending() > 0) {
    }
}

// The application's chain on one desktop. The other-Space search runs once per app, when the
// registry starts, outside the measured passes.
struct Chain {
    Chain() : desktop(clock, queue, heavyScene()) {
        desktop.log().setRecording(false);
        registry.start();
        drain(queue);
    }

    platform::TestClock clock;
    platform::MainQueue queue{clock};
    sim::SimulatedDesktop desktop;
    platform::DesktopServices services = desktop.services();
    PrivateAPI privateAPI{services.symbols, true};
    std::shared_ptr<AXElementStore> store = std::make_shared<AXElementStore>();
    std::shared_ptr<UnresponsiveApps> unresponsive =
        std::make_shared<UnresponsiveApps>([this] { return clock.now(); });
    AccessibilityWindowReading reading{
        services.accessibility, services.windowServer, privateAPI, store, unresponsive, ownPID};
    WindowServerListing listing{services.screens, services.windowServer, privateAPI};
    WorkspaceWindowEventSource events{services.accessibility, services.workspace, queue, privateAPI,
                                      store};
    SystemDateProvider dates;
    WindowRegistry registry{listing,
                            reading,
                            events,
                            dates,
                            [] { return 0.0; },
                            [](WindowRegistry::Job job) { job(); },
                            WindowRegistry::defaultRunners(queue).later};
};

} // namespace

static void BM_ReadEverything(benchmark::State& state) {
    Chain chain;
    if (chain.registry.windows().size() != windowCount)
        state.SkipWithError("the registry does not hold every window");
    // One pass counted: the questions a re-read puts to the apps.
    auto& log = chain.desktop.log();
    log.setRecording(true);
    chain.registry.readEverything();
    const auto messages = log.count("AXUIElementCopyAttributeValue");
    log.clear();
    log.setRecording(false);
    for (auto _ : state) {
        chain.registry.readEverything();
        benchmark::DoNotOptimize(chain.registry.windows().data());
    }
    drain(chain.queue);
    state.counters["windows"] = static_cast<double>(chain.registry.windows().size());
    state.counters["messages"] = static_cast<double>(messages);
}
BENCHMARK(BM_ReadEverything)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
