/*
 * Runs the element store and the record of unresponsive apps from several threads at once. Workers
 * wait on a latch so that their calls overlap, and the results are read only after the workers
 * have been joined. The store must announce a window number once however many threads store it,
 * and a rest noted by one thread must hold for the others.
 */
#include "Helpers/System/AXElementStore.h"
#include "Helpers/System/UnresponsiveApps.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

using namespace ferrow;
using platform::ax::AXUIElement;

// A background search and the main thread may store the same window at the same time.
TEST(AXElementStoreConcurrency, ANumberStoredFromSeveralThreadsIsToldOnce) {
    constexpr int threads = 8;
    constexpr WindowNumber numbers = 2000;
    AXElementStore store;
    std::mutex mutex;
    std::map<WindowNumber, int> told;
    store.setOnNewWindow([&](WindowNumber window, ProcessID, const AXUIElement&) {
        std::lock_guard lock(mutex);
        ++told[window];
    });
    std::latch start(threads + 1);
    std::vector<std::jthread> workers;
    for (int index = 0; index < threads; ++index)
        workers.emplace_back([&, index] {
            start.arrive_and_wait();
            for (WindowNumber window = 0; window < numbers; ++window) {
                // Each worker stores the same numbers with an element and owner of its own, so all
                // but the first store of a number are replacements and must stay silent.
                store.store(AXUIElement(index, window), window, index);
                store.element(window);
                if (window % 100 == 0) {
                    store.windows(index);
                    store.window(AXUIElement(index, window));
                }
            }
        });
    start.arrive_and_wait();
    // The handler may be replaced while others store.
    store.setOnNewWindow([&](WindowNumber window, ProcessID, const AXUIElement&) {
        std::lock_guard lock(mutex);
        ++told[window];
    });
    // Destroying a jthread joins it, so told can be read below without the mutex.
    workers.clear();
    ASSERT_EQ(told.size(), numbers);
    for (const auto& [window, count] : told)
        EXPECT_EQ(count, 1) << window;
}

TEST(UnresponsiveAppsConcurrency, RestsAreSharedBetweenThreads) {
    std::atomic<std::int64_t> now = 0;
    UnresponsiveApps apps([&] { return platform::Instant{platform::Duration(now.load())}; });
    std::latch start(4);
    std::vector<std::jthread> workers;
    for (ProcessID pid = 0; pid < 4; ++pid)
        workers.emplace_back([&, pid] {
            start.arrive_and_wait();
            for (int round = 0; round < 500; ++round) {
                apps.didNotAnswer(pid);
                apps.mayRead((pid + 1) % 4);
            }
        });
    workers.clear();
    // now stays at 0, so no rest can run out before this check.
    for (ProcessID pid = 0; pid < 4; ++pid)
        EXPECT_FALSE(apps.mayRead(pid));
}
