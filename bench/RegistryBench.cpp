#include "bench/HeavyDesktop.h"

#include "Engine/Windows/WindowRegistry.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <random>

using namespace ferrow;

namespace {

constexpr int windowCount = 500;
constexpr int eventCount = 10000;

ProcessID pidOf(int app) {
    return 500 + app;
}
WindowNumber numberOf(int window) {
    return static_cast<WindowNumber>(1000 + window);
}

// The heavy desktop as the two readers see it: every window read by accessibility and listed by
// the window server, on 12 Spaces of 3 displays.
struct Desktop final : WindowReading, WindowListing, WindowEventSource {
    std::vector<RunningApp> apps;
    std::map<ProcessID, std::vector<ReadWindow>> read;
    WindowServerSnapshot listed;
    Handler handler;

    Desktop() {
        for (int app = 0; app < bench::appCount; ++app)
            apps.push_back({pidOf(app), bench::benchApp(app), false});
        for (int display = 0; display < bench::displayCount; ++display) {
            const auto id = "DISPLAY-" + std::to_string(display);
            listed.displayIDs.push_back(id);
            listed.displayFrames[id] = {display * 1920.0, 0, 1920, 1080};
        }
        for (int space = 0; space < bench::spaceCount; ++space)
            listed.spaces.push_back(
                {static_cast<SpaceID>(100 + space), listed.displayIDs[space % bench::displayCount],
                 space / bench::displayCount + 1, false, space < bench::displayCount});
        for (int i = 0; i < windowCount; ++i) {
            const int app = i % bench::appCount;
            const int space = i % bench::spaceCount;
            const Rect frame{(space % bench::displayCount) * 1920.0 + i % 7 * 100.0, i % 5 * 80.0,
                             900, 700};
            read[pidOf(app)].push_back(
                {numberOf(i), bench::benchTitle(i), i % 17 == 0, false, frame});
            listed.windows.push_back(
                {numberOf(i), pidOf(app), {static_cast<SpaceID>(100 + space)}, frame, true});
        }
        current = std::make_shared<const WindowServerSnapshot>(listed);
    }

    std::optional<std::vector<ReadWindow>> windows(ProcessID pid) override { return read[pid]; }
    std::vector<ReadWindow> windowsOnOtherSpaces(ProcessID) override { return {}; }
    std::optional<std::string> title(WindowNumber window) override {
        return bench::benchTitle(static_cast<int>(window));
    }
    std::optional<WindowNumber> focusedWindow(ProcessID pid) override {
        return read[pid].front().id;
    }
    void forget(WindowNumber) override {}

    // The listing as the registry takes it: handed over shared, so that an unchanged listing
    // costs no copy. The time is kept so that the registry's own share can be told apart.
    mutable std::size_t listings = 0;
    mutable std::chrono::steady_clock::duration listingTime{};
    std::shared_ptr<const WindowServerSnapshot> current;
    // As a listing that reads the server each time: a fresh snapshot per listing.
    bool copies = false;

    WindowServerSnapshot snapshot() const override { return *sharedSnapshot(); }
    std::shared_ptr<const WindowServerSnapshot> sharedSnapshot() const override {
        const auto start = std::chrono::steady_clock::now();
        auto handed = copies ? std::make_shared<const WindowServerSnapshot>(*current) : current;
        listingTime += std::chrono::steady_clock::now() - start;
        ++listings;
        return handed;
    }

    const Handler& onEvent() const override { return handler; }
    void setOnEvent(Handler h) override { handler = std::move(h); }
    void start() override {}
    void stop() override {}
    std::vector<RunningApp> runningApps() const override { return apps; }
    std::optional<ProcessID> frontmostPID() const override { return pidOf(0); }
    void watch(ProcessID) override {}
};

struct FixedDate final : DateProviding {
    mutable double seconds = 0;
    Date now() const override { return Date{seconds += 0.7}; }
};

enum Mix { everyday, uniform };

// The kinds of event in the order of WindowEvent, with their share of an everyday stream:
// retitling and focus dominate, moves arrive debounced, launches and Space changes are rare.
constexpr int everydayWeights[13] = {1, 1, 10, 2, 2, 4, 4, 16, 40, 3, 3, 8, 3};

// Known windows and apps throughout, focus events from the front app; a termination is followed
// at once by the app's relaunch, so the desktop keeps its size.
std::vector<WindowEvent> mixedEvents(Mix mix) {
    std::mt19937 random(7);
    auto pick = [&](int count) { return static_cast<int>(random() % unsigned(count)); };
    std::discrete_distribution<int> kinds(std::begin(everydayWeights), std::end(everydayWeights));
    std::vector<WindowEvent> events;
    int front = 0;
    while (events.size() < eventCount) {
        const int app = pick(bench::appCount);
        const auto windowOf = [&](int owner) {
            return numberOf(owner + bench::appCount * pick(windowCount / bench::appCount));
        };
        const auto window = windowOf(app);
        switch (mix == uniform ? pick(13) : kinds(random)) {
        case 0:
            events.push_back(AppLaunched{{pidOf(app), bench::benchApp(app), false}});
            break;
        case 1:
            events.push_back(AppTerminated{pidOf(app)});
            events.push_back(AppLaunched{{pidOf(app), bench::benchApp(app), false}});
            break;
        case 2:
            front = app;
            events.push_back(AppActivated{pidOf(app)});
            break;
        case 3:
            events.push_back(AppHidden{pidOf(app)});
            break;
        case 4:
            events.push_back(AppShown{pidOf(app)});
            break;
        case 5:
            events.push_back(WindowCreated{pidOf(app)});
            break;
        case 6:
            events.push_back(WindowClosed{window});
            break;
        case 7:
            events.push_back(WindowFocused{windowOf(front), pidOf(front)});
            break;
        case 8:
            events.push_back(TitleChanged{window});
            break;
        case 9:
            events.push_back(WindowMinimized{window});
            break;
        case 10:
            events.push_back(WindowRestored{window});
            break;
        case 11:
            events.push_back(WindowMovedOrResized{window});
            break;
        case 12:
            events.push_back(SpaceChanged{});
            break;
        }
    }
    events.resize(eventCount);
    return events;
}

} // namespace

// 10,000 mixed events through a registry that follows 60 apps with 500 windows: an everyday
// stream (0) or every kind equally often (1), from a listing that hands over the snapshot it
// holds (0) or a fresh copy each time (1). "listings" counts the fresh listings a pass takes;
// "without_listing_copies" is the rate with the fake's hand-over of them left out.
static void BM_RegistryEvents(benchmark::State& state) {
    Desktop desktop;
    desktop.copies = state.range(1) != 0;
    FixedDate dates;
    WindowRegistry registry(
        desktop, desktop, desktop, dates, [] { return 2.0; }, [](WindowRegistry::Job) {},
        [](double, WindowRegistry::Job) {});
    registry.start();
    const auto events = mixedEvents(static_cast<Mix>(state.range(0)));
    desktop.listings = 0;
    desktop.listingTime = {};
    std::chrono::steady_clock::duration passTime{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const auto& event : events)
            desktop.handler(event);
        passTime += std::chrono::steady_clock::now() - start;
        benchmark::DoNotOptimize(registry.windows().data());
    }
    const auto passes = static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * eventCount);
    state.counters["listings"] = static_cast<double>(desktop.listings) / passes;
    state.counters["without_listing_copies"] =
        passes * eventCount / std::chrono::duration<double>(passTime - desktop.listingTime).count();
    state.counters["windows"] = static_cast<double>(registry.windows().size());
}
BENCHMARK(BM_RegistryEvents)
    ->ArgsProduct({{everyday, uniform}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
