// The search for windows on other Spaces runs on real threads and hands its result back through
// the main queue while the main thread keeps handling events.

#include "Foundation/MainQueue.h"
#include "Tests/Support/FakeWindowRegistryHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

using namespace ferrow;
using namespace ferrow::testing;

namespace {

// Runs each job on a thread of its own once the gate is open.
class ThreadedBackground {
public:
    explicit ThreadedBackground(bool open) : open_(open) {}
    // The gate must open before the join, or threads held in waitForGate() would never end.
    // Joining is required too, since destroying a std::thread that is still joinable terminates
    // the program.
    ~ThreadedBackground() {
        openGate();
        join();
    }

    // The returned function captures this, so a test declares this object before the registry that
    // uses it. Threads are started by whoever calls the runner, here the main thread.
    WindowRegistry::Background runner() {
        return [this](WindowRegistry::Job job) {
            threads_.emplace_back([this, job = std::move(job)] {
                waitForGate();
                job();
            });
        };
    }
    void openGate() {
        {
            // The flag changes under the mutex, so a thread that has just found it false cannot
            // miss the notification before it starts to wait.
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }
    // The joinable() check lets this run twice, as it does when a test joins and the destructor
    // follows.
    void join() {
        for (auto& thread : threads_)
            if (thread.joinable())
                thread.join();
    }
    // Counts the jobs handed over, including those still waiting at the gate or already finished.
    std::size_t started() const { return threads_.size(); }

private:
    void waitForGate() {
        std::unique_lock lock(mutex_);
        opened_.wait(lock, [this] { return open_; });
    }

    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_;
    std::vector<std::thread> threads_; // touched by the main thread only
};

constexpr int appCount = 40;

// Window numbers follow from the pid, so no two apps share one: pid 3 has 300 on the current Space
// and 301 elsewhere.
WindowNumber shown(ProcessID pid) {
    return static_cast<WindowNumber>(pid * 100);
}
WindowNumber elsewhere(ProcessID pid) {
    return static_cast<WindowNumber>(pid * 100 + 1);
}

// Every app reads one window on the current Space and has another on a Space not shown.
struct Desktop {
    FakeWindowListing listing;
    FakeWindowReading reading;
    FakeWindowEventSource events;
    TestDateProvider dates{Date{0}};
    platform::ContinuousClock clock;
    platform::MainQueue queue{clock};

    Desktop() {
        std::vector<ListedWindow> listed;
        for (ProcessID pid = 1; pid <= appCount; ++pid) {
            events.apps.push_back(runningApp(pid, "app" + std::to_string(pid)));
            reading.windowsByPID[pid] = std::vector{readWindow(shown(pid))};
            // This title marks the windows that only a search can bring in, and foundElsewhere()
            // counts by it.
            reading.setOtherSpaceWindows(pid, {readWindow(elsewhere(pid), "elsewhere")});
            // Only shown windows get a new title to read, so the title events leave the marker on
            // the others alone.
            reading.titles[shown(pid)] = "retitled";
            listed.push_back(listedWindow(shown(pid), pid));
            // Listed on a Space that is not shown and absent from the plain read above, which is
            // what gives the registry a reason to search.
            listed.push_back(listedWindow(elsewhere(pid), pid, {otherSpaceD1}));
        }
        listing.current = twoDisplays(listed);
        events.frontmost = 1;
    }

    // Only the background runner varies between tests. Delayed work goes through the default
    // runner on this desktop's queue.
    std::unique_ptr<WindowRegistry> makeRegistry(WindowRegistry::Background background) {
        return std::make_unique<WindowRegistry>(
            listing, reading, events, dates, [] { return 1.0; }, std::move(background),
            WindowRegistry::defaultRunners(queue).later);
    }
};

std::size_t foundElsewhere(const WindowRegistry& registry) {
    std::size_t count = 0;
    for (const auto& window : registry.windows())
        count += window.title == "elsewhere";
    return count;
}

// The main thread's part: events, and the main queue that brings the search results in.
void handleEventsUntilEverySearchLanded(Desktop& desktop, const WindowRegistry& registry) {
    // A search that never lands fails the test after a minute instead of looping forever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int step = 0; foundElsewhere(registry) < appCount; ++step) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        // Steps walk through the apps and the event kinds together: step 0 activates pid 1, step 1
        // retitles window 200, step 8 activates pid 9.
        const ProcessID pid = step % appCount + 1;
        const std::vector<WindowEvent> events{AppActivated{pid},
                                              TitleChanged{shown(pid)},
                                              WindowFocused{shown(pid), pid},
                                              WindowCreated{pid},
                                              WindowMinimized{shown(pid)},
                                              WindowRestored{shown(pid)},
                                              WindowMovedOrResized{shown(pid)},
                                              SpaceChanged{}};
        desktop.events.send(events[static_cast<std::size_t>(step) % events.size()]);
        // Search results enter the registry only when the queue runs, so the loop condition
        // depends on this call.
        desktop.queue.runPending();
    }
}

// Two windows for each of 40 apps make 80 distinct numbers. The searches must still be 40, one per
// app, however often the events made an app be read again.
void expectEveryWindowOnce(const Desktop& desktop, const WindowRegistry& registry) {
    std::set<WindowNumber> ids;
    for (const auto& window : registry.windows())
        EXPECT_TRUE(ids.insert(window.id).second) << window.id;
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(2 * appCount));
    EXPECT_EQ(desktop.reading.otherSpaceSearches().size(), static_cast<std::size_t>(appCount));
}

} // namespace

TEST(WindowRegistryConcurrency, SearchesOnOtherThreadsLandWhileEventsKeepComing) {
    Desktop desktop;
    ThreadedBackground background(true);
    auto registry = desktop.makeRegistry(background.runner());
    registry->start();
    // start() has asked for one search per app by the time it returns.
    ASSERT_EQ(background.started(), static_cast<std::size_t>(appCount));

    handleEventsUntilEverySearchLanded(desktop, *registry);
    background.join();
    // After the join no search thread is left to post, so this drain takes in whatever remains.
    desktop.queue.runPending();
    expectEveryWindowOnce(desktop, *registry);
}

TEST(WindowRegistryConcurrency, TheDefaultRunnersSearchOnTheUtilityQueue) {
    Desktop desktop;
    // These threads cannot be joined from here, so waiting for all 40 results in the loop is what
    // tells the test that the searches are through.
    auto registry = desktop.makeRegistry(WindowRegistry::defaultRunners(desktop.queue).background);
    registry->start();

    handleEventsUntilEverySearchLanded(desktop, *registry);
    expectEveryWindowOnce(desktop, *registry);
}

TEST(WindowRegistryConcurrency, SearchesThatOutliveTheRegistryDoNothing) {
    Desktop desktop;
    {
        // Gone before the searches start.
        ThreadedBackground background(false);
        auto registry = desktop.makeRegistry(background.runner());
        registry->start();
        // The gate is still shut, so every job starts its work after the registry has gone. It
        // must then neither search nor post a result.
        registry.reset();
        background.openGate();
        background.join();
        EXPECT_TRUE(desktop.reading.otherSpaceSearches().empty());
        EXPECT_TRUE(desktop.queue.isEmpty());
    }
    {
        // Gone after the searches handed their results back, before the main queue ran them.
        ThreadedBackground background(true);
        auto registry = desktop.makeRegistry(background.runner());
        registry->start();
        // Joining first makes sure that all 40 results are queued before the registry is
        // destroyed.
        background.join();
        EXPECT_FALSE(desktop.queue.isEmpty());
        registry.reset();
        // The 40 queued results still run and are counted; each has to notice that its registry no
        // longer exists.
        EXPECT_EQ(desktop.queue.runPending(), static_cast<std::size_t>(appCount));
    }
}
