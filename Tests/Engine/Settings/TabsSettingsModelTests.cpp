// The Tabs pane's model over a real settings store, the permission service over the simulated
// desktop (its prompts held until the test answers) and a recording router: the rows it lists,
// what switching an app writes and asks, and an answer that comes after the model is gone.
#include "Engine/Settings/TabsSettingsModel.h"

#include "Engine/Tabs/TabCatalog.h"
#include "Tests/Support/HeldAutomationPermissions.h"
#include "Tests/Support/ViewModelHarness.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace ferrow {
namespace {

using Status = TabsAppRow::Status;
using testing::CountingUserDefaults;
using testing::RecordingRouter;

// Drives a TabsSettingsModel through construction, row reading and setTabs, and compares what
// reaches the settings store, the permission prompts and one shared journal. make() seeds the
// stored apps, builds the model and then clears the records, so a test sees just its own effects.
// Store changes, prompts and router calls go into the same journal, which makes their order
// testable. A prompt stays open until automation.answer(), so a test can look at the model before
// and after the reply.
const AppRef safari{"com.apple.Safari", "Safari"};
const AppRef chrome{"com.google.Chrome", "Chrome"};
const AppRef terminal{"com.apple.Terminal", "Terminal"};
// Stored or not, this app is never expected to show as on, and setTabs neither adds nor removes
// it.
const AppRef firefox{"org.mozilla.firefox", "Firefox"};
// No row and no write are expected for this one, yet a stored copy has to survive changes to its
// neighbours.
const AppRef unknown{"org.example.Unknown", "Unknown"};

TEST(TabsSettingsChoices, OfferExactlyTheStoredValuesAndBothPlacements) {
    std::vector<std::int64_t> counts;
    std::vector<std::string> titles;
    for (const auto& choice : TabsSettingsModel::perAppChoices()) {
        counts.push_back(choice.value);
        titles.push_back(choice.title);
    }
    // Whole vectors are compared, so a wrong order or a duplicate fails as well as a lost entry.
    EXPECT_EQ(counts, (std::vector<std::int64_t>(FerrowSettings::tabsPerAppChoices.begin(),
                                                 FerrowSettings::tabsPerAppChoices.end())));
    EXPECT_EQ(titles,
              (std::vector<std::string>{"3 most recent", "5 most recent", "8 most recent"}));
    const auto& placements = TabsSettingsModel::placementChoices();
    // Stops the test on a wrong size, because the indexing below would read past the end.
    ASSERT_EQ(placements.size(), 2u);
    EXPECT_EQ(placements[0], (SettingsChoice<TabPlacement>{TabPlacement::afterPrevious,
                                                           "After the previous window"}));
    EXPECT_EQ(placements[1],
              (SettingsChoice<TabPlacement>{TabPlacement::searchOnly, "Only in search"}));
}

class TabsModelTest : public ::testing::Test {
protected:
    // Seeds the store before the model exists. With no argument it empties the stored list, so a
    // test can call it again to start over. It leaves announcements alone; a test that calls it
    // twice has to zero that counter itself.
    void make(std::vector<AppRef> tabApps = {}) {
        settings.update([&](FerrowSettings& s) { s.tabApps = std::move(tabApps); });
        model = std::make_unique<TabsSettingsModel>(TabsSettingsModel::Dependencies{
            .settings = settings, .router = router, .permissions = automation.permissions});
        subscription = model->objectWillChange.sink([this] { ++announcements; });
        writes = settings.objectWillChange().sink([this] { journal.push_back("write"); });
        automation.onPrompt = [this] { journal.push_back("ask"); };
        // On a second call the sinks of the first are still attached during the update above and
        // may have logged it, so both records are emptied last.
        defaults.writes = 0;
        journal.clear();
    }
    // Reads the store and not the model, which keeps what was saved apart from what the rows show.
    // Stored order is kept, since the switch table compares it.
    std::vector<std::string> tabApps() const {
        std::vector<std::string> ids;
        for (const auto& app : settings.current().tabApps)
            ids.push_back(app.bundleID);
        return ids;
    }
    // Asks the model for its rows on each call, so the result reflects that moment. It is empty
    // for an app without a row; a caller that dereferences it directly needs an app from the
    // catalogue.
    std::optional<TabsAppRow> row(const AppRef& app) const {
        for (auto& shown : model->rows())
            if (shown.id() == app.bundleID)
                return shown;
        return std::nullopt;
    }

    // Members are destroyed in reverse order: the subscriptions go first, then the model, then the
    // store and permissions it was built from.
    testing::HeldAutomationPermissions automation;
    CountingUserDefaults defaults;
    SettingsStore settings{defaults};
    std::vector<std::string> journal;
    // Constructed with the journal, so the journal has to stay declared above it.
    RecordingRouter router{journal};
    std::unique_ptr<TabsSettingsModel> model;
    int announcements = 0;
    platform::AnyCancellable subscription;
    platform::AnyCancellable writes;
};

// What the rows show for the stored apps and the decided permissions.
struct RowsCase {
    const char* name;
    std::vector<AppRef> tabApps;
    // Decided permissions by bundle id; true allows.
    std::map<std::string, bool> decided;
    // The rows that are on and their status; every other row is off without status.
    std::map<std::string, std::optional<Status>> on;
};

// GoogleTest finds this through the argument's namespace and prints the case name in a failure
// instead of the struct's raw bytes.
void PrintTo(const RowsCase& row, std::ostream* out) {
    *out << row.name;
}

class TabsRowsTest : public TabsModelTest, public ::testing::WithParamInterface<RowsCase> {};

TEST_P(TabsRowsTest, OneRowPerCatalogueEntryInOrderWithTheStoredStateAndPermission) {
    const auto& c = GetParam();
    for (const auto& [bundleID, allowed] : c.decided)
        automation.decide(bundleID, allowed);
    make(c.tabApps);
    const auto rows = model->rows();
    const auto& entries = TabCatalog::entries();
    // The loop indexes both lists in step, so unequal sizes must end the test here.
    ASSERT_EQ(rows.size(), entries.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(entries[i].app.bundleID);
        EXPECT_EQ(rows[i].app, entries[i].app);
        EXPECT_EQ(rows[i].availability, entries[i].availability);
        const auto on = c.on.find(entries[i].app.bundleID);
        EXPECT_EQ(rows[i].isOn, on != c.on.end());
        // Off and undecided both expect an empty status. In nothingOn Safari is allowed but off,
        // so even a decided permission must not show.
        EXPECT_EQ(rows[i].status, on != c.on.end() ? on->second : std::nullopt);
    }
    EXPECT_EQ(defaults.writes, 0) << "reading the rows writes nothing";
    EXPECT_TRUE(automation.prompts.empty()) << "reading the rows asks nothing";
    EXPECT_EQ(settings.current().tabApps, c.tabApps) << "unknown and unavailable entries stay";
}

// An inner {} in the last map is an empty optional: the app is on and its permission undecided.
// The case names become test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, TabsRowsTest,
    ::testing::Values(
        RowsCase{"nothingOn", {}, {{safari.bundleID, true}}, {}},
        RowsCase{"allowedDeniedAndUndecided",
                 {safari, chrome, terminal},
                 {{safari.bundleID, true}, {chrome.bundleID, false}},
                 {{safari.bundleID, Status::allowed},
                  {chrome.bundleID, Status::notAllowed},
                  {terminal.bundleID, std::nullopt}}},
        RowsCase{"anUnavailableAppIsNeverOn", {firefox, safari}, {}, {{safari.bundleID, {}}}},
        RowsCase{"anUnknownAppMakesNoRow", {unknown, chrome}, {}, {{chrome.bundleID, {}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// One call of setTabs and everything it must leave.
struct SwitchCase {
    const char* name;
    std::vector<AppRef> stored;
    bool on;
    AppRef app;
    std::vector<std::string> tabApps;
    // Empty means that the call neither changed the store nor opened a prompt.
    std::vector<std::string> journal;
};

void PrintTo(const SwitchCase& row, std::ostream* out) {
    *out << row.name;
}

class TabsSwitchTest : public TabsModelTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(TabsSwitchTest, WritesTheTabAppsAndAsksOnlyAfterwards) {
    const auto& c = GetParam();
    make(c.stored);
    model->setTabs(c.on, c.app);
    EXPECT_EQ(tabApps(), c.tabApps);
    EXPECT_EQ(journal, c.journal);
}

// In offRemovesKeepingTheRestInOrder Safari is second of four; removing it leaves Chrome, Unknown
// and Terminal with one write and no prompt.
INSTANTIATE_TEST_SUITE_P(
    Table, TabsSwitchTest,
    ::testing::Values(
        SwitchCase{"onAppendsThenAsks",
                   {chrome},
                   true,
                   safari,
                   {chrome.bundleID, safari.bundleID},
                   {"write", "ask"}},
        SwitchCase{"onWhenOnDoesNothing", {safari}, true, safari, {safari.bundleID}, {}},
        SwitchCase{"offRemovesKeepingTheRestInOrder",
                   {chrome, safari, unknown, terminal},
                   false,
                   safari,
                   {chrome.bundleID, unknown.bundleID, terminal.bundleID},
                   {"write"}},
        SwitchCase{"offWhenOffDoesNothing", {chrome}, false, safari, {chrome.bundleID}, {}},
        SwitchCase{"anUnavailableAppIsNotWritten", {}, true, firefox, {}, {}},
        SwitchCase{
            "anUnavailableAppIsNotRemoved", {firefox}, false, firefox, {firefox.bundleID}, {}},
        SwitchCase{"anUnknownAppIsNotWritten", {}, true, unknown, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TabsModelTest, TheAnswerIsAnnouncedOnceAndADenialLeavesTheAppOn) {
    for (const bool allows : {true, false}) {
        SCOPED_TRACE(allows);
        // Back to undecided, or the second pass would start from the first pass's answer.
        automation.decide(safari.bundleID, std::nullopt);
        automation.harness.desktop.permissions().setAutomationPromptAnswer(allows);
        make();
        announcements = 0;
        model->setTabs(true, safari);
        EXPECT_EQ(announcements, 1) << "the settings change";
        EXPECT_EQ(row(safari)->status, std::nullopt) << "not decided while the prompt is up";
        automation.answer();
        EXPECT_EQ(announcements, 2) << "the answer";
        EXPECT_TRUE(row(safari)->isOn);
        EXPECT_EQ(row(safari)->status, allows ? Status::allowed : Status::notAllowed);
        EXPECT_EQ(tabApps(), std::vector<std::string>{safari.bundleID});
    }
}

TEST_F(TabsModelTest, ASecondSwitchWhileThePromptIsUpAsksNothing) {
    make();
    model->setTabs(true, safari);
    // Safari is already stored by the first call, so this one must add neither a duplicate nor a
    // second prompt.
    model->setTabs(true, safari);
    EXPECT_EQ(automation.prompts.size(), 1u);
    EXPECT_EQ(tabApps(), std::vector<std::string>{safari.bundleID});
}

TEST_F(TabsModelTest, AnAnswerAfterTheModelIsGoneTouchesNothing) {
    make();
    model->setTabs(true, safari);
    // Cancelled before the model goes, since the sink hangs on the model's own objectWillChange.
    subscription.cancel();
    model.reset();
    journal.clear();
    defaults.writes = 0;
    automation.answer();
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(defaults.writes, 0);
    // The switch was stored before the reply, so losing the model does not undo it.
    EXPECT_EQ(tabApps(), std::vector<std::string>{safari.bundleID});
}

TEST_F(TabsModelTest, OpenSettingsGoesThroughTheRouterAndAsksNothing) {
    make({chrome});
    model->openAutomationSettings();
    // A prompt or a store write would add its own entry, so this comparison rules out both.
    EXPECT_EQ(journal, std::vector<std::string>{"openAutomationSettings"});
    EXPECT_TRUE(automation.prompts.empty());
}

} // namespace
} // namespace ferrow
