/*
 * Times TabDirectory listing the tabs of one app. A provider with a fixed list and settings naming
 * a single tab app stand in for a real browser. The directory is first refreshed and each tab
 * activated, with the queue drained after both steps, so the timed loop does nothing but ask for
 * the ordered list.
 */
#include "Engine/Tabs/TabDirectory.h"
#include "Foundation/Clock.h"
#include "Foundation/MainQueue.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

using namespace ferrow;

namespace {

const std::string browser = "com.apple.Safari";

// Answers at once, on the calling thread: the benchmark measures the directory alone.
class InstantTabProvider final : public TabProviding {
public:
    explicit InstantTabProvider(std::vector<TabInfo> tabs) : tabs_(std::move(tabs)) {}
    const std::vector<std::string>& bundleIDs() const override { return ids_; }
    void tabs(const std::string&, ProcessID,
              std::function<void(TabsResult)> completion) const override {
        // Runs before tabs() returns and passes a copy, so the list stays whole for later
        // requests.
        completion(tabs_);
    }
    void activate(const TabInfo&,
                  std::function<void(TabActivationResult)> completion) const override {
        completion(std::monostate{});
    }

private:
    std::vector<std::string> ids_{browser};
    std::vector<TabInfo> tabs_;
};

class Settings final : public SettingsReading {
public:
    // Built anew on each call, with the same browser identifier that the provider and the refresh
    // use.
    FerrowSettings current() const override {
        FerrowSettings settings;
        settings.tabApps = {{browser, "Safari"}};
        return settings;
    }
};

// 500 tabs over 25 windows, with addresses and titles of everyday length.
std::vector<TabInfo> browserTabs(int count) {
    std::vector<TabInfo> tabs;
    for (int i = 0; i < count; ++i) {
        const int window = i / 20;
        const int position = i % 20;
        const auto id = std::to_string(window) + "-" + std::to_string(position) +
                        "-https://docs.example.org/reference/page" + std::to_string(i);
        tabs.push_back({{browser, id},
                        4242,
                        "Reference page " + std::to_string(i) + " \u2014 Example Docs",
                        "docs.example.org",
                        window,
                        position,
                        position == 0});
    }
    return tabs;
}

} // namespace

// The tabs of one app, ordered by activation rank; every tab has been activated once.
static void BM_TabsOfApp(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const auto tabs = browserTabs(count);
    platform::ContinuousClock clock;
    platform::MainQueue queue(clock);
    Settings settings;
    TabDirectory directory({std::make_shared<InstantTabProvider>(tabs)}, settings, queue);
    directory.refresh(browser, 4242);
    // Handling queued work may queue more, so this repeats until a pass runs nothing.
    while (queue.runPending() > 0) {
    }
    // Activated in an order unlike the listing's, so that the sort has work to do.
    for (int i = 0; i < count; ++i)
        directory.activate(tabs[static_cast<std::size_t>((i * 7919) % count)].key);
    while (queue.runPending() > 0) {
    }
    std::size_t listed = 0;
    for (auto _ : state) {
        const auto ordered = directory.tabs(browser);
        listed = ordered.size();
        benchmark::DoNotOptimize(ordered.data());
    }
    // The counter shows how many tabs the last pass listed, so an empty listing would be noticed
    // beside its time.
    state.counters["tabs"] = static_cast<double>(listed);
}
BENCHMARK(BM_TabsOfApp)
    ->Arg(500)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
