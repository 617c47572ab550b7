// From nothing to a core that has read the desktop: the composition root built and started over
// the simulated desktop, with in-memory defaults, until the registry holds every window.

#include "CompositionRoot.h"

#include "Bundles/FileSystemBundles.h"
#include "Engine/Switcher/SwitcherCoordinator.h"
#include "Engine/Windows/WindowRegistry.h"
#include "Foundation/UserDefaults.h"
#include "Process/SystemProcesses.h"
#include "SimulatedDesktop/SceneBuilder.h"
#include "SimulatedDesktop/SimulatedDesktop.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

using namespace ferrow;
namespace sim = platform::simulated;

namespace {

constexpr int appCount = 20;
// Also the count that ends the wait in BM_LaunchToReady, so the scene must hold exactly this many
// windows or more.
constexpr int windowCount = 60;

sim::Scene everydayScene() {
    sim::SceneBuilder builder;
    builder.display("Main", {{0, 0}, {2560, 1440}}).spaces(3);
    for (int app = 0; app < appCount; ++app)
        builder.app(500 + app, "com.example.app" + std::to_string(app),
                    "App " + std::to_string(app));
    // Each app gets three windows, one on each Space: app 0 owns windows 0, 20 and 40, on Spaces
    // 1, 3 and 2. Since 9 and 7 share no factor, no two of the 60 windows have the same origin.
    for (int i = 0; i < windowCount; ++i)
        builder.window({.pid = 500 + i % appCount,
                        .title = "Window " + std::to_string(i),
                        .frame = {{i % 9 * 100.0, i % 7 * 80.0}, {900, 700}},
                        .spaces = {static_cast<SpaceID>(i % 3 + 1)}});
    return builder.frontmost(500).build();
}

// mkdtemp replaces the X's in place, hence the writable string. The path is empty if the folder
// can't be created.
std::filesystem::path temporaryFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "ferrow-launch-XXXXXX").string();
    return ::mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
}

// Building the scene and stopping the coordinator happen with the timer paused. Clock, queue,
// desktop and defaults are new in each iteration, while the data folder is shared by all of them.
void BM_LaunchToReady(benchmark::State& state) {
    const auto folder = temporaryFolder();
    platform::bundles::FileSystemBundles bundles;
    platform::process::SystemProcesses processes;
    for (auto _ : state) {
        state.PauseTiming();
        // Declared before the root, these locals are destroyed after it, so what the root was
        // given outlives it.
        platform::TestClock clock;
        platform::MainQueue queue{clock};
        sim::SimulatedDesktop desktop(clock, queue, everydayScene());
        desktop.log().setRecording(false);
        platform::InMemoryUserDefaults defaults;
        state.ResumeTiming();

        CompositionRoot root(CompositionRoot::Environment{.desktop = desktop.services(),
                                                          .bundles = bundles,
                                                          .processes = processes,
                                                          .defaults = defaults,
                                                          .mainQueue = queue,
                                                          .dataDirectory = folder,
                                                          .ownPID = 1});
        // The first read runs on a background queue and hands its result to the main queue.
        while (root.registry().windows().size() < windowCount) {
            // This thread has to run the main queue itself. When nothing is pending it yields,
            // giving the background read a chance to finish. There is no timeout: the loop ends
            // only once the registry holds all 60 windows.
            if (queue.runPending() == 0)
                std::this_thread::yield();
        }

        state.PauseTiming();
        root.coordinator().stop();
        // Repeats until a pass runs nothing, because a job may queue another; leftovers thus run
        // while the root and the desktop still exist.
        while (queue.runPending() > 0) {
        }
        state.ResumeTiming();
    }
    std::filesystem::remove_all(folder);
    state.SetLabel("at most 150 ms");
}
BENCHMARK(BM_LaunchToReady)->Unit(benchmark::kMillisecond);

} // namespace
