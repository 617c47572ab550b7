// A press of a switcher's shortcut on the heavy desktop, from the trigger source's callback to
// the session armed: the takeover check, the lane input gathered from the registry, the learning
// service and the tabs, the lanes built and the session started. The registry has already read
// every window, as it has in a running application.
#include "bench/HeavyDesktop.h"

#include "Engine/Switcher/SwitcherCoordinator.h"
#include "Foundation/Calendar.h"
#include "Foundation/MainQueue.h"
#include "Helpers/InMemory/HeldModifierKeySource.h"
#include "Helpers/InMemory/InMemoryHabitStore.h"
#include "Helpers/InMemory/InMemoryNativeSwitcher.h"
#include "Helpers/InMemory/ManualTriggerSource.h"
#include "Helpers/InMemory/NoOpWindowOutliner.h"
#include "Helpers/InMemory/StaticWindowEventSource.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>

namespace {

using namespace ferrow;

// Times one call of the trigger callback against a registry, learning service, takeover controller
// and coordinator that run on in-memory sources. A single generated LaneInput feeds them: Desktop
// turns its windows into what the two window interfaces return, the Bench constructor fills the
// event source with its apps, and the tab source hands out its tabs. The coordinator is started
// last, once those sources are filled. Each iteration presses with the timer running, then checks
// and cancels the session with the timer paused, so that the next press meets the same state.
constexpr int windowCount = 500;
constexpr double displayWidth = 1920;

// What accessibility reads and the window server lists for the heavy desktop's windows.
struct Desktop final : WindowReading, WindowListing {
    // Filled in the order of the generated desktop, which matters because focusedWindow takes the
    // first entry of a process.
    std::map<ProcessID, std::vector<ReadWindow>> read;
    WindowServerSnapshot listed;

    explicit Desktop(const LaneInput& desktop) {
        listed.spaces = desktop.spaces;
        listed.displayIDs = desktop.displayIDs;
        for (std::size_t display = 0; display < desktop.displayIDs.size(); ++display)
            listed.displayFrames[desktop.displayIDs[display]] = {double(display) * displayWidth, 0,
                                                                 displayWidth, 1080};
        for (const auto& window : desktop.windows) {
            auto frame = window.frame;
            // The window server places a window on a display by its frame.
            const auto display =
                std::find(desktop.displayIDs.begin(), desktop.displayIDs.end(), window.displayID) -
                desktop.displayIDs.begin();
            // Adds the display's offset: x 100 on the second display becomes 2020. An ID not in
            // the list gives an index equal to the list's size, which puts the window to the right
            // of the last display.
            frame.x += double(display) * displayWidth;
            read[window.pid].push_back({window.id, window.title, window.isMinimized, false, frame});
            // A window without a Space is listed on Space 0, so the list of Spaces holds one entry
            // in either case.
            listed.windows.push_back(
                {window.id, window.pid, {window.spaceID.value_or(0)}, frame, true});
        }
    }

    // A process without windows gets an empty list and not nullopt, because operator[] creates the
    // missing entry.
    std::optional<std::vector<ReadWindow>> windows(ProcessID pid) override { return read[pid]; }
    std::vector<ReadWindow> windowsOnOtherSpaces(ProcessID) override { return {}; }
    std::optional<std::string> title(WindowNumber) override { return std::nullopt; }
    std::optional<WindowNumber> focusedWindow(ProcessID pid) override {
        const auto& windows = read[pid];
        return windows.empty() ? std::nullopt : std::optional(windows.front().id);
    }
    void forget(WindowNumber) override {}
    // Hands out a copy of the listing built in the constructor, so repeated snapshots are equal.
    WindowServerSnapshot snapshot() const override { return listed; }
};

struct FixedDate final : DateProviding {
    // The same instant on every call: the habits are written and later read at one date, and do
    // not age while the benchmark runs.
    Date now() const override { return Date{1'700'000'000}; }
};

class Settings final : public SettingsReading {
public:
    explicit Settings(FerrowSettings settings) : settings_(std::move(settings)) {}
    FerrowSettings current() const override { return settings_; }

private:
    FerrowSettings settings_;
};

struct Guard final : SwitcherGuarding {
    bool running = false;
    // Assigns and returns the flag in one step, so a start always succeeds.
    bool start() override { return running = true; }
    bool isRunning() const override { return running; }
    void stop() override { running = false; }
};

struct Granted final : PermissionChecking {
    Permissions current() const override { return {true, true}; }
    void requestAccessibility() override {}
    void requestScreenRecording() override {}
    AutomationAccess automationAccess(const std::string&) const override {
        return AutomationAccess::allowed;
    }
    // Completes on the caller's stack, before the request returns, so no later turn of the queue
    // is needed.
    void requestAutomation(const std::string&, std::function<void(bool)> completion) override {
        completion(true);
    }
};

// One object behind five interfaces, passed once for each of them to the coordinator. Focusing and
// acting do nothing, so a press changes nothing outside the process.
struct System final : SecureInputChecking,
                      DisplayAccessibilityReading,
                      PointerLocating,
                      WindowFocusing,
                      WindowActing {
    bool isSecureInputEnabled() const override { return false; }
    bool reduceMotion() const override { return false; }
    bool increaseContrast() const override { return false; }
    std::optional<DisplayID> pointerDisplayID() const override { return DisplayID("DISPLAY-0"); }
    void focus(WindowNumber, ProcessID, bool) override {}
    void activate(ProcessID) override {}
    void perform(WindowAction, WindowNumber, ProcessID) override {}
};

// The front app has been followed by each of the heavy desktop's suggested apps, equally often
// and often enough for all of them to be offered.
HabitData learnedHabits(const LaneInput& desktop, Date now) {
    auto data = HabitData::fresh(now);
    // The outer key is the app in front, the inner one the app that followed it. The desktop must
    // have a front app, as it is dereferenced here.
    for (const auto& suggestion : desktop.suggestions)
        data.transitions[desktop.frontApp->app.bundleID][suggestion.bundleID] = 10;
    data.appUse = desktop.appUse;
    return data;
}

FerrowSettings settingsOf(const LaneInput& desktop) {
    auto settings = desktop.settings;
    settings.hasCompletedOnboarding = true;
    // The press names its switcher by SwitcherConfig::allWindowsID(), so the list set here has to
    // contain that ID.
    settings.switchers = SwitcherConfig::defaults();
    return settings;
}

// Members are built from top to bottom and many take references to earlier ones, so their order
// must be kept. Desktop, for example, reads the LaneInput in its constructor and the coordinator
// takes nearly all the others.
struct Bench {
    LaneInput desktop = bench::heavyDesktop(windowCount);
    platform::TestClock clock;
    platform::MainQueue queue{clock};
    FixedDate dates;
    Desktop windows{desktop};
    StaticWindowEventSource events;
    // Desktop is passed twice, as reader and as listing. The first runner calls its job at once,
    // so a read is finished when the call that asked for it returns; only delayed jobs go to the
    // queue, where they wait for the clock.
    WindowRegistry registry{windows,
                            windows,
                            events,
                            dates,
                            [] { return 0.0; },
                            [](WindowRegistry::Job job) { job(); },
                            [this](double seconds, WindowRegistry::Job job) {
                                queue.postAfter(std::chrono::duration_cast<platform::Duration>(
                                                    std::chrono::duration<double>(seconds)),
                                                std::move(job));
                            }};
    Settings settings{settingsOf(desktop)};
    // The store is filled for the same date that the service reads, and the UTC calendar keeps the
    // result independent of the machine's time zone.
    LearningService learning{
        std::make_unique<InMemoryHabitStore>(learnedHabits(desktop, dates.now())), settings, dates,
        platform::Calendar("UTC")};
    InMemoryNativeSwitcher native;
    Guard guardian;
    ManualTriggerSource triggers;
    Granted permissions;
    System system;
    TakeoverController takeover{native, guardian, triggers, permissions, system, settings, queue};
    HeldModifierKeySource keys{ModifierSet::command};
    NoOpWindowOutliner outliner;
    // Calls tabSource() before the constructor's body has run, which works because its lambdas
    // only capture this and read the desktop later.
    SwitcherCoordinator coordinator{{registry, learning, takeover, triggers, keys, system, system,
                                     outliner, system, system, system, settings, tabSource(), queue,
                                     14}};

    Bench() {
        // Desktop answers by process ID, so 500, 501 and so on must be the IDs that the generated
        // windows carry; otherwise an app reads as having no windows. The last field is true for
        // apps 0, 23, 46 and so on.
        for (int app = 0; app < bench::appCount; ++app)
            events.apps.push_back({500 + app, bench::benchApp(app), app % 23 == 0});
        events.apps.insert(events.apps.end(), desktop.windowlessApps.begin(),
                           desktop.windowlessApps.end());
        events.setFrontmostPID(desktop.frontApp->pid);
        coordinator.start();
    }

    // The tab directory hands out copies of its cache.
    SwitcherCoordinator::TabSource tabSource() {
        SwitcherCoordinator::TabSource tabs;
        // Only the front app has tabs of its own; for another bundle ID the list is empty.
        tabs.tabs = [this](const std::string& bundleID) {
            return bundleID == desktop.frontApp->app.bundleID ? desktop.tabs
                                                              : std::vector<TabInfo>{};
        };
        tabs.all = [this] { return desktop.allTabs; };
        tabs.activate = [](const TabKey&) {};
        tabs.refresh = [](const std::string&, ProcessID) {};
        tabs.forget = [](const std::optional<std::string>&) {};
        return tabs;
    }
};

void BM_TriggerToArmed(benchmark::State& state) {
    Bench bench;
    // A desktop that was only partly read, or a takeover in another state, would time a shorter
    // path, so the run ends with an error.
    if (bench.registry.windows().size() != windowCount ||
        bench.takeover.state() != TakeoverController::State::answering) {
        state.SkipWithError("the desktop was not read or the takeover does not answer");
        return;
    }
    // Bound once outside the loop, so that fetching the callback is not part of the time.
    const auto& press = bench.triggers.onTrigger();
    for (auto _ : state) {
        press(SwitcherConfig::allWindowsID());
        state.PauseTiming();
        auto& session = bench.coordinator.session();
        // An armed session without items would also look fast, so both conditions are checked
        // after each press.
        if (session.state() != SwitchSession::State::armed || session.layout().items().empty()) {
            state.SkipWithError("the press did not arm a session with items");
            break;
        }
        state.counters["items"] = double(session.layout().items().size());
        state.counters["lanes"] = double(session.layout().sections.size());
        // Without this the next press would meet a session that is still armed.
        session.cancel();
        // Lets the cancelled show timer and release poll fall due and be dropped.
        bench.clock.advance(std::chrono::seconds(1));
        bench.queue.runPending();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TriggerToArmed)->Unit(benchmark::kMillisecond);

} // namespace
