/*
 * Builds a WindowRegistry whose windows, events, dates and deferred work are in the test's hands.
 * A test fills the fakes through addApp and list, sends an event or calls the registry, then runs
 * the queued jobs; the registry's callbacks fill changes and fronts. Work handed to either runner
 * does nothing until the test runs it, so what a test sees depends on which queues it has emptied.
 */
#pragma once

#include "Engine/Windows/WindowRegistry.h"
#include "Tests/Support/FakeWindowEventSource.h"
#include "Tests/Support/FakeWindowListing.h"
#include "Tests/Support/FakeWindowReading.h"
#include "Tests/Support/TestDateProvider.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace ferrow::testing {

// A `later` runner that keeps the jobs until the test runs them, in order of asking.
struct ManualLater {
    struct Pending {
        double delay;
        WindowRegistry::Job job;
    };
    std::deque<Pending> pending;
    std::vector<double> delays; // every delay ever asked for

    WindowRegistry::Later runner() {
        // The lambda points back at this object, which must therefore stay in place and outlive
        // whoever holds the runner.
        return [this](double delay, WindowRegistry::Job job) {
            delays.push_back(delay);
            pending.push_back({delay, std::move(job)});
        };
    }
    bool runNext() {
        if (pending.empty())
            return false;
        // Moved out and popped before it runs, so a job that queues another or calls runNext
        // itself doesn't meet itself again.
        auto job = std::move(pending.front().job);
        pending.pop_front();
        job();
        return true;
    }
    // Ignores the delays and also runs jobs queued by the jobs it runs, so one that keeps asking
    // again would never let it end.
    void runAll() {
        while (runNext()) {
        }
    }
};

// A `background` runner that keeps the jobs until the test runs them, on the test thread.
struct ManualBackground {
    std::deque<WindowRegistry::Job> pending;

    WindowRegistry::Background runner() {
        return [this](WindowRegistry::Job job) { pending.push_back(std::move(job)); };
    }
    void runAll() {
        while (!pending.empty()) {
            auto job = std::move(pending.front());
            pending.pop_front();
            job();
        }
    }
};

// Two displays side by side, each with a current and another Space.
inline constexpr SpaceID spaceD1 = 11, otherSpaceD1 = 12, spaceD2 = 21, otherSpaceD2 = 22;
inline constexpr Rect onD1{10, 10, 400, 300};
inline constexpr Rect onD2{1100, 10, 400, 300};

inline WindowServerSnapshot twoDisplays(std::vector<ListedWindow> windows) {
    WindowServerSnapshot snapshot;
    snapshot.windows = std::move(windows);
    snapshot.displayIDs = {"D1", "D2"};
    // The displays meet at x = 1000: onD1 spans x 10 to 410, inside D1, and onD2 spans 1100 to
    // 1500, inside D2.
    snapshot.displayFrames = {{"D1", {0, 0, 1000, 800}}, {"D2", {1000, 0, 1000, 800}}};
    snapshot.spaces = {{spaceD1, "D1", 1, false, true},
                       {otherSpaceD1, "D1", 2, false, false},
                       {spaceD2, "D2", 1, false, true},
                       {otherSpaceD2, "D2", 2, false, false}};
    return snapshot;
}

inline ReadWindow readWindow(WindowNumber id, std::string title = {}, bool minimized = false,
                             Rect frame = onD1) {
    return {id, std::move(title), minimized, false, frame};
}

inline ListedWindow listedWindow(WindowNumber id, ProcessID pid,
                                 std::vector<SpaceID> spaces = {spaceD1}, Rect frame = onD1) {
    return {id, pid, std::move(spaces), frame, true};
}

inline RunningApp runningApp(ProcessID pid, const std::string& name, bool hidden = false) {
    return {pid, {"com.example." + name, name}, hidden};
}

// A registry over the three fakes and manual runners, recording what it reports.
struct RegistryHarness {
    struct FrontChange {
        std::optional<RunningApp> app;
        std::optional<WindowInfo> window;
    };

    FakeWindowListing listing;
    FakeWindowReading reading;
    FakeWindowEventSource events;
    TestDateProvider dates{Date{1000}};
    double briefVisit = 0;
    ManualLater later;
    ManualBackground background;
    // Declared after the fakes and runners it is built from, so it is destroyed before them.
    std::unique_ptr<WindowRegistry> registry;

    int changes = 0;
    std::vector<FrontChange> fronts;

    RegistryHarness() {
        // briefVisit is passed as a lambda, so a test can change it after the registry exists.
        registry = std::make_unique<WindowRegistry>(
            listing, reading, events, dates, [this] { return briefVisit; }, background.runner(),
            later.runner());
        registry->setOnChange([this] { ++changes; });
        registry->setOnFrontChange(
            [this](const std::optional<RunningApp>& app, const std::optional<WindowInfo>& window) {
                fronts.push_back({app, window});
            });
    }

    // A running app whose windows accessibility reads and the window server lists where given.
    void addApp(const RunningApp& app, std::vector<ReadWindow> read) {
        // Only the fakes change here; no event is sent. Adding a pid twice lists the app twice but
        // replaces its windows.
        events.apps.push_back(app);
        reading.windowsByPID[app.pid] = std::move(read);
    }
    void list(std::vector<ListedWindow> windows) {
        listing.current = twoDisplays(std::move(windows));
    }

    void send(const WindowEvent& event) { events.send(event); }

    // Clears what was recorded, not the set-up: apps, windows, queued jobs, later.delays and the
    // start and stop counts stay.
    void resetRecords() {
        changes = 0;
        fronts.clear();
        listing.snapshots = 0;
        reading.reads.clear();
        reading.forgotten.clear();
        events.watched.clear();
    }

    std::vector<WindowNumber> ids() const {
        std::vector<WindowNumber> result;
        for (const auto& window : registry->windows())
            result.push_back(window.id);
        return result;
    }
    const WindowInfo* window(WindowNumber id) const {
        for (const auto& window : registry->windows())
            if (window.id == id)
                return &window;
        return nullptr;
    }
    const RunningApp* app(ProcessID pid) const {
        for (const auto& app : registry->apps())
            if (app.pid == pid)
                return &app;
        return nullptr;
    }
};

} // namespace ferrow::testing
