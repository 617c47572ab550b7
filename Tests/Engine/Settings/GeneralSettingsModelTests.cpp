// The General pane's model over a real settings store on counted in-memory defaults.
#include "Engine/Settings/GeneralSettingsModel.h"

#include "Tests/Support/FakeLoginItem.h"
#include "Tests/Support/SettingsSamples.h"
#include "Tests/Support/ViewModelHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <regex>

namespace ferrow {
namespace {

using palem::PalemShortcut;
using testing::CountingUserDefaults;
using Modifiers = PalemShortcut::Modifiers;

constexpr std::uint16_t tab = 48, backtick = 50, letterQ = 12;
// The Alt key of the texts is the command modifier in these values. Option is a separate modifier,
// which the "otherModifier" row below depends on.
const Shortcut altTab{tab, ModifierSet::command};
const Shortcut altShiftTab{tab, {ModifierSet::command, ModifierSet::shift}};
const Shortcut ctrlQ{letterQ, ModifierSet::control};
const platform::UUID added = testing::sampleUUID(1);
const platform::UUID other = testing::sampleUUID(2);
// Never put into a list in these tests, so operations on it must find no switcher.
const platform::UUID unknown = testing::sampleUUID(99);
const platform::UUID& allWindows = SwitcherConfig::allWindowsID();
const platform::UUID& currentApp = SwitcherConfig::currentAppID();

// A model over real settings with a fake login item. Tests change the list through the store or
// the model and then read it back from the store.
class GeneralModelTest : public ::testing::Test {
protected:
    GeneralModelTest() {
        // The member initialisers have run by now, so the model exists and the counter is at zero.
        subscription = model->objectWillChange.sink([this] { ++announcements; });
    }
    // Replaces the whole list behind the model's back, then zeroes both counters so that only the
    // operation under test is counted.
    void store(std::vector<SwitcherConfig> switchers) {
        settings.update([&](FerrowSettings& s) { s.switchers = std::move(switchers); });
        announcements = defaults.writes = 0;
    }
    // Asks the store and not the model, so a change the model kept to itself would show up as a
    // difference.
    std::vector<SwitcherConfig> switchers() const { return settings.current().switchers; }

    // The defaults, the store, the login item and the recordings come before the model because it
    // is built from references to them and a callback into them.
    CountingUserDefaults defaults;
    SettingsStore settings{defaults};
    testing::FakeLoginItem loginItem;
    std::vector<bool> recordings;
    std::unique_ptr<GeneralSettingsModel> model =
        std::make_unique<GeneralSettingsModel>(GeneralSettingsModel::Dependencies{
            .settings = settings, .loginItem = loginItem, .setRecordingShortcut = [this](bool on) {
                recordings.push_back(on);
            }});
    int announcements = 0;
    platform::AnyCancellable subscription;
};

// The built-ins, an added current-Space switcher without a shortcut and one on Ctrl+Q.
std::vector<SwitcherConfig> withAdded() {
    // The positions are relied on by the rows below: 0 is all windows, 1 the current app, 2 the
    // added switcher and 3 the one on Ctrl+Q.
    auto list = SwitcherConfig::defaults();
    list.push_back({added, SwitcherScope::currentSpace, std::nullopt});
    list.push_back({other, SwitcherScope::currentApp, ctrlQ});
    return list;
}

// One switcher operation on withAdded() and the list it leaves; none: unchanged, nothing written.
struct SwitcherRow {
    const char* name;
    std::function<void(GeneralSettingsModel&)> operation;
    // Applies the same change to a plain list. Left empty, it means the operation must be refused
    // or have no effect.
    std::function<void(std::vector<SwitcherConfig>&)> expected;
};

void PrintTo(const SwitcherRow& row, std::ostream* out) {
    *out << row.name;
}

class SwitcherOperation : public GeneralModelTest,
                          public ::testing::WithParamInterface<SwitcherRow> {};

// Compares the whole list, so a change to a neighbouring switcher fails as well. A successful
// operation is one write and one announcement, and one without effect is neither.
TEST_P(SwitcherOperation, ChangesOnlyWhatItShould) {
    const auto& row = GetParam();
    store(withAdded());
    auto expected = withAdded();
    if (row.expected)
        row.expected(expected);

    row.operation(*model);

    EXPECT_EQ(switchers(), expected);
    const int writes = row.expected ? 1 : 0;
    EXPECT_EQ(defaults.writes, writes);
    EXPECT_EQ(announcements, writes);
}

using M = GeneralSettingsModel;
using List = std::vector<SwitcherConfig>;

// Three rules meet here. Built-in switchers cannot be removed, though their shortcut can be
// cleared. A shortcut another switcher already holds is refused: Alt+Tab belongs to all windows,
// so the added switcher does not get it. Alt+Shift+Tab is a different shortcut to this check and
// is stored, even though usedBy reports it as taken.
INSTANTIATE_TEST_SUITE_P(
    Switchers, SwitcherOperation,
    ::testing::Values(
        SwitcherRow{"removeAdded", [](M& m) { m.removeSwitcher(added); },
                    [](List& l) { l.erase(l.begin() + 2); }},
        SwitcherRow{"removeAllWindows", [](M& m) { m.removeSwitcher(allWindows); }, {}},
        SwitcherRow{"removeCurrentApp", [](M& m) { m.removeSwitcher(currentApp); }, {}},
        SwitcherRow{"removeUnknown", [](M& m) { m.removeSwitcher(unknown); }, {}},
        SwitcherRow{"exactDuplicateRefused", [](M& m) { m.setShortcut(altTab, added); }, {}},
        SwitcherRow{"shiftFormStored", [](M& m) { m.setShortcut(altShiftTab, added); },
                    [](List& l) { l[2].shortcut = altShiftTab; }},
        SwitcherRow{"ownShortcutAgain", [](M& m) { m.setShortcut(ctrlQ, other); }, {}},
        SwitcherRow{"clearBuiltIn", [](M& m) { m.setShortcut(std::nullopt, allWindows); },
                    [](List& l) { l[0].shortcut.reset(); }},
        SwitcherRow{"shortcutOfUnknown", [](M& m) { m.setShortcut(altShiftTab, unknown); }, {}},
        SwitcherRow{"scope", [](M& m) { m.setScope(SwitcherScope::currentApp, added); },
                    [](List& l) { l[2].scope = SwitcherScope::currentApp; }},
        SwitcherRow{
            "scopeOfUnknown", [](M& m) { m.setScope(SwitcherScope::allWindows, unknown); }, {}},
        SwitcherRow{"scopeBindingOfUnknown",
                    [](M& m) { m.scopeBinding(unknown).set(SwitcherScope::allWindows); },
                    {}},
        SwitcherRow{"shortcutBinding",
                    [](M& m) {
                        // The binding takes the recorder's shortcut type, and the store must end
                        // up with its own type holding the same key and modifier.
                        m.shortcutBinding(added).set(PalemShortcut{backtick, Modifiers::control});
                    },
                    [](List& l) {
                        l[2].shortcut = Shortcut{backtick, ModifierSet::control};
                    }},
        SwitcherRow{"shortcutBindingClears",
                    [](M& m) { m.shortcutBinding(other).set(std::nullopt); },
                    [](List& l) { l[3].shortcut.reset(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GeneralModelTest, AddAppendsAnUnboundCurrentSpaceSwitcherWithAFreshId) {
    // Adding twice shows that each call makes its own switcher. With one call, an id that is the
    // same every time would go unnoticed.
    model->addSwitcher();
    model->addSwitcher();
    const auto list = switchers();
    ASSERT_EQ(list.size(), 4u);
    // The new ones go behind the built-ins, which stay as they were.
    EXPECT_EQ(List(list.begin(), list.begin() + 2), SwitcherConfig::defaults());
    for (const auto& switcher : {list[2], list[3]}) {
        EXPECT_EQ(switcher.scope, SwitcherScope::currentSpace);
        // Unbound from the start, so a new switcher cannot clash with a shortcut in use.
        EXPECT_FALSE(switcher.shortcut);
        EXPECT_FALSE(GeneralSettingsModel::isBuiltIn(switcher.id));
    }
    EXPECT_NE(list[2].id, list[3].id);
    EXPECT_EQ(defaults.writes, 2);
}

// Who answers usedBy over withAdded(), built-ins on Alt+Tab and Alt+`.
struct UsedByRow {
    const char* name;
    Shortcut asked;
    // The switcher the question is asked for. Its own shortcut does not count as taken.
    platform::UUID excluding;
    // The title of the switcher that holds the shortcut, or none when it is free.
    std::optional<std::string> owner;
};

void PrintTo(const UsedByRow& row, std::ostream* out) {
    *out << row.name;
}

class UsedBy : public GeneralModelTest, public ::testing::WithParamInterface<UsedByRow> {};

TEST_P(UsedBy, NamesTheOtherSwitcherShiftIgnored) {
    const auto& row = GetParam();
    store(withAdded());
    // The modifiers cross from one type to the other by raw value, so this relies on both types
    // using the same bits.
    EXPECT_EQ(
        model->usedBy({row.asked.keyCode, Modifiers(row.asked.modifiers.rawValue)}, row.excluding),
        row.owner);
}

// Shift is dropped before comparing, and all else must match exactly. Alt+Shift+Tab becomes
// Alt+Tab and finds "Switch windows", and Ctrl+Shift+Q becomes Ctrl+Q and finds the added
// switcher, titled by its scope. Alt+Ctrl+Tab keeps its extra modifier and finds nobody. Ctrl+`
// shares only the key with the built-in on Alt+`, so it is free.
INSTANTIATE_TEST_SUITE_P(
    Shortcuts, UsedBy,
    ::testing::Values(
        UsedByRow{"sameShortcut", altTab, added, "Switch windows"},
        UsedByRow{"shiftFormOfATakenOne", altShiftTab, added, "Switch windows"},
        UsedByRow{"ownShortcut", altTab, allWindows, std::nullopt},
        UsedByRow{"addedSwitcherTitledByScope", ctrlQ, added, "Windows of this app"},
        UsedByRow{"shiftAddedToCtrlQ",
                  Shortcut{letterQ, {ModifierSet::control, ModifierSet::shift}}, added,
                  "Windows of this app"},
        UsedByRow{"otherModifier", Shortcut{tab, ModifierSet::option}, added, std::nullopt},
        UsedByRow{"moreModifiers", Shortcut{tab, {ModifierSet::command, ModifierSet::control}},
                  added, std::nullopt},
        UsedByRow{"otherKey", Shortcut{backtick, ModifierSet::control}, added, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GeneralModelTest, UsedByAlsoCoversAShiftFormStoredForAnother) {
    // The reverse of the rows above: here the stored shortcut has Shift and the one asked about
    // has not. All windows holds Alt+Tab itself but is excluded, so the answer can only come from
    // the other switcher.
    store({SwitcherConfig::allWindows(), {currentApp, SwitcherScope::currentApp, altShiftTab}});
    EXPECT_EQ(model->usedBy({tab, Modifiers::command}, allWindows), "Windows of this app");
}

TEST_F(GeneralModelTest, RowsOnDefaultsAreTheTwoBuiltInsWithTheirDefaults) {
    const PalemShortcut palemAltTab{tab, Modifiers::command};
    const PalemShortcut palemAltBacktick{backtick, Modifiers::command};
    // The last two values of a row are the current shortcut and the default one. They are equal
    // here because nothing has been changed yet.
    const std::vector<GeneralSettingsModel::SwitcherRow> expected{
        {allWindows, "settings.general.switcher.allWindows", "Switch windows",
         "Every window, in your order", true, SwitcherScope::allWindows, palemAltTab, palemAltTab},
        {currentApp, "settings.general.switcher.currentApp", "Windows of this app",
         "Only the app you are in", true, SwitcherScope::currentApp, palemAltBacktick,
         palemAltBacktick},
    };
    EXPECT_EQ(model->switcherRows(), expected);
}

TEST_F(GeneralModelTest, AnAddedRowIsKeyedByItsUpperCaseIdAndHasNoDefault) {
    model->addSwitcher();
    const auto rows = model->switcherRows();
    ASSERT_EQ(rows.size(), 3u);
    const auto& row = rows[2];
    // The pattern is that of a random UUID, version 4, in capitals: the third group starts with 4
    // and the fourth with 8, 9, A or B. The id differs on every run, so the exact stem is compared
    // with the row's own id below.
    EXPECT_TRUE(std::regex_match(row.stem, std::regex("settings\\.general\\.switcher\\."
                                                      "[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-"
                                                      "[89AB][0-9A-F]{3}-[0-9A-F]{12}")))
        << row.stem;
    EXPECT_EQ(row.stem, "settings.general.switcher." + row.id.uuidString());
    EXPECT_EQ(row.title, "Windows of this Space");
    EXPECT_EQ(row.subtitle, "Only the Space you are on");
    EXPECT_FALSE(row.isBuiltIn);
    EXPECT_FALSE(row.shortcut);
    // Only built-ins have a default to go back to.
    EXPECT_FALSE(row.defaultShortcut);
    model->setScope(SwitcherScope::currentApp, row.id);
    // The title is worked out from the scope, so changing the scope renames the row.
    EXPECT_EQ(model->switcherRows()[2].title, "Windows of this app");
}

TEST_F(GeneralModelTest, BindingsReadTheStoreAndAGoneSwitcherReadsEmpty) {
    store(withAdded());
    EXPECT_EQ(model->shortcutBinding(other).get(), (PalemShortcut{letterQ, Modifiers::control}));
    EXPECT_EQ(model->shortcutBinding(added).get(), std::nullopt);
    EXPECT_EQ(model->scopeBinding(other).get(), SwitcherScope::currentApp);
    // A control may still ask about a switcher that has just been removed. It then gets no
    // shortcut and the current Space. The removed one was on the current app, so the scope cannot
    // be a leftover.
    model->removeSwitcher(other);
    EXPECT_EQ(model->shortcutBinding(other).get(), std::nullopt);
    EXPECT_EQ(model->scopeBinding(other).get(), SwitcherScope::currentSpace);
}

TEST_F(GeneralModelTest, ShowDelayNoteFollowsTheStoredDelay) {
    const auto immediately = "The panel shows as soon as you press Alt+Tab. A quick tap still "
                             "goes straight to your previous window.";
    const auto held = "A quick tap of Alt+Tab goes straight to your previous window with no "
                      "panel, as on the desktop today.";
    // Both holds share one note, since the text depends only on whether the panel waits at all.
    const std::pair<ShowDelay, const char*> cases[] = {
        {ShowDelay::immediately, immediately},
        {ShowDelay::shortHold, held},
        {ShowDelay::longerHold, held},
    };
    for (const auto& [delay, note] : cases) {
        model->binding(&FerrowSettings::showDelay).set(delay);
        EXPECT_EQ(model->showDelayNote(), note);
    }
    EXPECT_EQ(GeneralSettingsModel::takeoverNote(),
              "Alt+Tab takes over from the desktop\u2019s own switcher. That one comes back by "
              "itself whenever Ferrow is paused or not running.");
}

TEST_F(GeneralModelTest, ChoiceTablesFollowTheEnumerations) {
    const auto& delays = GeneralSettingsModel::showDelayChoices();
    ASSERT_EQ(delays.size(), 3u);
    EXPECT_EQ(delays[0], (SettingsChoice<ShowDelay>{ShowDelay::immediately, "Immediately"}));
    EXPECT_EQ(delays[1], (SettingsChoice<ShowDelay>{ShowDelay::shortHold, "After a short hold"}));
    EXPECT_EQ(delays[2], (SettingsChoice<ShowDelay>{ShowDelay::longerHold, "After a longer hold"}));
    const auto& scopes = GeneralSettingsModel::scopeChoices();
    ASSERT_EQ(scopes.size(), 3u);
    EXPECT_EQ(scopes[1], (SettingsChoice<SwitcherScope>{SwitcherScope::currentApp, "This app"}));
    // Compared as a set, so order plays no part: Tab and backtick, each with Alt and with
    // Alt+Shift.
    EXPECT_EQ(GeneralSettingsModel::allowedShortcuts(),
              (std::unordered_set<PalemShortcut>{
                  {tab, Modifiers::command},
                  {backtick, Modifiers::command},
                  {tab, Modifiers{Modifiers::command, Modifiers::shift}},
                  {backtick, Modifiers{Modifiers::command, Modifiers::shift}}}));
}

TEST_F(GeneralModelTest, ResetKeepsPinsRulesAndTheFinishedOnboarding) {
    const FerrowSettings custom = testing::largeSettings();
    settings.update([&](FerrowSettings& s) { s = custom; });
    // Loading the sample settings counted as a change too, so both counters start again before the
    // reset.
    announcements = defaults.writes = 0;
    std::vector<FerrowSettings> published;
    // Skips the value handed over on subscribing, which leaves only what the reset publishes.
    auto publication = settings.publisher().sinkDroppingFirst(
        [&](const FerrowSettings& s) { published.push_back(s); });

    model->resetToDefaults();

    FerrowSettings expected = FerrowSettings::defaults();
    expected.pins = custom.pins;
    expected.rules = custom.rules;
    expected.hasCompletedOnboarding = true;
    EXPECT_EQ(settings.current(), expected);
    // Subscribers see a state in between, with no pins and no rules, before these are put back.
    // Anything that reacts to the settings must cope with that first step.
    ASSERT_EQ(published.size(), 2u) << "the defaults first, then pins and rules restored";
    EXPECT_TRUE(published[0].pins.empty());
    EXPECT_TRUE(published[0].rules.empty());
    EXPECT_EQ(defaults.writes, 2);
    EXPECT_EQ(announcements, 2);
}

TEST_F(GeneralModelTest, ResetWithoutPinsOrRulesIsOneChange) {
    // Gives the reset one field to put back. With no pins or rules to restore, the second step
    // changes nothing and is not written.
    settings.update([](FerrowSettings& s) { s.showMenuBarIcon = false; });
    defaults.writes = 0;
    model->resetToDefaults();
    EXPECT_EQ(settings.current(), FerrowSettings::defaults());
    EXPECT_EQ(defaults.writes, 1);
}

TEST_F(GeneralModelTest, LaunchAtLoginShowsTheRealStateAndTheLastFailure) {
    loginItem.enabled = true;
    // A model of its own is needed, because the fixture's was built before the item was switched
    // on. It also shows that the recording callback may be left out.
    GeneralSettingsModel fresh({.settings = settings, .loginItem = loginItem});
    EXPECT_TRUE(fresh.launchAtLogin()) << "read at construction";
    EXPECT_FALSE(fresh.loginError());

    loginItem.enabled = false;
    loginItem.failure = "The autostart folder is read-only.";
    // The change fails, and the model shows what the login item reports and not what was asked
    // for. The item's reason goes into the message after the colon.
    model->setLaunchAtLogin(true);
    EXPECT_FALSE(model->launchAtLogin());
    EXPECT_EQ(model->loginError(),
              "Couldn\u2019t change Launch at Login: The autostart folder is read-only.");
    // Coming on screen reads the item again and keeps the error.
    loginItem.enabled = true;
    model->refreshLaunchAtLogin();
    EXPECT_TRUE(model->launchAtLogin());
    EXPECT_TRUE(model->loginError());

    loginItem.failure.reset();
    // An attempt that succeeds clears the earlier error, which a mere refresh did not.
    model->setLaunchAtLogin(false);
    EXPECT_FALSE(model->launchAtLogin());
    EXPECT_FALSE(model->loginError());
    // Both attempts reached the item, the failed one included. Refreshing only reads and adds no
    // call.
    EXPECT_EQ(loginItem.calls, (std::vector<bool>{true, false}));
    EXPECT_EQ(defaults.writes, 0) << "the login item is no setting";
}

TEST_F(GeneralModelTest, LaunchAtLoginAnnouncesEvenAnUnchangedValue) {
    // The item's state is the same as at construction, yet the refresh announces once. A repeated
    // settings value, by contrast, stays silent.
    model->refreshLaunchAtLogin();
    EXPECT_EQ(announcements, 1);
}

TEST_F(GeneralModelTest, KeepsTheRecordingCallbackForTheRecorders) {
    // The model hands back the very callback it was given, and the recorders call it with true and
    // then false.
    model->setRecordingShortcut()(true);
    model->setRecordingShortcut()(false);
    EXPECT_EQ(recordings, (std::vector<bool>{true, false}));
}

TEST_F(GeneralModelTest, ReadingTheRowsWritesNothing) {
    // Also zeroes the counters, so any write or announcement below would come from reading.
    store(withAdded());
    (void)model->switcherRows();
    (void)model->showDelayNote();
    (void)model->usedBy({tab, Modifiers::command}, added);
    EXPECT_EQ(defaults.writes, 0);
    EXPECT_EQ(announcements, 0);
}

} // namespace
} // namespace ferrow
