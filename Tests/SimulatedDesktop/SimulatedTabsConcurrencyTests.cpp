// Changes to the simulated tab state from several writers at once, each with its own handle on
// the file, as the desktop and a tab script interpreter have.

#include "SimulatedDesktop/SimulatedTabs.h"

#include "Tests/Support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace ferrow::platform::simulated {
namespace {

TEST(SimulatedTabsConcurrency, ChangesMadeAtOnceAreAllKept) {
    ferrow::testing::TemporaryDirectory directory;
    const auto file = directory / "tabs.json";
    constexpr int writers = 4;
    constexpr int tabsEach = 40;
    for (int pid = 0; pid < writers; ++pid)
        ASSERT_FALSE(SimulatedTabs(file).setWindows(pid, "b", {TabWindow{}}));

    std::vector<std::thread> threads;
    for (int pid = 0; pid < writers; ++pid)
        threads.emplace_back([&file, pid] {
            SimulatedTabs tabs(file);
            for (int i = 0; i < tabsEach; ++i)
                EXPECT_FALSE(tabs.openTab(pid, 0, Tab{.url = std::to_string(i)}));
        });
    for (auto& thread : threads)
        thread.join();

    const SimulatedTabs tabs(file);
    for (int pid = 0; pid < writers; ++pid) {
        const auto window = tabs.frontWindow(pid);
        ASSERT_TRUE(window) << pid;
        EXPECT_EQ(window->tabs.size(), std::size_t{tabsEach}) << pid;
    }
}

} // namespace
} // namespace ferrow::platform::simulated
