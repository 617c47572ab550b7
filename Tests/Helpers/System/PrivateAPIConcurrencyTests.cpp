/*
 * Checks that PrivateAPI resolves each function name once, even when eight threads ask for it
 * first at the same moment, and that a missing function is remembered just like a found one.
 */
#include "Helpers/System/PrivateAPI.h"
#include "Tests/Helpers/System/FakePlatform.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

using namespace ferrow;
using ferrow::testing::FakeSymbols;
namespace pf = ferrow::platform::privatefunctions;

TEST(PrivateAPIConcurrency, FirstUseFromSeveralThreadsLooksUpEachNameOnce) {
    constexpr int threads = 8;
    // Each round uses a new api with nothing resolved, as a race is possible only on first use.
    for (int round = 0; round < 20; ++round) {
        FakeSymbols symbols({
            {"CGSMainConnectionID", pf::CGSMainConnectionID([] { return 7; })},
            {"CGSIsSymbolicHotKeyEnabled",
             pf::CGSIsSymbolicHotKeyEnabled([](std::int32_t) { return true; })},
        });
        PrivateAPI api(symbols, true);
        std::latch start(threads);
        std::atomic<int> wrong = 0;
        std::vector<std::jthread> workers;
        for (int index = 0; index < threads; ++index)
            workers.emplace_back([&, index] {
                // Holds every worker until all eight have arrived, so that their first calls
                // overlap.
                start.arrive_and_wait();
                // Half start with the missing function, half with the found ones.
                if (index % 2 && api.windowID())
                    ++wrong;
                auto& connection = api.mainConnectionID();
                if (!connection || (*connection)() != 7)
                    ++wrong;
                auto& isEnabled = api.isSymbolicHotKeyEnabled();
                if (!isEnabled || !(*isEnabled)(1))
                    ++wrong;
                if (api.windowID())
                    ++wrong;
            });
        // Destroying the jthreads joins them, so the counts below are final.
        workers.clear();
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(symbols.lookups("CGSMainConnectionID"), 1);
        EXPECT_EQ(symbols.lookups("CGSIsSymbolicHotKeyEnabled"), 1);
        // Twelve calls ask for this missing function, two from each odd thread and one from each
        // even one.
        EXPECT_EQ(symbols.lookups("_AXUIElementGetWindow"), 1);
    }
}
