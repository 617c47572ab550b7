#include "Foundation/UserDefaults.h"
#include "PalemDesign/Settings/PalemSettingsShell.h"
#include "PalemDesign/Settings/PalemSettingsSidebarRow.h"
#include "Store/SettingsStore.h"
#include "Tests/Support/SettingsSamples.h"
#include "Views/Settings/SettingsWindow.h"
#include "Views/Settings/SettingsWindowSections.h"
#include "bench/OffscreenRouter.h"
#include "bench/PaintWatch.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace ferrow;

static void BM_SettingsDecode(benchmark::State& state) {
    const auto text = testing::largeSettings().toJSONText();
    for (auto _ : state) {
        auto settings = FerrowSettings::fromJSONText(text);
        benchmark::DoNotOptimize(settings);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SettingsDecode)->Unit(benchmark::kMicrosecond);

// What a change costs the thread that makes it; the file is written on the defaults' own thread.
static void BM_SettingsUpdate(benchmark::State& state) {
    std::string folder = (std::filesystem::temp_directory_path() / "ferrow-bench-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    {
        platform::FileUserDefaults defaults(std::filesystem::path(folder) / "defaults.json");
        SettingsStore store(defaults);
        store.update([](FerrowSettings& s) { s = testing::largeSettings(); });
        bool showTabs = false;
        for (auto _ : state) {
            showTabs = !showTabs;
            store.update([showTabs](FerrowSettings& s) { s.showTabs = showTabs; });
        }
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SettingsUpdate)->Unit(benchmark::kMicrosecond);

namespace {

// The settings window as the routing opens it, offscreen, over the large sample settings. A
// figure ends when the event loop has delivered the paint of the pane.
struct WindowFixture : bench::OffscreenRouter {
    WindowFixture() : OffscreenRouter("SettingsBench") {
        settings.update([](FerrowSettings& s) { s = testing::largeSettings(); });
    }

    palem::PalemSettingsShell& shell() { return router->settingsView()->shell(); }
};

} // namespace

// Opening the settings at General until its pane is painted. Each pass builds a new window: the
// last one is closed and dropped first, outside the timing.
static void BM_SettingsOpen(benchmark::State& state) {
    WindowFixture fixture;
    bench::PaintWatch watch;
    for (auto _ : state) {
        fixture.router->openSettings(SettingsSection::general);
        watch.waitForPaint(fixture.shell().pane());
        state.PauseTiming();
        fixture.router->settingsWindow()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SettingsOpen)->Unit(benchmark::kMillisecond);

// A click on another sidebar row until the new pane is painted, between General and Appearance.
static void BM_SettingsSectionSwitch(benchmark::State& state) {
    WindowFixture fixture;
    bench::PaintWatch watch;
    fixture.router->openSettings(SettingsSection::general);
    watch.waitForPaint(fixture.shell().pane());
    const int general = sidebarIndex(SettingsSection::general);
    const int appearance = sidebarIndex(SettingsSection::appearance);
    for (auto _ : state) {
        const int next = fixture.shell().selection() == general ? appearance : general;
        fixture.shell().row(next)->click();
        watch.waitForPaint(fixture.shell().pane());
    }
}
BENCHMARK(BM_SettingsSectionSwitch)->Unit(benchmark::kMillisecond);
