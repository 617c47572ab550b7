/*
 * Drives TabDirectory on one thread through fake settings, fake tab providers and a hand-run main
 * queue. The usual path is refresh, then an answer given to the provider, then a drained queue,
 * after which the tests read the cached tabs, the order, the reported changes and the log. They
 * cover which apps are enabled, how overlapping refreshes are merged, how tabs are ranked by
 * activation and what forgetting an app drops. The last test builds its own objects, because it
 * has to destroy the queue while jobs are still open.
 */
#include "Engine/Tabs/TabCatalog.h"
#include "Engine/Tabs/TabDirectory.h"
#include "Foundation/Log.h"
#include "Foundation/MainQueue.h"
#include "Tests/Support/FakeSettings.h"
#include "Tests/Support/FakeTabProvider.h"
#include "Tests/Support/QueueDriver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ferrow {
namespace {
using testing::FakeSettings;

using ::testing::ElementsAre;
using testing::FakeTabProvider;
using ::testing::IsEmpty;
using Listing = FakeTabProvider::Listing;

const std::string safari = "com.apple.Safari";
const std::string chrome = "com.google.Chrome";
// Neither provider of the fixture serves this one. It is the app that may be chosen in the
// settings and still never gets loaded.
const std::string firefox = "org.mozilla.firefox";

TabInfo tab(const std::string& bundleID, const std::string& id, std::int64_t window = 0,
            bool active = false) {
    return {{bundleID, id}, 100, "Title " + id, id + ".example", window, 0, active};
}

std::vector<std::string> ids(const std::vector<TabInfo>& tabs) {
    std::vector<std::string> result;
    for (const auto& t : tabs)
        result.push_back(t.key.id);
    return result;
}

// At most the tab named active is flagged as selected. All tabs go into window 0, so a test that
// needs a second window adds that tab itself.
std::vector<TabInfo> listing(const std::string& bundleID, const std::vector<std::string>& names,
                             const std::string& active = {}) {
    std::vector<TabInfo> result;
    for (const auto& name : names)
        result.push_back(tab(bundleID, name, 0, name == active));
    return result;
}

TabsResult failure() {
    return TabError{ScriptError::failed(1)};
}

class TabDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink is shared by the whole process and captures this, so TearDown has to replace it
        // before the fixture goes away.
        platform::Log::setSink([this](const platform::LogEntry& entry) { logs.push_back(entry); });
        settings.change([](FerrowSettings& s) {
            s.showTabs = true;
            s.tabApps = {{safari, "Safari"}, {chrome, "Chrome"}, {firefox, "Firefox"}};
        });
        directory = std::make_unique<TabDirectory>(
            std::vector<std::shared_ptr<const TabProviding>>{safariTabs, chromiumTabs}, settings,
            queue);
        // Set once the directory exists, so it counts from the start of each test body. In these
        // tests a stored listing adds one, while a failed or discarded one adds nothing.
        directory->setOnChange([this] { ++changes; });
    }
    void TearDown() override { platform::Log::setSink({}); }

    // Every ID other than Safari's ends up at the Chromium provider, so the helper fits only the
    // apps that these two providers serve.
    FakeTabProvider& providerOf(const std::string& bundleID) {
        return bundleID == safari ? *safariTabs : *chromiumTabs;
    }
    // Answers the app's pending listing and lets the result reach the directory.
    void answer(const std::string& bundleID, TabsResult result) {
        // A fatal assertion leaves only this helper. With no listing pending the failure is
        // recorded, but the calling test goes on.
        ASSERT_TRUE(providerOf(bundleID).answerListing(std::move(result), bundleID));
        testing::runUntilIdle(queue);
    }
    // Finishes a whole load before returning. It expects no other listing of the same app to be in
    // flight, since the refresh would then only be remembered and the answer would go to the older
    // load.
    void load(const std::string& bundleID, ProcessID pid, std::vector<TabInfo> tabs) {
        directory->refresh(bundleID, pid);
        answer(bundleID, std::move(tabs));
    }
    void setTabApps(std::vector<AppRef> apps) {
        settings.change([&](FerrowSettings& s) { s.tabApps = std::move(apps); });
    }

    platform::TestClock clock;
    platform::MainQueue queue{clock};
    FakeSettings settings;
    std::shared_ptr<FakeTabProvider> safariTabs =
        std::make_shared<FakeTabProvider>(std::vector<std::string>{safari});
    std::shared_ptr<FakeTabProvider> chromiumTabs =
        std::make_shared<FakeTabProvider>(TabCatalog::chromiumBundleIDs());
    std::unique_ptr<TabDirectory> directory;
    std::vector<platform::LogEntry> logs;
    int changes = 0;
};

// MARK: - Enabled apps

struct EnabledRow {
    const char* name;
    bool showTabs;
    std::vector<std::string> tabApps;
    std::vector<std::string> enabled;
};

// The result follows the order of tabApps and not that of the providers: chrome, firefox, safari
// gives chrome, safari, with the unserved firefox left out.
TEST_F(TabDirectoryTest, EnabledAppsFollowSettingsOrderAndKeepOnlyServedOnes) {
    const std::vector<EnabledRow> rows{
        {"settings order", true, {chrome, firefox, safari}, {chrome, safari}},
        {"unserved only", true, {firefox, "com.apple.finder"}, {}},
        {"none chosen", true, {}, {}},
        {"tabs off", false, {safari, chrome}, {}},
    };
    for (const auto& row : rows) {
        // The same directory is used for every row, so the enabled apps must be worked out from
        // the settings in force at the time of the call.
        settings.change([&](FerrowSettings& s) {
            s.showTabs = row.showTabs;
            s.tabApps.clear();
            for (const auto& id : row.tabApps)
                s.tabApps.push_back({id, id});
        });
        EXPECT_EQ(directory->enabledBundleIDs(), row.enabled) << row.name;
    }
}

TEST_F(TabDirectoryTest, SettingsHideAndShowCachedTabsAndGateRefresh) {
    load(safari, 10, listing(safari, {"a", "b"}));
    load(chrome, 20, listing(chrome, {"c"}));
    EXPECT_THAT(ids(directory->allTabs()), ElementsAre("a", "b", "c"));

    // Switching tabs off hides the cache without emptying it; a and b come back further down with
    // no new listing.
    settings.change([](FerrowSettings& s) { s.showTabs = false; });
    EXPECT_THAT(directory->tabs(safari), IsEmpty());
    EXPECT_THAT(directory->allTabs(), IsEmpty());
    directory->refresh(safari, 10);
    // The single listing is the one made by load() above. The refresh with tabs off asks the
    // provider for nothing.
    EXPECT_EQ(safariTabs->listings().size(), 1u);

    // Tabs on again, Chrome dropped from the chosen apps and Safari moved behind it.
    settings.change([](FerrowSettings& s) {
        s.showTabs = true;
        s.tabApps = {{chrome, "Chrome"}, {safari, "Safari"}};
    });
    EXPECT_THAT(ids(directory->allTabs()), ElementsAre("c", "a", "b"));
    setTabApps({{safari, "Safari"}});
    EXPECT_THAT(directory->tabs(chrome), IsEmpty());
    EXPECT_THAT(ids(directory->allTabs()), ElementsAre("a", "b"));
    directory->refresh(chrome, 20);
    EXPECT_EQ(chromiumTabs->listings().size(), 1u);

    setTabApps({{safari, "Safari"}, {chrome, "Chrome"}});
    // Read before the next refresh, so c can only come from the cache kept while Chrome was not
    // chosen.
    EXPECT_THAT(ids(directory->tabs(chrome)), ElementsAre("c"));
    directory->refresh(chrome, 20);
    EXPECT_EQ(chromiumTabs->listings().size(), 2u);
}

// Firefox is among the chosen apps from SetUp, so the missing provider is what stops this load,
// not the settings.
TEST_F(TabDirectoryTest, UnservedAppIsNeverLoaded) {
    directory->refresh(firefox, 30);
    EXPECT_THAT(safariTabs->listings(), IsEmpty());
    EXPECT_THAT(chromiumTabs->listings(), IsEmpty());
}

// MARK: - Loads

class TabDirectoryCoalescing : public TabDirectoryTest,
                               public ::testing::WithParamInterface<bool> {};

// One load per app runs at a time. The refresh for 10 starts at once, 11 and 12 arrive while it
// runs, and only the last of them is kept, so three refreshes make two listings.
TEST_P(TabDirectoryCoalescing, RefreshesDuringALoadGiveOneMoreLoadForTheLatestPid) {
    const bool firstSucceeds = GetParam();
    directory->refresh(safari, 10);
    directory->refresh(safari, 11);
    directory->refresh(safari, 12);
    // Another app loads on its own meanwhile.
    directory->refresh(chrome, 40);
    EXPECT_THAT(safariTabs->listings(), ElementsAre(Listing{safari, 10}));
    EXPECT_THAT(chromiumTabs->listings(), ElementsAre(Listing{chrome, 40}));

    // The end of the first load starts the waiting one, and a failure must do so as well, or the
    // refresh for 12 would be lost.
    answer(safari, firstSucceeds ? TabsResult(listing(safari, {"a"})) : failure());
    EXPECT_THAT(safariTabs->listings(), ElementsAre(Listing{safari, 10}, Listing{safari, 12}));

    // No refresh came in during the second load, so its end starts nothing more.
    answer(safari, listing(safari, {"b"}));
    EXPECT_EQ(safariTabs->listings().size(), 2u);
    EXPECT_EQ(safariTabs->pendingListingCount(), 0u);
    EXPECT_THAT(ids(directory->tabs(safari)), ElementsAre("b"));
    // Each stored listing reports one change: two when both succeed, one when the first fails.
    EXPECT_EQ(changes, firstSucceeds ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(FirstLoad, TabDirectoryCoalescing, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Succeeds" : "Fails"; });

TEST_F(TabDirectoryTest, FailedListingKeepsTheCachedTabs) {
    load(safari, 10, listing(safari, {"a", "b"}, "b"));
    directory->refresh(safari, 10);
    answer(safari, TabError{std::string("the output did not decode")});
    // b leads because the first listing flagged it as selected. The failed listing leaves that
    // rank alone as well as the tabs.
    EXPECT_THAT(ids(directory->tabs(safari)), ElementsAre("b", "a"));
    EXPECT_EQ(changes, 1);
    // A failed listing stays out of the log, unlike a failed activation.
    EXPECT_THAT(logs, IsEmpty());

    // Only a successful listing replaces them, an empty one too.
    load(safari, 10, {});
    EXPECT_THAT(directory->tabs(safari), IsEmpty());
    EXPECT_EQ(changes, 2);
}

TEST_F(TabDirectoryTest, LoadEndingAfterTheDirectoryIsGoneDoesNothing) {
    directory->refresh(safari, 10);
    // The load is still open here. Its answer must be accepted by the provider and then come to
    // nothing, without reaching the destroyed directory.
    directory.reset();
    EXPECT_TRUE(safariTabs->answerListing(listing(safari, {"a"})));
    EXPECT_TRUE(testing::runUntilIdle(queue));
    EXPECT_EQ(changes, 0);
}

// MARK: - Activation order

TEST_F(TabDirectoryTest, TabsGoByActivationRankThenListingOrder) {
    // Only the first window's selected tab counts as seen active.
    auto tabs = listing(safari, {"a", "b", "c", "d"}, "b");
    // e is selected too, but in window 1, so it earns no rank and stays behind the others in
    // listing order.
    tabs.push_back(tab(safari, "e", 1, true));
    load(safari, 10, tabs);
    EXPECT_THAT(ids(directory->tabs(safari)), ElementsAre("b", "a", "c", "d", "e"));

    // Each activation puts its tab at the front of the ranks. After d and then a, the ranked tabs
    // are a, d, b, and the unranked c and e follow as listed.
    directory->activate({safari, "d"});
    directory->activate({safari, "a"});
    EXPECT_THAT(ids(directory->tabs(safari)), ElementsAre("a", "d", "b", "c", "e"));
    directory->activate({safari, "d"});
    EXPECT_THAT(ids(directory->tabs(safari)), ElementsAre("d", "a", "b", "c", "e"));

    // A listing without d drops its rank: when d comes back it is unranked.
    load(safari, 10, listing(safari, {"a", "b", "c"}));
    load(safari, 10, listing(safari, {"d", "c", "b", "a"}));
    // The ranks left are a and then b, so these two lead although they are listed last. The
    // unranked d and c follow in listing order.
    EXPECT_THAT(ids(directory->tabs(safari)), ElementsAre("a", "b", "d", "c"));
}

TEST_F(TabDirectoryTest, ActivateSwitchesToTheCachedTab) {
    load(safari, 10, listing(safari, {"a", "b"}));
    // The enabled apps are not consulted.
    settings.change([](FerrowSettings& s) { s.showTabs = false; });
    directory->activate({safari, "b"});
    ASSERT_EQ(safariTabs->activations().size(), 1u);
    // The provider receives the full cached tab, although the caller passed only its key.
    EXPECT_EQ(safariTabs->activations()[0], tab(safari, "b"));
    EXPECT_TRUE(safariTabs->answerActivation(std::monostate{}));
    testing::runUntilIdle(queue);
    EXPECT_THAT(logs, IsEmpty());
}

TEST_F(TabDirectoryTest, ActivateIgnoresTabsThatAreNotCached) {
    load(safari, 10, listing(safari, {"a"}));
    directory->activate({safari, "zz"});
    // Tab a is cached, but under Safari. The key includes the bundle ID, so the same id under
    // Chrome finds nothing.
    directory->activate({chrome, "a"});
    testing::runUntilIdle(queue);
    EXPECT_THAT(safariTabs->activations(), IsEmpty());
    EXPECT_THAT(chromiumTabs->activations(), IsEmpty());
    EXPECT_THAT(logs, IsEmpty());
}

// The rank is given when the activation is asked for, before the provider answers, and a failure
// does not take it back.
TEST_F(TabDirectoryTest, FailedActivationIsLoggedAndKeepsTheOrder) {
    load(safari, 10, listing(safari, {"a", "b"}));
    directory->activate({safari, "b"});
    EXPECT_TRUE(safariTabs->answerActivation(TabError{ScriptError::failed(1)}));
    testing::runUntilIdle(queue);
    EXPECT_THAT(logs, ElementsAre(platform::LogEntry{platform::LogLevel::error, "com.ferrow.app",
                                                     "Tabs", "A tab could not be activated"}));
    EXPECT_THAT(ids(directory->tabs(safari)), ElementsAre("b", "a"));
}

// MARK: - Forgetting

TEST_F(TabDirectoryTest, ForgetOneAppDropsItsTabsAndRanksOnly) {
    load(safari, 10, listing(safari, {"a", "b"}, "b"));
    load(chrome, 20, listing(chrome, {"c"}));
    directory->forget(safari);
    EXPECT_THAT(directory->tabs(safari), IsEmpty());
    EXPECT_THAT(ids(directory->tabs(chrome)), ElementsAre("c"));

    // Listed afresh, with no selected tab reported, nothing is ranked any more.
    load(safari, 11, listing(safari, {"a", "b"}));
    // b was ahead until the app was forgotten. Plain listing order shows that its rank did not
    // outlive its tabs.
    EXPECT_THAT(ids(directory->tabs(safari)), ElementsAre("a", "b"));
}

TEST_F(TabDirectoryTest, ForgetWithoutAppDropsAppsNoLongerEnabled) {
    load(safari, 10, listing(safari, {"a"}));
    load(chrome, 20, listing(chrome, {"c", "d"}, "d"));
    setTabApps({{safari, "Safari"}});
    // Without an app, forget() goes by the settings in force at this moment, so Chrome has to
    // leave the chosen apps before the call.
    directory->forget(std::nullopt);
    EXPECT_THAT(ids(directory->tabs(safari)), ElementsAre("a"));

    setTabApps({{safari, "Safari"}, {chrome, "Chrome"}});
    // Chrome is enabled again and still shows nothing, which tells dropped tabs apart from hidden
    // ones.
    EXPECT_THAT(directory->tabs(chrome), IsEmpty());
    // Its rank went too.
    load(chrome, 20, listing(chrome, {"c", "d"}));
    EXPECT_THAT(ids(directory->tabs(chrome)), ElementsAre("c", "d"));
}

// Forgetting an app also voids the load it has in flight; otherwise the late answer would bring
// the forgotten tabs back.
TEST_F(TabDirectoryTest, LoadRunningWhenItsAppIsForgottenStoresNothing) {
    load(safari, 10, listing(safari, {"a"}));
    directory->refresh(safari, 10);
    directory->forget(safari);
    answer(safari, listing(safari, {"a", "b"}));
    EXPECT_THAT(directory->tabs(safari), IsEmpty());
    // The one change belongs to the first load. Neither the forgetting nor the discarded answer
    // reports anything.
    EXPECT_EQ(changes, 1);

    // Forgetting another app leaves this app's load alone.
    directory->refresh(safari, 11);
    directory->forget(chrome);
    answer(safari, listing(safari, {"c"}));
    EXPECT_THAT(ids(directory->tabs(safari)), ElementsAre("c"));
}

TEST_F(TabDirectoryTest, RefreshAfterForgetLoadsAgainOnceTheStaleLoadEnds) {
    directory->refresh(safari, 10);
    directory->forget(safari);
    // This refresh belongs to the time after the forgetting, so it must survive the stale load:
    // the answer for 10 is thrown away and a listing for 20 follows.
    directory->refresh(safari, 20);
    answer(safari, listing(safari, {"old"}));
    EXPECT_THAT(safariTabs->listings(), ElementsAre(Listing{safari, 10}, Listing{safari, 20}));
    EXPECT_THAT(directory->tabs(safari), IsEmpty());
    answer(safari, listing(safari, {"new"}));
    EXPECT_THAT(ids(directory->tabs(safari)), ElementsAre("new"));
}

TEST_F(TabDirectoryTest, LoadOfAnAppDisabledMeanwhileStoresNothing) {
    directory->refresh(chrome, 20);
    setTabApps({{safari, "Safari"}});
    directory->forget(std::nullopt);
    // Chrome is enabled again before the answer arrives, so checking the settings at that point
    // would not be enough. The load stays void because of the forget() in between.
    setTabApps({{safari, "Safari"}, {chrome, "Chrome"}});
    answer(chrome, listing(chrome, {"c"}));
    EXPECT_THAT(directory->tabs(chrome), IsEmpty());
    EXPECT_EQ(changes, 0);
}

} // namespace
} // namespace ferrow

namespace ferrow {
namespace {

// At shut-down a tab script may still run when the directory and the main queue are gone.
TEST(TabDirectoryLifetime, JobsThatEndAfterTheDirectoryAndItsQueueHandNothingBack) {
    // The fixture is not used here, because its queue is a member that lives until the test has
    // ended.
    platform::TestClock clock;
    auto queue = std::make_unique<platform::MainQueue>(clock);
    FakeSettings settings;
    settings.change([](FerrowSettings& s) {
        s.showTabs = true;
        s.tabApps = {{safari, "Safari"}};
    });
    auto provider = std::make_shared<FakeTabProvider>(std::vector<std::string>{safari});
    auto directory = std::make_unique<TabDirectory>(
        std::vector<std::shared_ptr<const TabProviding>>{provider}, settings, *queue);
    directory->refresh(safari, 7);
    ASSERT_TRUE(provider->answerListing(std::vector<TabInfo>{tab(safari, "a"), tab(safari, "b")}));
    testing::runUntilIdle(*queue);
    // Needs b in the cache from the load above, as an unknown tab would be ignored. With the
    // refresh below, one activation and one listing are now in flight.
    directory->activate({safari, "b"});
    directory->refresh(safari, 7);

    directory.reset();
    queue.reset();
    // A post to the queue that is gone would be a use of freed memory.
    EXPECT_TRUE(provider->answerListing(std::vector<TabInfo>{}));
    EXPECT_TRUE(provider->answerActivation(TabError{ScriptError::notText()}));
}

} // namespace
} // namespace ferrow
