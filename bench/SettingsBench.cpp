#include "Foundation/UserDefaults.h"
#include "Store/SettingsStore.h"
#include "Tests/Support/SettingsSamples.h"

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
