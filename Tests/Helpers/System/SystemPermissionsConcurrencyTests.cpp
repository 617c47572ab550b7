// Automation requests on the global user-initiated queue: each answer reaches the main thread,
// exactly once, however many are under way.

#include "Helpers/System/SystemPermissions.h"

#include "Tests/Support/SimulatedDesktopHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

using namespace ferrow;
using namespace ferrow::testing;
namespace sim = platform::simulated;

namespace {

// Bounds the wait for the background queue, so that a lost answer fails instead of hanging.
constexpr auto patience = std::chrono::seconds(60);

} // namespace

// Sixteen requests start without a pause between them. App 0 is already allowed and the other
// fifteen meet a prompt that refuses, so an answer given to the wrong request would show.
TEST(SystemPermissionsConcurrency, EveryAutomationRequestAnswersOnceOnTheMainThread) {
    constexpr int apps = 16;
    sim::SceneBuilder scene;
    for (int i = 0; i < apps; ++i)
        scene.app(600 + i, "com.example.app" + std::to_string(i), "App");
    SimulatedDesktopHarness h(scene.build());
    h.desktop.permissions().setAutomationPromptAnswer(false);
    h.desktop.permissions().setAutomation("com.example.app0", 0);

    std::mutex mutex;
    std::condition_variable woken;
    bool wake = false;
    // The flag is set under the mutex, so a wake-up that comes before the wait begins is still
    // seen by its predicate.
    h.queue.setWakeUp([&] {
        std::lock_guard lock(mutex);
        wake = true;
        woken.notify_one();
    });

    SystemPermissions permissions(h.desktop.permissions(), h.queue);
    const auto mainThread = std::this_thread::get_id();
    std::map<std::string, int> answers; // main thread only
    bool offMain = false, firstAllowed = false, othersRefused = true;
    for (int i = 0; i < apps; ++i) {
        const std::string bundleID = "com.example.app" + std::to_string(i);
        permissions.requestAutomation(bundleID, [&, bundleID, i](bool allowed) {
            offMain |= std::this_thread::get_id() != mainThread;
            ++answers[bundleID];
            if (i == 0)
                firstAllowed = allowed;
            else
                othersRefused &= !allowed;
        });
    }
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (answers.size() < apps) {
        std::unique_lock lock(mutex);
        // False means that the deadline passed with no wake-up; the loop then ends and the size
        // check below fails.
        if (!woken.wait_until(lock, deadline, [&] { return wake; }))
            break;
        // Cleared before the queue runs, so an answer posted during the run sets it again. The
        // lock is released first because the wake-up takes the same mutex.
        wake = false;
        lock.unlock();
        runUntilIdle(h.queue);
    }
    // The wake-up refers to locals that are destroyed before h, so it is removed here. The last
    // run delivers a second answer queued by now, which the counts would show.
    h.queue.setWakeUp({});
    runUntilIdle(h.queue);

    ASSERT_EQ(answers.size(), std::size_t{apps});
    for (const auto& [bundleID, count] : answers)
        EXPECT_EQ(count, 1) << bundleID;
    EXPECT_FALSE(offMain);
    EXPECT_TRUE(firstAllowed);
    EXPECT_TRUE(othersRefused);
}
