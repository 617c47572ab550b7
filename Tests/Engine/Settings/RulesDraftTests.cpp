// The rule draft: its edits keep the two app lists clean, and its order preview.
#include "Engine/Settings/RulesDraft.h"

#include "Tests/Support/AppPrinting.h"
#include "Tests/Support/SettingsSamples.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace ferrow {

namespace {

// Four apps with distinct identifiers, enough to show both which entries an edit removes and that
// the rest keep their order.
const AppRef a{"com.example.a", "A"};
const AppRef b{"com.example.b", "B"};
const AppRef c{"com.example.c", "C"};
const AppRef d{"com.example.d", "D"};
// B by another name: the same app.
const AppRef bRenamed{"com.example.b", "Bee"};
const AppRef safari{"com.apple.Safari", "Safari"};

// Builds a starting state by assigning the fields directly. The edit methods are bypassed on
// purpose, since they would clean the lists and the rows could not choose their own start.
RulesDraft draft(std::optional<AppRef> app, std::vector<AppRef> alwaysNext,
                 std::vector<AppRef> hidden) {
    // Begins from a blank draft, so each call gives a draft with its own id.
    RulesDraft made(std::nullopt, true);
    made.app = std::move(app);
    made.alwaysNext = std::move(alwaysNext);
    made.hidden = std::move(hidden);
    return made;
}

// One edit of a draft and the app and lists it leaves.
struct EditRow {
    const char* name;
    RulesDraft start;
    // The single edit under test, made through the draft's methods, in contrast to the direct
    // assignments that built the start.
    std::function<void(RulesDraft&)> edit;
    std::optional<AppRef> app;
    std::vector<AppRef> alwaysNext;
    std::vector<AppRef> hidden;
};

void PrintTo(const EditRow& row, std::ostream* out) {
    *out << row.name;
}

class DraftEdit : public ::testing::TestWithParam<EditRow> {};

TEST_P(DraftEdit, KeepsTheListsApartAndFreeOfTheApp) {
    const auto& row = GetParam();
    // Edits a copy because the parameter is const and its id is needed afterwards. Copying a draft
    // keeps the id, so a difference at the end could only come from the edit.
    auto edited = row.start;
    row.edit(edited);
    EXPECT_EQ(edited.app, row.app);
    EXPECT_EQ(edited.alwaysNext, row.alwaysNext);
    EXPECT_EQ(edited.hidden, row.hidden);
    EXPECT_EQ(edited.id, row.start.id) << "the sheet keyed by the id stays open";
}

// An app may stand in one list only, and the latest edit wins: hiding C takes it out of an
// always-next list of B and C and leaves B. Choosing an app removes it from both lists without
// disturbing the order, so choosing C turns hidden B, C, D into B, D. The app chosen before is not
// put into either list.
INSTANTIATE_TEST_SUITE_P(Edits, DraftEdit,
                         ::testing::Values(EditRow{"alwaysNextDropsTheAppAndRepeats",
                                                   draft(a, {}, {}),
                                                   [](RulesDraft& d) {
                                                       // A is the draft's own app and the second B is a
                                                       // repeat, so only one B is left.
                                                       d.setAlwaysNext({b, a, b});
                                                   },
                                                   a,
                                                   {b},
                                                   {}},
                                           EditRow{"hiddenTakesAnAppFromAlwaysNext",
                                                   draft(a, {b, c}, {}),
                                                   [](RulesDraft& d) { d.setHidden({c}); },
                                                   a,
                                                   {b},
                                                   {c}},
                                           EditRow{"alwaysNextTakesAnAppFromHidden",
                                                   draft(a, {}, {b, c, d}),
                                                   [](RulesDraft& d) { d.setAlwaysNext({c}); },
                                                   a,
                                                   {c},
                                                   {b, d}},
                                           EditRow{"hiddenDropsTheAppAndRepeats",
                                                   draft(a, {}, {}),
                                                   [](RulesDraft& d) {
                                                       // The first occurrence decides the position: C, A,
                                                       // C, B loses A and the later C and becomes C, B.
                                                       d.setHidden({c, a, c, b});
                                                   },
                                                   a,
                                                   {},
                                                   {c, b}},
                                           EditRow{"chosenAppLeavesHiddenInOrder",
                                                   draft(a, {}, {b, c, d}),
                                                   [](RulesDraft& d) { d.choose(c); },
                                                   c,
                                                   {},
                                                   {b, d}},
                                           EditRow{"chosenAppLeavesAlwaysNext",
                                                   draft(std::nullopt, {b, c}, {d}),
                                                   [](RulesDraft& d) { d.choose(b); },
                                                   b,
                                                   {c},
                                                   {d}},
                                           EditRow{"namesPlayNoPart",
                                                   draft(a, {}, {bRenamed}),
                                                   [](RulesDraft& d) {
                                                       // Both entries have one identifier, so the first is
                                                       // kept under the name "B" and the second counts as a
                                                       // repeat. The hidden entry called "Bee" is the same
                                                       // app too and leaves its list.
                                                       d.setAlwaysNext({b, bRenamed});
                                                   },
                                                   a,
                                                   {b},
                                                   {}},
                                           EditRow{"choosingByAnotherNameRemovesToo",
                                                   draft(a, {bRenamed, c}, {}),
                                                   [](RulesDraft& d) { d.choose(b); },
                                                   b,
                                                   {c},
                                                   {}},
                                           EditRow{"withoutAnAppOnlyRepeatsGo",
                                                   draft(std::nullopt, {}, {}),
                                                   [](RulesDraft& d) {
                                                       // With no app chosen there is nothing to exclude,
                                                       // and C, B, C only loses its last entry.
                                                       d.setAlwaysNext({c, b, c});
                                                   },
                                                   std::nullopt,
                                                   {c, b},
                                                   {}},
                                           EditRow{"emptyListClears",
                                                   draft(a, {b}, {c}),
                                                   [](RulesDraft& d) { d.setAlwaysNext({}); },
                                                   a,
                                                   {},
                                                   {c}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RulesDraft, ABlankDraftIsNewEnabledAndEmpty) {
    const RulesDraft blank(std::nullopt, true);
    EXPECT_TRUE(blank.isNew);
    EXPECT_FALSE(blank.app);
    // An unset arrangement is a state of its own, meaning that the rule follows the global mode,
    // as the preview tests below show.
    EXPECT_FALSE(blank.arrange);
    EXPECT_TRUE(blank.alwaysNext.empty());
    EXPECT_TRUE(blank.hidden.empty());
    EXPECT_FALSE(blank.tabsFirst);
    EXPECT_TRUE(blank.isEnabled);
    // A rule is about an app, so the draft gives back an empty optional until one is chosen;
    // callers must check before saving.
    EXPECT_FALSE(blank.rule()) << "nothing to save without an app";
    // The id is made during construction, so two drafts with equal contents still count as
    // different.
    EXPECT_NE(blank.id, RulesDraft(std::nullopt, true).id) << "each blank draft has its own id";
}

TEST(RulesDraft, AStoredRuleIsTakenAsItIsAndSavedBackWhole) {
    // Breaks the invariants: its own app listed, and an app in both lists.
    const AppRule stored{.id = testing::sampleUUID(3),
                         .app = a,
                         .arrange = ArrangeMode::mostUsed,
                         .alwaysNext = {a, b},
                         .tabsFirst = true,
                         .hidden = {b, b},
                         .isEnabled = false};
    // The lists are cleaned by the edit methods and not on construction. Otherwise opening this
    // rule would already change it: A would vanish from always-next and the repeated B from
    // hidden.
    const RulesDraft edited(stored, false);
    EXPECT_FALSE(edited.isNew);
    EXPECT_EQ(edited.alwaysNext, stored.alwaysNext);
    EXPECT_EQ(edited.hidden, stored.hidden);
    // Compares the whole rule, so the id, the tabs setting and the disabled state have to survive
    // the round trip along with the lists.
    EXPECT_EQ(edited.rule(), stored);
    // Having a stored rule does not settle the matter: the same rule gives a new draft or an
    // existing one according to the second argument.
    EXPECT_TRUE(RulesDraft(stored, true).isNew) << "isNew is the caller's";
}

using Tags = std::vector<RulesPreviewTag>;
// A tag can hold a text label, an app or the likely-next marker. Building each kind once here lets
// the table below read as a plain list of stops.
const RulesPreviewTag previous = RulesPreviewLabel{"Previous"};
const RulesPreviewTag recent = RulesPreviewLabel{"Recent"};
const RulesPreviewTag mostUsed = RulesPreviewLabel{"Most used"};
// A type of its own and not a label, so a label with similar wording would not compare equal to
// it.
const RulesPreviewTag likelyNext = RulesLikelyNext{};

// A draft's arrangement (none follows the global one) and what its preview shows.
struct PreviewRow {
    const char* name;
    std::optional<AppRef> app;
    std::optional<ArrangeMode> arrange;
    // Counts only when the row's own arrangement is unset. The adaptiveTwoApps row sets it to a
    // different mode to show that the draft's choice wins.
    ArrangeMode global;
    std::vector<AppRef> alwaysNext;
    bool tabsFirst;
    Tags tags;
};

void PrintTo(const PreviewRow& row, std::ostream* out) {
    *out << row.name;
}

class DraftPreview : public ::testing::TestWithParam<PreviewRow> {};

TEST_P(DraftPreview, ListsTheStopsInLaneOrder) {
    const auto& row = GetParam();
    // The hidden list stays empty throughout, so these rows say nothing about its effect on the
    // preview.
    auto made = draft(row.app, row.alwaysNext, {});
    // Assigned even when empty, which is how a row asks the draft to follow the global mode.
    made.arrange = row.arrange;
    made.tabsFirst = row.tabsFirst;
    EXPECT_EQ(made.previewTags(row.global), row.tags);
}

// Short names for the table. The other two carry the suffix "Mode" because recent and mostUsed are
// already the names of tags above.
constexpr auto adaptive = ArrangeMode::adaptive;
constexpr auto recentMode = ArrangeMode::recent;
constexpr auto mostUsedMode = ArrangeMode::mostUsed;
// Copies b, so it must stay below it: objects at namespace scope in one file are initialised from
// top to bottom.
const RulesPreviewTag bTag = b;
const RulesPreviewTag cTag = c;
// The label is made from the app's name followed by "tabs", so it only fits rows whose app is
// Safari.
const RulesPreviewTag safariTabs = RulesPreviewLabel{"Safari tabs"};

// The always-next apps come straight after Previous and before whatever the mode adds: the likely
// next and Recent for adaptive, Most used for that mode. Recent on its own shows no Previous, but
// one always-next app brings it in, giving Previous, B, Recent. The tabs label goes ahead of
// everything, even Previous, and needs an app to name; without one the setting leaves no trace in
// the preview.
INSTANTIATE_TEST_SUITE_P(
    Previews, DraftPreview,
    ::testing::Values(
        PreviewRow{"blankAdaptive",
                   std::nullopt,
                   std::nullopt,
                   adaptive,
                   {},
                   false,
                   {previous, likelyNext, recent}},
        PreviewRow{"adaptiveTwoApps",
                   a,
                   adaptive,
                   recentMode,
                   {b, c},
                   false,
                   {previous, bTag, cTag, likelyNext, recent}},
        PreviewRow{"recentAlone", a, recentMode, adaptive, {}, false, {recent}},
        PreviewRow{"recentOneApp", a, recentMode, adaptive, {b}, false, {previous, bTag, recent}},
        PreviewRow{"mostUsedAlone", a, mostUsedMode, adaptive, {}, false, {previous, mostUsed}},
        PreviewRow{
            "mostUsedOneApp", a, mostUsedMode, adaptive, {b}, false, {previous, bTag, mostUsed}},
        PreviewRow{"tabsThenRecent", safari, recentMode, adaptive, {}, true, {safariTabs, recent}},
        PreviewRow{"tabsLead",
                   safari,
                   adaptive,
                   adaptive,
                   {b},
                   true,
                   {safariTabs, previous, bTag, likelyNext, recent}},
        PreviewRow{"noTabsTagWithoutApp",
                   std::nullopt,
                   std::nullopt,
                   adaptive,
                   {},
                   true,
                   {previous, likelyNext, recent}},
        PreviewRow{"unsetFollowsGlobalMostUsed",
                   a,
                   std::nullopt,
                   mostUsedMode,
                   {},
                   false,
                   {previous, mostUsed}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ferrow
