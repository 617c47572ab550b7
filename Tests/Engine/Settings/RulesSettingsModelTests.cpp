// The Rules pane's model over a real settings store on counted in-memory defaults and the real
// learning service over crafted habits; apps named by a crafted lookup, or by desktop files.
#include "Engine/Settings/RulesSettingsModel.h"

#include "Engine/Learning/LearningService.h"
#include "Helpers/InMemory/InMemoryHabitStore.h"
#include "Helpers/System/InstalledAppName.h"
#include "Tests/Support/AppPrinting.h"
#include "Tests/Support/DesktopAppCatalogue.h"
#include "Tests/Support/FakeAppListing.h"
#include "Tests/Support/SettingsSamples.h"
#include "Tests/Support/TestDateProvider.h"
#include "Tests/Support/ViewModelHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace ferrow {

// Found by GoogleTest through argument-dependent lookup, which is why it sits in the rule's own
// namespace, outside the unnamed one. The first 24 characters of the identifier are cut off,
// leaving its last group of twelve digits, enough to tell sample rules apart. The arrangement, the
// tabs-first flag and the app names are not printed, so two rules that differ only there look
// alike in a failure message.
void PrintTo(const AppRule& rule, std::ostream* out) {
    *out << rule.id.uuidString().substr(24) << ":" << rule.app.bundleID << " next[";
    for (const auto& app : rule.alwaysNext)
        *out << app.bundleID << " ";
    *out << "] hidden[";
    for (const auto& app : rule.hidden)
        *out << app.bundleID << " ";
    *out << "]" << (rule.isEnabled ? "" : " off");
}

namespace {

using testing::CountingUserDefaults;
using testing::sampleUUID;
using Rules = std::vector<AppRule>;

const AppRef mail{"com.apple.mail", "Mail"};
const AppRef safari{"com.apple.Safari", "Safari"};
const AppRef notes{"com.apple.Notes", "Notes"};
const AppRef music{"com.apple.Music", "Music"};
const AppRef draftApp{"org.example.Draft", "Draft"};
const Date now = Date::fromSecondsSince1970(1'700'000'000);

// Builds both stored and expected rules. The same number gives the same identifier each time, so
// two calls with equal arguments compare equal. The arrangement stays unset and tabs-first stays
// off; a test that needs either fills in an AppRule itself.
AppRule rule(unsigned id, AppRef app, std::vector<AppRef> alwaysNext = {},
             std::vector<AppRef> hidden = {}, bool enabled = true) {
    return {.id = sampleUUID(id),
            .app = std::move(app),
            .arrange = std::nullopt,
            .alwaysNext = std::move(alwaysNext),
            .tabsFirst = false,
            .hidden = std::move(hidden),
            .isEnabled = enabled};
}

// Mail goes to Safari 7 times out of 10 and Notes to Draft always; from Music too little is known.
HabitData habits() {
    // For Mail the counts add up to 9, and 6.5 of 9 is about 0.72, in line with the "7 times out
    // of 10" expected below. Notes has a single target, hence 10 out of 10. Mail to Notes, at 2.5
    // of 9, and Music, with 3 in total, lead to no suggestion: the tests count exactly two.
    auto data = HabitData::fresh(now);
    data.transitions[mail.bundleID] = {{safari.bundleID, 6.5}, {notes.bundleID, 2.5}};
    data.transitions[notes.bundleID] = {{draftApp.bundleID, 9.5}};
    data.transitions[music.bundleID] = {{mail.bundleID, 3}};
    return data;
}

class RulesModelTest : public ::testing::Test {
protected:
    // All members, the model included, are already built when this body runs, so announcements are
    // counted only from here on. The learning service's changes reach the model by way of the
    // subject it was given as its refresh signal.
    RulesModelTest() {
        listing.answersAtOnce = false;
        learning.setChangeHandler([this] { learningChanges.send(); });
        subscription = model->objectWillChange.sink([this] { ++announcements; });
    }
    // Goes through the store like any other change and therefore announces and writes by itself.
    // Both counters are cleared afterwards, so a test counts only what its own steps cause.
    void store(Rules rules) {
        settings.update([&](FerrowSettings& s) { s.rules = std::move(rules); });
        announcements = defaults.writes = 0;
    }
    // Returns a copy of what the store holds now, so a later write does not alter a value a test
    // has kept.
    Rules rules() const { return settings.current().rules; }
    // Answers the oldest scan, then runs the main queue as the application would.
    void answerScan(std::vector<InstalledApp> apps) {
        // A fatal assertion in a helper leaves only the helper; the calling test runs on.
        ASSERT_GT(listing.pendingCount(), 0u);
        // An answered scan leaves the list, so with two pending, two calls in a row answer them in
        // the order they were started.
        listing.answer(0, std::move(apps));
        // The model takes the answer over on the main queue; without this run its catalogue would
        // stay as it was.
        queue.runPending();
    }

    // The order of these members matters. They are built from top to bottom and destroyed in
    // reverse, and the model holds on to the settings, learning, listing, queue and subject above
    // it, so it must come after them. The subscription is last and ends first, before the counter
    // its callback writes to.
    CountingUserDefaults defaults;
    SettingsStore settings{defaults};
    testing::TestDateProvider dates{now};
    // The service runs at the same moment the habits are dated, and in a fixed time zone, so
    // results don't depend on the machine's clock or zone.
    LearningService learning{std::make_unique<InMemoryHabitStore>(habits()), settings, dates,
                             platform::Calendar("UTC")};
    // Each scan waits until the test answers it, as on the listing's background queue.
    testing::FakeAppListing listing;
    platform::TestClock clock;
    platform::MainQueue queue{clock};
    platform::PassthroughSubject<void> learningChanges;
    // The installed apps' display names by bundle identifier, as the lookup answers them.
    std::map<std::string, std::string> installed;
    // Held by pointer so that a test can destroy the model while a scan is still pending.
    std::unique_ptr<RulesSettingsModel> model =
        std::make_unique<RulesSettingsModel>(RulesSettingsModel::Dependencies{
            .settings = settings,
            .learning = learning,
            .appList = listing,
            .mainQueue = queue,
            .refresh = &learningChanges,
            .installedName = [this](const std::string& bundleID) {
                // The map is read at the time of the call, so a test may fill it after the model
                // has been built. An identifier that isn't in it counts as not installed.
                const auto found = installed.find(bundleID);
                return found != installed.end() ? std::optional(found->second) : std::nullopt;
            }});
    int announcements = 0;
    platform::AnyCancellable subscription;
};

// The function under test takes the rules and returns new ones, so no fixture is needed. Together
// the rows fix where a rule lands: in place of the rule with both its id and its app, else of the
// one with its id, else of the one for its app, else at the end. Further rules for the same app
// are dropped; another app's rule stays even when it shares the id with the one replaced.
TEST(RulesApplying, KeepsOneRulePerApp) {
    struct Row {
        const char* name;
        Rules rules;
        AppRule applied;
        Rules expected;
    };
    const auto mailRule = rule(1, mail), notesRule = rule(2, notes), musicRule = rule(3, music);
    // Same id and bundle identifier as the first Mail rule but another display name, so the row
    // using it shows that the new name is taken over as well.
    const auto renamedMail = rule(1, {mail.bundleID, "Post"}, {safari});
    // Two rows show the order of preference. In the row of stored repeats, rules 5, 6 and 7 are
    // all for Mail; the applied rule 6 keeps the place of the old 6, after Notes, not that of the
    // earlier 5. In the row with a changed app, rule 1 moves from Mail to Safari, stays second in
    // the list, and Safari's former rule 4 goes.
    const std::vector<Row> rows{
        {"appendsForANewApp", {mailRule}, notesRule, {mailRule, notesRule}},
        {"replacesTheSameIdInPlace", {mailRule, notesRule}, renamedMail, {renamedMail, notesRule}},
        {"aNewRuleTakesTheAppsPlace",
         {notesRule, musicRule, mailRule},
         rule(9, mail, {safari}),
         {notesRule, musicRule, rule(9, mail, {safari})}},
        {"aChangedAppDropsThatAppsOtherRule",
         {notesRule, mailRule, musicRule, rule(4, safari)},
         rule(1, safari),
         {notesRule, rule(1, safari), musicRule}},
        {"storedRepeatsOfTheAppCollapse",
         {rule(5, mail), notesRule, rule(6, mail), rule(7, mail)},
         rule(6, mail, {notes}),
         {notesRule, rule(6, mail, {notes})}},
        {"aRepeatedIdCollapses",
         {mailRule, notesRule, rule(1, mail, {music})},
         rule(1, mail, {safari}),
         {rule(1, mail, {safari}), notesRule}},
        // A stored file that gives two apps' rules one id loses neither of them.
        {"anotherAppsRuleWithTheIdStays",
         {mailRule, rule(1, notes), musicRule},
         rule(1, mail, {safari}),
         {rule(1, mail, {safari}), rule(1, notes), musicRule}},
        {"theRuleOfItsOwnAppIsTheOneReplaced",
         {mailRule, rule(1, notes), musicRule},
         rule(1, notes, {safari}),
         {mailRule, rule(1, notes, {safari}), musicRule}},
        {"aRepeatOfTheAppStillCollapsesBesideAnotherAppsId",
         {mailRule, rule(1, notes), rule(1, mail, {music}), rule(8, mail)},
         rule(1, mail, {safari}),
         {rule(1, mail, {safari}), rule(1, notes)}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(RulesSettingsModel::applying(row.applied, row.rules), row.expected) << row.name;
}

// Whether a draft is new depends on the store, not on whether a rule was passed in: rule 2 comes
// with content but isn't stored, so its draft is new.
TEST_F(RulesModelTest, BeginEditingTellsAStoredRuleFromANewOne) {
    store({rule(1, mail, {safari})});
    struct Row {
        const char* name;
        std::optional<AppRule> asked;
        bool isNew;
        std::optional<AppRef> app;
    };
    // The first row asks with a copy of rule 1 that lacks the stored Safari entry. The draft must
    // equal that copy, so the content comes from the caller and not from the store.
    for (const auto& row : std::vector<Row>{{"stored", rule(1, mail), false, mail},
                                            {"prefilled", rule(2, notes, {draftApp}), true, notes},
                                            {"blank", std::nullopt, true, std::nullopt}}) {
        model->beginEditing(row.asked);
        ASSERT_TRUE(model->draft()) << row.name;
        EXPECT_EQ(model->draft()->isNew, row.isNew) << row.name;
        EXPECT_EQ(model->draft()->app, row.app) << row.name;
        if (row.asked) {
            EXPECT_EQ(model->draft()->rule(), row.asked) << row.name << ": taken whole";
        }
    }
    // Opening a draft, even three in a row, leaves the stored settings untouched.
    EXPECT_EQ(defaults.writes, 0);
}

TEST_F(RulesModelTest, SavingWritesTheDraftAndEndsEditing) {
    store({rule(1, notes), rule(2, music), rule(3, mail), rule(4, safari)});
    struct Row {
        const char* name;
        std::optional<AppRule> begun;
        std::function<void(RulesDraft&)> edit;
        Rules expected;
    };
    // Id 0 stands for an id the model makes up. In the second row the new rule 8 takes the third
    // place because Mail already has a rule there. In the third, rule 2 moves to Safari and
    // Safari's rule 4 disappears in the same save.
    const std::vector<Row> rows{
        {"newForAnAppWithoutARule", std::nullopt, [](RulesDraft& d) { d.choose(draftApp); },
         Rules{rule(1, notes), rule(2, music), rule(3, mail), rule(4, safari), rule(0, draftApp)}},
        {"newForTheThirdRulesApp", rule(8, mail), [](RulesDraft& d) { d.setAlwaysNext({safari}); },
         Rules{rule(1, notes), rule(2, music), rule(8, mail, {safari}), rule(4, safari)}},
        {"secondRuleTakesTheFourthsApp", rule(2, music), [](RulesDraft& d) { d.choose(safari); },
         Rules{rule(1, notes), rule(2, safari), rule(3, mail)}},
    };
    // Each row saves into the shared store, so the starting rules are kept here and put back
    // before the next row.
    const auto stored = rules();
    for (const auto& row : rows) {
        store(stored);
        model->beginEditing(row.begun);
        model->editDraft(row.edit);
        // Must be read before saving, since a successful save clears the draft and the id with it.
        const auto id = model->draft()->id;
        model->save();
        auto expected = row.expected;
        // Puts the model's id where the row has the placeholder, so that whole rules can be
        // compared.
        for (auto& r : expected)
            if (r.id == sampleUUID(0))
                r.id = id;
        EXPECT_EQ(rules(), expected) << row.name;
        EXPECT_FALSE(model->draft()) << row.name << ": the sheet closes";
        // Replacing a rule and dropping another one for the same app must reach the defaults as a
        // single write.
        EXPECT_EQ(defaults.writes, 1) << row.name;
    }
}

TEST_F(RulesModelTest, WhatWritesNothing) {
    store({rule(1, mail), rule(2, notes)});
    struct Row {
        const char* name;
        std::function<void(RulesSettingsModel&)> step;
        bool keepsDraft;
    };
    // Only a save without a chosen app leaves the draft open, so the user can still pick one. An
    // unchanged save and the deletion of a new draft both close it without touching the store.
    const std::vector<Row> rows{
        {"saveWithoutAnApp",
         [](RulesSettingsModel& m) {
             m.beginEditing(std::nullopt);
             m.save();
         },
         true},
        {"saveWithoutADraft", [](RulesSettingsModel& m) { m.save(); }, false},
        {"deleteANewDraft",
         [](RulesSettingsModel& m) {
             m.beginEditing(rule(7, music));
             m.deleteDraft();
         },
         false},
        {"savingAStoredRuleUnchanged",
         [](RulesSettingsModel& m) {
             m.beginEditing(rule(2, notes));
             m.save();
         },
         false},
        {"switchingARuleDeletedElsewhere",
         [](RulesSettingsModel& m) { m.setEnabled(false, rule(9, safari)); }, false},
        {"switchingToTheStoredValue",
         [](RulesSettingsModel& m) { m.setEnabled(true, rule(1, mail)); }, false},
    };
    for (const auto& row : rows) {
        // The first row ends with an open draft, which would otherwise carry over into the save
        // without a draft.
        model->setDraft(std::nullopt);
        defaults.writes = 0;
        row.step(*model);
        EXPECT_EQ(rules(), (Rules{rule(1, mail), rule(2, notes)})) << row.name;
        EXPECT_EQ(defaults.writes, 0) << row.name;
        EXPECT_EQ(model->draft().has_value(), row.keepsDraft) << row.name;
    }
}

// The draft is of a stored rule here, so deleting it removes the rule with that id. Its neighbours
// keep their order.
TEST_F(RulesModelTest, DeletingAStoredRuleRemovesItAndClosesTheSheet) {
    store({rule(1, mail), rule(2, notes), rule(3, music)});
    model->beginEditing(rule(2, notes));
    model->deleteDraft();
    EXPECT_EQ(rules(), (Rules{rule(1, mail), rule(3, music)}));
    EXPECT_FALSE(model->draft());
}

TEST_F(RulesModelTest, TheSwitchWritesOnlyIsEnabled) {
    // Every field is set to something other than what the helper would give, apart from the
    // enabled flag, so a switch that rebuilt the rule or took over the caller's copy would show up
    // in the comparison.
    const auto full = AppRule{.id = sampleUUID(2),
                              .app = notes,
                              .arrange = ArrangeMode::recent,
                              .alwaysNext = {draftApp},
                              .tabsFirst = true,
                              .hidden = {music},
                              .isEnabled = true};
    store({rule(1, mail), full});
    // The row's copy may be older than the store: only its id counts.
    model->setEnabled(false, rule(2, safari));
    auto expected = full;
    expected.isEnabled = false;
    EXPECT_EQ(rules(), (Rules{rule(1, mail), expected}));
    EXPECT_EQ(defaults.writes, 1);
}

TEST_F(RulesModelTest, SuggestionsAreNamedByTheCatalogueElseTheInstalledAppElseTheIdentifier) {
    // Mail and Safari are left out on purpose, to reach the fall back to the identifier. The Notes
    // entry ends in ".app", while the expected suggestion carries plain "Notes".
    installed = {{notes.bundleID, "Notes.app"}, {draftApp.bundleID, "Draft"}};
    auto suggestions = model->suggestions();
    ASSERT_EQ(suggestions.size(), 2u);
    EXPECT_EQ(suggestions[0], (RulesSuggestion{{notes.bundleID, draftApp.bundleID},
                                               notes,
                                               draftApp,
                                               "You go there 10 times out of 10"}))
        << "before the catalogue, by the installed apps' names";
    EXPECT_EQ(suggestions[1].from, (AppRef{mail.bundleID, mail.bundleID})) << "not installed";
    EXPECT_EQ(suggestions[1].why, "You go there 7 times out of 10");

    // Once the scan is in, the catalogue's names come first: Mail, which the lookup doesn't know,
    // changes from its identifier to its proper name.
    model->loadApps();
    answerScan({{mail, true}, {safari, false}, {notes, false}, {draftApp, false}});
    suggestions = model->suggestions();
    ASSERT_EQ(suggestions.size(), 2u);
    EXPECT_EQ(suggestions[0].from, notes);
    EXPECT_EQ(suggestions[0].to, draftApp);
    EXPECT_EQ(suggestions[1].pair, (AppPair{mail.bundleID, safari.bundleID}));
    EXPECT_EQ(suggestions[1].from, mail);
    EXPECT_EQ(suggestions[1].to, safari);
}

// Desktop files as the product reads them: Draft is installed but kept out of menus (NoDisplay), so
// the listing leaves it out, and only its desktop file names it.
TEST_F(RulesModelTest, AnAppLeftOutOfTheListingIsNamedByItsDesktopFile) {
    testing::DesktopAppCatalogue catalogue;
    catalogue.add(notes.bundleID, notes.name);
    // Written by hand because the entry needs the NoDisplay line. The stream is a temporary, so
    // the file is closed and complete at the end of this statement, before anything reads the
    // folder.
    std::ofstream(catalogue.folder() / (draftApp.bundleID + ".desktop"), std::ios::binary)
        << "[Desktop Entry]\nType=Application\nName=Draft\nNoDisplay=true\nExec=draft\n";
    // Shares the fixture's store, habits and queue, but lists apps from the folder and is given no
    // refresh signal. It is declared after the catalogue and so is destroyed before it.
    RulesSettingsModel desktopModel({.settings = settings,
                                     .learning = learning,
                                     .appList = catalogue.listing(),
                                     .mainQueue = queue,
                                     .installedName = [&](const std::string& bundleID) {
                                         return installedAppName(catalogue.bundles(), bundleID);
                                     }});
    // Lists the two apps of each suggestion in turn, so one comparison covers names and order
    // alike.
    const auto named = [&] {
        std::vector<AppRef> apps;
        for (const auto& suggestion : desktopModel.suggestions())
            apps.insert(apps.end(), {suggestion.from, suggestion.to});
        return apps;
    };
    const std::vector<AppRef> expected{
        notes, draftApp, {mail.bundleID, mail.bundleID}, {safari.bundleID, safari.bundleID}};
    EXPECT_EQ(named(), expected) << "before the catalogue";

    desktopModel.loadApps();
    // Nothing to answer by hand: this listing is not the fixture's fake, and running the queue is
    // enough to deliver its result.
    queue.runPending();
    // Only Notes is listed. Draft must therefore get its name from the lookup, which makes the
    // second comparison with the same expected names worthwhile.
    EXPECT_EQ(desktopModel.catalog(), (std::vector<RulesCatalogEntry>{{notes, false}}));
    EXPECT_EQ(named(), expected) << "Draft is still named once the catalogue lacks it";
}

TEST_F(RulesModelTest, AddingASuggestionMakesOrExtendsTheAppsRule) {
    struct Row {
        const char* name;
        Rules stored;
        Rules expected;
    };
    model->loadApps();
    answerScan({{mail, true}, {safari, false}, {notes, false}, {draftApp, false}});
    // The new rule's id is the model's: 0 stands for it.
    const std::vector<Row> rows{
        {"appendsAnEnabledRuleWithTheOneApp",
         {rule(1, notes)},
         {rule(1, notes), rule(0, mail, {safari})}},
        {"movesTheAppFromHiddenToTheEndAndStaysOff",
         {rule(1, notes), rule(2, mail, {music}, {draftApp, safari}, false), rule(3, music)},
         {rule(1, notes), rule(2, mail, {music, safari}, {draftApp}, false), rule(3, music)}},
        {"anotherAppsRuleWithTheSameIdStays",
         {rule(2, notes), rule(2, mail)},
         {rule(2, notes), rule(2, mail, {safari})}},
    };
    for (const auto& row : rows) {
        store(row.stored);
        // A draft for an unrelated app is opened first, to show that adding a suggestion writes to
        // the store without going through the draft or closing it.
        model->beginEditing(rule(5, draftApp));
        const auto open = model->draft();
        auto suggestions = model->suggestions();
        const auto mailSuggestion =
            std::find_if(suggestions.begin(), suggestions.end(),
                         [](const RulesSuggestion& s) { return s.pair.from == mail.bundleID; });
        // Holds for the second row too: an app hidden by the rule is still suggested, and adding
        // it is what moves it.
        ASSERT_NE(mailSuggestion, suggestions.end()) << row.name;
        model->add(*mailSuggestion);
        auto written = rules();
        ASSERT_EQ(written.size(), row.expected.size()) << row.name;
        auto expected = row.expected;
        // The placeholder is replaced by position, which is why the sizes are asserted equal
        // beforehand.
        for (std::size_t i = 0; i < expected.size(); ++i)
            if (expected[i].id == sampleUUID(0))
                expected[i].id = written[i].id;
        EXPECT_EQ(written, expected) << row.name;
        EXPECT_EQ(model->draft(), open) << row.name << ": the draft is left alone";
        // Asked for again after the write, because suggestions depend on the stored rules: with
        // Safari now among Mail's next apps there is nothing left to propose for Mail.
        suggestions = model->suggestions();
        EXPECT_TRUE(
            std::none_of(suggestions.begin(), suggestions.end(),
                         [](const RulesSuggestion& s) { return s.pair.from == mail.bundleID; }))
            << row.name << ": the added suggestion goes away";
    }
}

TEST_F(RulesModelTest, TheCatalogueIsFilledOnceOnTheMainQueue) {
    model->loadApps();
    ASSERT_EQ(listing.pendingCount(), 1u);
    // Answers without running the queue, unlike the helper, to separate the arrival of the answer
    // from its delivery to the model.
    listing.answer(0, {{mail, true}});
    EXPECT_TRUE(model->catalog().empty()) << "not before the main queue runs";
    queue.runPending();
    EXPECT_EQ(model->catalog(), (std::vector<RulesCatalogEntry>{{mail, true}}));
    EXPECT_EQ(announcements, 1);

    model->loadApps();
    EXPECT_EQ(listing.pendingCount(), 0u) << "a filled catalogue is not scanned again";
}

TEST_F(RulesModelTest, AnEmptyScanIsTriedAgainAndTheLastAnswerStays) {
    model->loadApps();
    answerScan({});
    EXPECT_TRUE(model->catalog().empty());
    // An empty answer does not count as a filled catalogue, so a later call scans again. Neither
    // of these two calls has an answer yet when the other is made, so both start a scan.
    model->loadApps();
    model->loadApps();
    ASSERT_EQ(listing.pendingCount(), 2u) << "overlapping calls both scan";
    // Notes is delivered first and Mail second; the later answer replaces the earlier one instead
    // of being merged with it.
    answerScan({{notes, false}});
    answerScan({{mail, false}});
    EXPECT_EQ(model->catalog(), (std::vector<RulesCatalogEntry>{{mail, false}}));
}

TEST_F(RulesModelTest, AScanAnsweredAfterTheModelIsGoneDoesNothing) {
    model->loadApps();
    // The test's own listener is released first, then the model. The scan is still pending in the
    // listing, so its callback runs with the model gone and must not touch it; reaching the last
    // line is the whole check.
    subscription = {};
    model.reset();
    answerScan({{mail, true}});
    SUCCEED();
}

TEST_F(RulesModelTest, TheDraftSurvivesSettingsChangesAndLearning) {
    store({rule(1, mail)});
    model->beginEditing(rule(1, mail));
    model->editDraft([](RulesDraft& d) { d.setHidden({notes}); });
    const auto open = model->draft();
    // Neither store change goes through the model, yet each is announced. Forgetting the pair
    // changes the habits, not the settings, and arrives through the refresh signal.
    settings.update([](FerrowSettings& s) { s.arrange = ArrangeMode::mostUsed; });
    settings.update([](FerrowSettings& s) { s.rules.push_back(rule(2, safari)); });
    learning.forget({mail.bundleID, safari.bundleID});
    EXPECT_EQ(model->draft(), open);
    EXPECT_EQ(announcements, 5) << "the start, the edit, two stores and the learned data";
    // The draft has no arrangement of its own, so the preview follows the general one, which was
    // changed to most used while the draft was open.
    EXPECT_EQ(model->previewTags(), (std::vector<RulesPreviewTag>{RulesPreviewLabel{"Previous"},
                                                                  RulesPreviewLabel{"Most used"}}))
        << "under the arrangement stored now";
}

// With no draft there is nothing to pass to the callback: no draft comes into being, the preview
// stays empty and listeners hear nothing.
TEST_F(RulesModelTest, EditingWithoutADraftDoesNothing) {
    model->editDraft([](RulesDraft& d) { d.choose(mail); });
    EXPECT_FALSE(model->draft());
    EXPECT_TRUE(model->previewTags().empty());
    EXPECT_EQ(announcements, 0);
}

} // namespace
} // namespace ferrow
