// The script tab providers over the real script runner, with the fake interpreter answering
// the scripts from the simulated desktop's tabs: what a listing gives, what an activation
// changes, and what the interpreter refuses.

#include "Helpers/System/Tabs/OsascriptRunner.h"
#include "Helpers/System/Tabs/ScriptTabProvider.h"
#include "Helpers/System/Tabs/TabScripts.h"

#include "Tests/Support/SimulatedDesktopHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace ferrow {

void PrintTo(const TabInfo& tab, std::ostream* out) {
    *out << "{" << tab.key.bundleID << " " << tab.key.id << ", pid " << tab.pid << ", \""
         << tab.title << "\", " << tab.host.value_or("no host") << ", " << tab.windowOrder << "/"
         << tab.tabOrder << (tab.isActive ? ", active}" : "}");
}

namespace {

using namespace std::chrono_literals;
using Family = ScriptTabProvider::Family;
using platform::simulated::Tab;
using platform::simulated::TabWindow;
using Windows = std::vector<TabWindow>;
// Each window's tabs by their id, device or address, the current one marked by "*".
using Shown = std::vector<std::vector<std::string>>;

constexpr ProcessID appPID = 40;

Shown shown(const Windows& windows) {
    Shown out;
    for (const auto& window : windows) {
        auto& labels = out.emplace_back();
        for (std::size_t i = 0; i < window.tabs.size(); ++i) {
            const auto& tab = window.tabs[i];
            const auto& label = !tab.id.empty() ? tab.id : !tab.tty.empty() ? tab.tty : tab.url;
            labels.push_back((i == window.active ? "*" : "") + label);
        }
    }
    return out;
}

// Waits for a completion that comes on another thread.
template <typename Result>
Result awaited(const std::function<void(std::function<void(Result)>)>& start) {
    auto done = std::make_shared<std::promise<Result>>();
    auto future = done->get_future();
    start([done](Result result) { done->set_value(std::move(result)); });
    if (future.wait_for(20s) != std::future_status::ready) {
        ADD_FAILURE() << "no completion";
        std::abort(); // the completion would reach a test that is gone
    }
    return future.get();
}

class ScriptTabProviderOverSimulatedTabs : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("FERROW_FAKE_OSASCRIPT_MODE", "tabs", 1);
        ::setenv("FERROW_FAKE_OSASCRIPT_STATE", harness_.desktop.tabStateFile().c_str(), 1);
        // Another app's tabs, which no script for the apps under test may reach.
        ASSERT_FALSE(tabs().setWindows(
            appPID + 1, "org.example.Other",
            {{.tabs = {{.url = "https://other.org/", .id = "99", .tty = "/dev/ttys099"}}}}));
    }
    void TearDown() override {
        ::unsetenv("FERROW_FAKE_OSASCRIPT_MODE");
        ::unsetenv("FERROW_FAKE_OSASCRIPT_STATE");
    }

    platform::simulated::SimulatedTabs& tabs() { return harness_.desktop.tabs(); }

    static ScriptTabProvider provider(Family family) {
        return ScriptTabProvider(family, {}, runner_);
    }
    static std::vector<TabInfo> listed(Family family, const std::string& bundleID) {
        auto result = awaited<TabsResult>([&](auto completion) {
            provider(family).tabs(bundleID, appPID, std::move(completion));
        });
        if (std::holds_alternative<TabError>(result)) {
            ADD_FAILURE() << "the listing failed";
            return {};
        }
        return std::get<std::vector<TabInfo>>(result);
    }
    static TabActivationResult activated(Family family, const TabInfo& tab) {
        return awaited<TabActivationResult>(
            [&](auto completion) { provider(family).activate(tab, std::move(completion)); });
    }
    static ScriptResult ran(const std::string& script) {
        return awaited<ScriptResult>(
            [&](auto completion) { runner_->run(script, std::move(completion)); });
    }

    // Generous: the interpreter is a sanitised build, started anew for every script.
    static inline const std::shared_ptr<const ScriptRunning> runner_ =
        std::make_shared<OsascriptRunner>(15, FERROW_PROGRAM_FakeOsascript);
    ferrow::testing::SimulatedDesktopHarness harness_;
};

TabInfo tab(std::string bundleID, std::string id, std::string title,
            std::optional<std::string> host, std::int64_t window, std::int64_t tab, bool active) {
    return TabInfo{TabKey{std::move(bundleID), std::move(id)},
                   appPID,
                   std::move(title),
                   std::move(host),
                   window,
                   tab,
                   active};
}

struct ListingCase {
    const char* name;
    Family family;
    std::string bundleID;
    std::optional<Windows> windows; // none: the app has no tabs in the state
    std::vector<TabInfo> expected;
};

void PrintTo(const ListingCase& row, std::ostream* out) {
    *out << row.name;
}

class ScriptTabProviderListing : public ScriptTabProviderOverSimulatedTabs,
                                 public ::testing::WithParamInterface<ListingCase> {};

TEST_P(ScriptTabProviderListing, GivesTheAppsTabsInWindowThenTabOrder) {
    const auto& row = GetParam();
    if (row.windows) {
        ASSERT_FALSE(tabs().setWindows(appPID, row.bundleID, *row.windows));
    }
    EXPECT_EQ(listed(row.family, row.bundleID), row.expected);
}

const std::string safari = "com.apple.Safari";
const std::string brave = "com.brave.Browser";
const std::string terminal = "com.apple.Terminal";

INSTANTIATE_TEST_SUITE_P(
    Families, ScriptTabProviderListing,
    ::testing::Values(
        ListingCase{
            "Safari",
            Family::safari,
            safari,
            Windows{{.tabs = {{.url = "https://www.a.com/x", .title = "A"},
                              {.url = "https://a.com/p#top"}}},
                    {.tabs = {{.url = "https://a.com/p#top", .title = "Top"}, {}}, .active = 1}},
            {tab(safari, "https://www.a.com/x#0", "A", "a.com", 0, 0, true),
             tab(safari, "https://a.com/p#top#0", "a.com", "a.com", 0, 1, false),
             tab(safari, "https://a.com/p#top#1", "Top", "a.com", 1, 0, false),
             tab(safari, "#0", "Untitled", std::nullopt, 1, 1, true)}},
        ListingCase{"Chromium",
                    Family::chromium,
                    brave,
                    Windows{{.tabs = {{.url = "https://www.b.org/", .id = "11"},
                                      {.url = "about:blank", .title = "Blank", .id = "12"}},
                             .active = 1},
                            {.tabs = {{.url = "https://c.net", .title = "C", .id = "7\"\\x"}}}},
                    {tab(brave, "11", "b.org", "b.org", 0, 0, false),
                     tab(brave, "12", "Blank", std::nullopt, 0, 1, true),
                     tab(brave, "7\"\\x", "C", "c.net", 1, 0, true)}},
        ListingCase{"Terminal",
                    Family::terminal,
                    terminal,
                    Windows{{.tabs = {{.tty = "/dev/ttys001",
                                       .customTitle = "build",
                                       .processes = {"login", "zsh"}},
                                      {.tty = "/dev/ttys002", .processes = {"login", "vim"}}}},
                            {.tabs = {{.tty = "/dev/ttys003"}}}},
                    {tab(terminal, "/dev/ttys001", "build", std::nullopt, 0, 0, true),
                     tab(terminal, "/dev/ttys002", "vim", std::nullopt, 0, 1, false),
                     tab(terminal, "/dev/ttys003", "Terminal", std::nullopt, 1, 0, true)}},
        ListingCase{"AppWithoutWindows", Family::chromium, brave, Windows{}, {}},
        ListingCase{"AppNotInTheState", Family::safari, safari, std::nullopt, {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ActivationCase {
    const char* name;
    Family family;
    std::string bundleID;
    Windows windows;
    std::size_t activate; // the position of the tab in the listing
    Shown expected;
};

void PrintTo(const ActivationCase& row, std::ostream* out) {
    *out << row.name;
}

class ScriptTabProviderActivation : public ScriptTabProviderOverSimulatedTabs,
                                    public ::testing::WithParamInterface<ActivationCase> {};

TEST_P(ScriptTabProviderActivation, SelectsTheTabAndBringsItsWindowToTheFront) {
    const auto& row = GetParam();
    ASSERT_FALSE(tabs().setWindows(appPID, row.bundleID, row.windows));
    const auto before = listed(row.family, row.bundleID);
    ASSERT_LT(row.activate, before.size());
    const auto chosen = before[row.activate];

    EXPECT_EQ(activated(row.family, chosen), TabActivationResult(std::monostate{}));
    EXPECT_EQ(shown(tabs().windows(appPID)), row.expected);
    const auto other = tabs().app(appPID + 1);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->windows.front().tabs.size(), 1u);

    // Listed again, the front window's current tab is the one chosen. (A Safari id may now name
    // another tab: it counts the tabs on one address in window order.)
    const auto after = listed(row.family, row.bundleID);
    auto current = std::ranges::find_if(
        after, [](const TabInfo& tab) { return tab.windowOrder == 0 && tab.isActive; });
    ASSERT_NE(current, after.end());
    EXPECT_EQ(current->tabOrder, chosen.tabOrder);
    EXPECT_EQ(current->title, chosen.title);
}

INSTANTIATE_TEST_SUITE_P(
    Families, ScriptTabProviderActivation,
    ::testing::Values(
        ActivationCase{"SafariSecondTabOnOneAddress",
                       Family::safari,
                       safari,
                       {{.tabs = {{.url = "https://a.com/"}, {.url = "https://d.com/"}}},
                        {.tabs = {{.url = "https://x.com/"},
                                  {.url = "https://d.com/"},
                                  {.url = "https://y.com/"}},
                         .active = 2}},
                       3,
                       {{"https://x.com/", "*https://d.com/", "https://y.com/"},
                        {"*https://a.com/", "https://d.com/"}}},
        ActivationCase{"SafariAddressWithAFragment",
                       Family::safari,
                       safari,
                       {{.tabs = {{.url = "https://a.com/p#top"}}},
                        {.tabs = {{.url = "https://b.com/"}, {.url = "https://a.com/p#top#x"}}}},
                       2,
                       {{"https://b.com/", "*https://a.com/p#top#x"}, {"*https://a.com/p#top"}}},
        ActivationCase{
            "ChromiumIdWithQuoteAndBackslash",
            Family::chromium,
            brave,
            {{.tabs = {{.id = "1"}}}, {.tabs = {{.id = "7\"\\x"}, {.id = "8"}}, .active = 1}},
            1,
            {{"*7\"\\x", "8"}, {"*1"}}},
        ActivationCase{"ChromiumTabInTheFrontWindow",
                       Family::chromium,
                       brave,
                       {{.tabs = {{.id = "1"}, {.id = "2"}}}, {.tabs = {{.id = "3"}}}},
                       1,
                       {{"1", "*2"}, {"*3"}}},
        ActivationCase{"ChromiumBackWindowGoesFirstTheOthersKeepTheirOrder",
                       Family::chromium,
                       brave,
                       {{.tabs = {{.id = "1"}}}, {.tabs = {{.id = "2"}}}, {.tabs = {{.id = "3"}}}},
                       2,
                       {{"*3"}, {"*1"}, {"*2"}}},
        ActivationCase{"Terminal",
                       Family::terminal,
                       terminal,
                       {{.tabs = {{.tty = "/dev/ttys001"}}},
                        {.tabs = {{.tty = "/dev/ttys002"}, {.tty = "/dev/ttys003"}}}},
                       2,
                       {{"/dev/ttys002", "*/dev/ttys003"}, {"*/dev/ttys001"}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct StaleCase {
    const char* name;
    Family family;
    std::string bundleID;
    Windows windows;
    std::size_t activate;          // the position of the tab in the listing
    std::size_t window, closedTab; // the tab closed after the listing
};

void PrintTo(const StaleCase& row, std::ostream* out) {
    *out << row.name;
}

class ScriptTabProviderStaleTab : public ScriptTabProviderOverSimulatedTabs,
                                  public ::testing::WithParamInterface<StaleCase> {};

// The interpreter answers "false" and changes nothing; the provider does not count that as a
// failure.
TEST_P(ScriptTabProviderStaleTab, ActivatesNothingAndSucceeds) {
    const auto& row = GetParam();
    ASSERT_FALSE(tabs().setWindows(appPID, row.bundleID, row.windows));
    const auto listing = listed(row.family, row.bundleID);
    ASSERT_LT(row.activate, listing.size());
    ASSERT_FALSE(tabs().closeTab(appPID, row.window, row.closedTab));
    const auto state = tabs().apps();

    EXPECT_EQ(ran(TabScripts::activate(row.family, listing[row.activate])),
              ScriptResult(std::string("false\n")));
    EXPECT_EQ(activated(row.family, listing[row.activate]), TabActivationResult(std::monostate{}));
    EXPECT_EQ(tabs().apps(), state);
}

INSTANTIATE_TEST_SUITE_P(
    Families, ScriptTabProviderStaleTab,
    ::testing::Values(
        // Only one tab shows the address now, so the second such tab is not found.
        StaleCase{"SafariEarlierTabOnTheAddressClosed",
                  Family::safari,
                  safari,
                  {{.tabs = {{.url = "https://a.com/"}, {.url = "https://d.com/"}}},
                   {.tabs = {{.url = "https://d.com/"}, {.url = "https://e.com/"}}}},
                  2,
                  0,
                  1},
        StaleCase{"SafariTabClosed",
                  Family::safari,
                  safari,
                  {{.tabs = {{.url = "https://a.com/"}, {.url = "https://d.com/"}}}},
                  1,
                  0,
                  1},
        StaleCase{"ChromiumTabClosed",
                  Family::chromium,
                  brave,
                  {{.tabs = {{.id = "1"}}}, {.tabs = {{.id = "2"}, {.id = "3"}}}},
                  2,
                  1,
                  1},
        StaleCase{"TerminalTabClosed",
                  Family::terminal,
                  terminal,
                  {{.tabs = {{.tty = "/dev/ttys001"}, {.tty = "/dev/ttys002"}}}},
                  0,
                  0,
                  0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptTabProviderOverSimulatedTabs, ASwitchedTabIsAnsweredTrue) {
    ASSERT_FALSE(tabs().setWindows(appPID, terminal,
                                   {{.tabs = {{.tty = "/dev/ttys001"}, {.tty = "/dev/ttys002"}}}}));
    const auto listing = listed(Family::terminal, terminal);
    ASSERT_EQ(listing.size(), 2u);
    EXPECT_EQ(ran(TabScripts::activate(Family::terminal, listing[1])),
              ScriptResult(std::string("true\n")));
    EXPECT_EQ(tabs().frontWindow(appPID)->active, 1u);
}

// The interpreter knows the scripts only by their exact texts; anything else ends in an error,
// which the runner reports as the failed status.
TEST_F(ScriptTabProviderOverSimulatedTabs, AScriptItDoesNotKnowExactlyFails) {
    ASSERT_FALSE(tabs().setWindows(appPID, brave, {{.tabs = {{.id = "1"}}}}));
    TabInfo one;
    one.key = {brave, "1"};
    TabInfo onSafari;
    onSafari.key = {safari, "https://a.com/#1"};
    const auto list = TabScripts::list(Family::chromium, brave);
    const auto activate = TabScripts::activate(Family::chromium, one);
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    for (const auto& script : {
             std::string(),
             std::string("JSON.stringify([]);"),
             std::string("const app = Application(\"com.brave.Browser"),
             list + "\n",
             list.substr(0, list.size() - 1),
             // The same bundle identifier, written in another way than the scripts write it.
             replaced(list, "\"com.brave.Browser\"", "\"com.brave.Browse\\u0072\""),
             replaced(activate, "w.index = 1", "w.index = 2"),
             replaced(TabScripts::activate(Family::safari, onSafari), "left = 1;", "left = 01;"),
         }) {
        EXPECT_EQ(ran(script), ScriptResult(ScriptError::failed(1))) << script;
    }
    EXPECT_EQ(tabs().frontWindow(appPID)->tabs.size(), 1u);
}

} // namespace
} // namespace ferrow
