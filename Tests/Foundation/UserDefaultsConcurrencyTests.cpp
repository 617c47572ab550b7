/*
 * Lets four writers and a flusher work on one defaults file at once, then reads the file back
 * through a second object. Each writer counts from 1 to 200 under its own key, so the last value
 * is 200 for each key in whatever order the threads run.
 */
#include "Foundation/UserDefaults.h"
#include "Tests/Support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace ferrow::platform;
using ferrow::testing::TemporaryDirectory;

// Writers, a flusher and the file's own thread at once; no coalescing, so writes overlap changes.
TEST(FileUserDefaultsConcurrency, ChangesFromManyThreadsAllReachTheFile) {
    TemporaryDirectory folder;
    auto file = folder / "defaults.json";
    constexpr int writers = 4, changes = 200;
    {
        FileUserDefaults defaults(file, std::chrono::milliseconds(0));
        std::vector<std::thread> threads;
        for (int w = 0; w < writers; ++w)
            threads.emplace_back([&, w] {
                for (std::int64_t i = 1; i <= changes; ++i)
                    defaults.setObject("writer" + std::to_string(w), i);
            });
        threads.emplace_back([&] {
            for (int i = 0; i < changes; ++i)
                defaults.flush();
        });
        for (auto& thread : threads)
            thread.join();
        defaults.flush();
        // Opened while the first object still exists, so the values must come from the flush and
        // not from its destructor.
        FileUserDefaults flushed(file);
        for (int w = 0; w < writers; ++w)
            EXPECT_EQ(flushed.object("writer" + std::to_string(w)),
                      DefaultsValue(std::int64_t{changes}))
                << "flush writes the last value";
    }
}
