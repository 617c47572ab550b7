// The simulated tab state: its file, its steps and what the desktop does with it.

#include "SimulatedDesktop/SimulatedTabs.h"

#include "Tests/Support/SimulatedDesktopHarness.h"
#include "Tests/Support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ferrow::platform::simulated {
namespace {

Tab page(std::string url) {
    return Tab{.url = std::move(url)};
}

// The addresses of a window's tabs, with the current one marked by "*".
std::vector<std::string> shown(const TabWindow& window) {
    // With tabs a, b, c and active 1 this gives "a", "*b", "c". A window without tabs gives an
    // empty list and no mark.
    std::vector<std::string> out;
    for (std::size_t i = 0; i < window.tabs.size(); ++i)
        out.push_back((i == window.active ? "*" : "") + window.tabs[i].url);
    return out;
}

// Keeps one entry for each window, so a closed window shows up as a shorter outer list.
std::vector<std::vector<std::string>> shown(const std::vector<TabWindow>& windows) {
    std::vector<std::vector<std::string>> out;
    for (const auto& window : windows)
        out.push_back(shown(window));
    return out;
}

class SimulatedTabsTest : public ::testing::Test {
protected:
    // The order of these members matters: the path is made from the directory and the tab state
    // from the path. Destruction runs backwards, so the directory goes last.
    ferrow::testing::TemporaryDirectory directory_;
    std::filesystem::path file_ = directory_ / "tabs.json";
    SimulatedTabs tabs_{file_};
};

TEST_F(SimulatedTabsTest, EverythingSetIsReadBackByAnotherReader) {
    // The values are picked to strain the file format: a quote, a backslash, a letter outside
    // ASCII, an empty address, a current tab that is not the first, and a window with no tabs.
    const std::vector<TabWindow> safari{
        {.tabs = {{.url = "https://a.com/p#top", .title = "Quote \" and \\ and \u00e9"}, page("")},
         .active = 1},
        {}};
    const std::vector<TabWindow> terminal{
        {.tabs = {{.tty = "/dev/ttys001", .customTitle = "build", .processes = {"login", "zsh"}},
                  {.id = "7", .tty = "/dev/ttys002"}}}};
    ASSERT_FALSE(tabs_.setWindows(12, "com.apple.Safari", safari));
    ASSERT_FALSE(tabs_.setWindows(30, "com.apple.Terminal", terminal));

    // A second object on the same file, so what it returns must have been written out and not
    // merely remembered by the first.
    const SimulatedTabs other(file_);
    EXPECT_EQ(other.apps(), (std::vector<TabApp>{{12, "com.apple.Safari", safari},
                                                 {30, "com.apple.Terminal", terminal}}));
    EXPECT_EQ(other.app("com.apple.Terminal")->pid, 30);
    // The front window is the first in the list that was set.
    EXPECT_EQ(other.frontWindow(12), safari.front());
    // Lookups for an unknown process or bundle identifier give an empty result, not an error.
    EXPECT_FALSE(other.app(99));
    EXPECT_FALSE(other.app("com.google.Chrome"));
    EXPECT_TRUE(other.windows(99).empty());
    EXPECT_FALSE(other.frontWindow(99));
}

// Apps are matched by process id, not by bundle identifier. Setting process 1 again as "a2"
// therefore changes its entry, keeps it ahead of process 2 and adds no third one.
TEST_F(SimulatedTabsTest, SettingAnAppAgainReplacesItsWindowsInPlace) {
    ASSERT_FALSE(tabs_.setWindows(1, "a", {{.tabs = {page("x")}}}));
    ASSERT_FALSE(tabs_.setWindows(2, "b", {{.tabs = {page("y")}}}));
    ASSERT_FALSE(tabs_.setWindows(1, "a2", {{.tabs = {page("z")}}}));
    const auto apps = tabs_.apps();
    ASSERT_EQ(apps.size(), 2u);
    EXPECT_EQ(apps[0].bundleID, "a2");
    EXPECT_EQ(shown(apps[0].windows), (std::vector<std::vector<std::string>>{{"*z"}}));
}

struct StepCase {
    const char* name;
    // Returns an error code that is false on success, like the calls it wraps.
    std::function<std::error_code(SimulatedTabs&)> step;
    std::vector<std::vector<std::string>> expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name where it would
// otherwise dump the object's bytes.
void PrintTo(const StepCase& row, std::ostream* out) {
    *out << row.name;
}

class SimulatedTabsStep : public SimulatedTabsTest,
                          public ::testing::WithParamInterface<StepCase> {};

// Two windows: a, *b, c and a lone d.
TEST_P(SimulatedTabsStep, ChangesTheTabsAndTheCurrentOne) {
    ASSERT_FALSE(tabs_.setWindows(
        5, "com.google.Chrome",
        {{.tabs = {page("a"), page("b"), page("c")}, .active = 1}, {.tabs = {page("d")}}}));
    ASSERT_FALSE(GetParam().step(tabs_));
    // Read through a new object, so the step must have reached the file.
    EXPECT_EQ(shown(SimulatedTabs(file_).windows(5)), GetParam().expected);
}

// The current tab is an index, so closing has to adjust it. From a, *b, c, closing tab 0 moves the
// index from 1 to 0 and b stays current; closing tab 1 leaves the index at 1, which is now c. With
// c current, closing it takes the index from 2 back to 1, which is b.
INSTANTIATE_TEST_SUITE_P(
    Steps, SimulatedTabsStep,
    ::testing::Values(
        StepCase{"OpenGoesLastAndBecomesCurrent",
                 [](SimulatedTabs& t) { return t.openTab(5, 1, page("e")); },
                 {{"a", "*b", "c"}, {"d", "*e"}}},
        StepCase{"SelectMovesTheCurrentTab",
                 [](SimulatedTabs& t) { return t.selectTab(5, 0, 2); },
                 {{"a", "b", "*c"}, {"*d"}}},
        StepCase{"CloseBeforeTheCurrentKeepsIt",
                 [](SimulatedTabs& t) { return t.closeTab(5, 0, 0); },
                 {{"*b", "c"}, {"*d"}}},
        StepCase{"CloseAfterTheCurrentKeepsIt",
                 [](SimulatedTabs& t) { return t.closeTab(5, 0, 2); },
                 {{"a", "*b"}, {"*d"}}},
        StepCase{"ClosingTheCurrentMakesTheNextCurrent",
                 [](SimulatedTabs& t) { return t.closeTab(5, 0, 1); },
                 {{"a", "*c"}, {"*d"}}},
        StepCase{"ClosingTheLastCurrentMakesThePreviousCurrent",
                 [](SimulatedTabs& t) {
                     // Makes c current first, since the starting state has b. A failed selection
                     // is returned at once, so it is not hidden by the close that follows.
                     if (auto error = t.selectTab(5, 0, 2))
                         return error;
                     return t.closeTab(5, 0, 2);
                 },
                 {{"a", "*b"}, {"*d"}}},
        StepCase{"ClosingTheOnlyTabClosesTheWindow",
                 [](SimulatedTabs& t) { return t.closeTab(5, 1, 0); },
                 {{"a", "*b", "c"}}},
        StepCase{"RemovingTheAppDropsItsTabs", [](SimulatedTabs& t) { return t.removeApp(5); }, {}},
        StepCase{"RemovingAnAppWithoutTabsChangesNothing",
                 [](SimulatedTabs& t) { return t.removeApp(6); },
                 {{"a", "*b", "c"}, {"*d"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Wrong indexes are errors of the caller and throw, unlike file errors, which come back as error
// codes.
TEST_F(SimulatedTabsTest, AStepOnATabThatIsNotThereThrowsAndChangesNothing) {
    ASSERT_FALSE(tabs_.setWindows(5, "b", {{.tabs = {page("a")}}}));
    // The state has just window 0 with tab 0 in process 5, so each call names a tab, window or
    // process that does not exist. The last one sets a current index of 1 on a window with a
    // single tab.
    const std::vector<std::function<void()>> mistakes{
        [&] { (void)tabs_.selectTab(5, 0, 1); },
        [&] { (void)tabs_.selectTab(5, 1, 0); },
        [&] { (void)tabs_.closeTab(5, 0, 1); },
        [&] { (void)tabs_.openTab(5, 1, page("x")); },
        [&] { (void)tabs_.openTab(6, 0, page("x")); },
        [&] { (void)tabs_.setWindows(5, "b", {{.tabs = {page("x")}, .active = 1}}); }};
    for (std::size_t i = 0; i < mistakes.size(); ++i) {
        EXPECT_THROW(mistakes[i](), std::logic_error) << i;
        // Checked after every mistake, so a change written before the throw is noticed and tied to
        // its index.
        EXPECT_EQ(shown(tabs_.windows(5)), (std::vector<std::vector<std::string>>{{"*a"}})) << i;
    }
}

TEST_F(SimulatedTabsTest, ADamagedFileHoldsNoTabsAndIsReplacedByTheNextChange) {
    // One bad value anywhere makes the whole file count as empty; no part of it is salvaged. The
    // cases run from broken JSON through wrong types to values out of range: 4294967296 would turn
    // into 0 if cut to 32 bits, and a current index of 1 is past the end of a single tab. The last
    // text lacks its closing brace.
    for (const char* damage :
         {"", "not json", "[]", "{\"apps\": {}}", "{\"apps\": [1]}", "{\"apps\": [{}]}",
          "{\"apps\": [{\"pid\": \"1\"}]}", "{\"apps\": [{\"pid\": 4294967296}]}",
          "{\"apps\": [{\"pid\": 1, \"bundleID\": 2}]}",
          "{\"apps\": [{\"pid\": 1, \"windows\": [{\"tabs\": [{\"url\": 3}]}]}]}",
          "{\"apps\": [{\"pid\": 1, \"windows\": [{\"tabs\": [{\"processes\": [1]}]}]}]}",
          "{\"apps\": [{\"pid\": 1, \"windows\": [{\"active\": -1, \"tabs\": [{}]}]}]}",
          "{\"apps\": [{\"pid\": 1, \"windows\": [{\"active\": 1, \"tabs\": [{}]}]}]}",
          "{\"apps\": [{\"pid\": 1, \"windows\": [{\"active\": 0.5, \"tabs\": [{}]}]}]}",
          "{\"apps\": [{\"pid\": 1, \"bundleID\": \"b\", \"windows\": []}]"}) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the read below. Opening it also empties the file, which removes what the previous
        // round left.
        std::ofstream(file_) << damage;
        EXPECT_TRUE(tabs_.apps().empty()) << damage;
        EXPECT_FALSE(tabs_.frontWindow(1)) << damage;
        // A damaged file must not block writing: the change succeeds and starts from no apps, so
        // just process 2 is there afterwards.
        ASSERT_FALSE(tabs_.setWindows(2, "b", {})) << damage;
        EXPECT_EQ(tabs_.apps(), (std::vector<TabApp>{{2, "b", {}}})) << damage;
    }
}

TEST_F(SimulatedTabsTest, AFileThatCannotBeWrittenIsAnError) {
    // The "missing" directory is not created, so the file cannot be opened for writing. That gives
    // an error code and no exception, and reading the absent file gives no apps.
    SimulatedTabs nowhere(directory_ / "missing" / "tabs.json");
    EXPECT_TRUE(nowhere.setWindows(1, "b", {{.tabs = {page("a")}}}));
    EXPECT_TRUE(nowhere.apps().empty());
}

TEST(SimulatedDesktopTabs, LiveInATemporaryFileThatGoesWithTheDesktop) {
    // Declared outside the block so that the path can still be checked once the desktop is gone.
    std::filesystem::path file;
    {
        ferrow::testing::SimulatedDesktopHarness harness;
        file = harness.desktop.tabStateFile();
        ASSERT_FALSE(
            harness.desktop.tabs().setWindows(3, "com.apple.Safari", {{.tabs = {page("a")}}}));
        EXPECT_EQ(SimulatedTabs(file).app(3)->bundleID, "com.apple.Safari");
    }
    // The parent is checked, not just the file, because the temporary directory has to go as well.
    EXPECT_FALSE(std::filesystem::exists(file.parent_path()));
}

TEST(SimulatedDesktopTabs, EachDesktopHasItsOwnFile) {
    ferrow::testing::SimulatedDesktopHarness one;
    ferrow::testing::SimulatedDesktopHarness two;
    EXPECT_NE(one.desktop.tabStateFile(), two.desktop.tabStateFile());
}

TEST(SimulatedDesktopTabs, AnAppThatQuitsTakesItsTabsAlong) {
    // Both ways of ending an app must clean up. Each round needs a new desktop, as process 3 is
    // gone after the first.
    for (bool crashes : {false, true}) {
        ferrow::testing::SimulatedDesktopHarness harness;
        auto& desktop = harness.desktop;
        desktop.launch(App{.pid = 3, .bundleIdentifier = "com.apple.Safari"});
        desktop.launch(App{.pid = 4, .bundleIdentifier = "com.apple.Terminal"});
        ASSERT_FALSE(desktop.tabs().setWindows(3, "com.apple.Safari", {{.tabs = {page("a")}}}));
        ASSERT_FALSE(
            desktop.tabs().setWindows(4, "com.apple.Terminal", {{.tabs = {{.tty = "/dev/t1"}}}}));
        crashes ? desktop.forceQuit(3) : desktop.quit(3);
        EXPECT_FALSE(desktop.tabs().app(3)) << crashes;
        // The other app's tabs must survive, so the clean-up has to go by process and may not
        // clear the file.
        EXPECT_TRUE(desktop.tabs().app(4)) << crashes;
    }
}

} // namespace
} // namespace ferrow::platform::simulated
