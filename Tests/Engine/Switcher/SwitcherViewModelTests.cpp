// The switcher panel's model: what the views draw from the session, the settings and the
// permissions, and the panel's commands, over a real session and real stores.

#include "Engine/Switcher/SwitcherViewModel.h"

#include "Tests/Support/ViewModelHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ferrow;
using namespace ferrow::testing;

namespace {

using State = SwitchSession::State;
using Banner = SwitcherViewModel::Banner;
using Hints = std::vector<palem::KeyHint>;

const ModifierSet commandOption{ModifierSet::command, ModifierSet::option};
constexpr std::uint16_t tabKey = 48;

const AppRef mail{"com.example.mail", "Mail"};
const AppRef safari{"com.example.safari", "Safari"};

SwitcherConfig switcherOn(ModifierSet modifiers) {
    return switcherWith(7, Shortcut{tabKey, modifiers});
}

// Shared by all the session tests below. h and model are references into v, so v has to stay
// declared before them, and a test that resets v.model must not touch model afterwards.
struct SwitcherViewModelTest : ::testing::Test {
    ViewModelHarness v;
    SessionHarness& h = v.h;
    SwitcherViewModel& model = *v.model;

    // A sticky session whose query `q` finds `found` windows.
    void search(int found = 2) {
        // The result has to be in place before setQuery asks for it. Numbering its windows from 50
        // keeps them apart from those of the normal layout, which start at 1.
        h.results["q"] = layoutOf({{Lane::results, found}}, 50);
        h.session->openSticky(SwitcherConfig::allWindows());
        h.session->setQuery("q");
    }
    // A shown session from Mail whose first item is a suggestion, explained (Option held).
    void explainFirstSuggestion() {
        // The layout is set before the session is shown, and the suggestion comes first because
        // the first item is the one selected at the start. An explanation needs both the lane and
        // fromApp.
        h.normal = layoutOf({{Lane::likelyNext, 1}, {Lane::recent, 2}});
        h.normal.fromApp = mail;
        v.show(SwitcherConfig::allWindows(), ModifierSet::command);
        // The modifiers are set in two places: the state that can be read from the keys and the
        // change that is reported to the session. Both have to agree.
        h.keys.modifiers = commandOption;
        h.changeModifiers(commandOption);
        // A failed ASSERT leaves this helper but not the test that called it, so the caller
        // carries on and its own expectations fail as well.
        ASSERT_TRUE(h.session->isExplaining());
    }
    std::size_t count(const std::string& entry) const {
        // Counts entries that match in full, so "layout" does not count an entry that merely
        // begins with it.
        return std::count(h.journal.begin(), h.journal.end(), entry);
    }
};

// MARK: style and banner

struct StyleRow {
    // setting is what the user chose and style is what ends up drawn. The two differ when access
    // is missing or a search is running. An empty banner means that none is shown.
    const char* name;
    SwitcherStyle setting;
    bool screenRecording;
    bool searching;
    SwitcherStyle style;
    std::optional<Banner> banner;
};

// The fixture is already a Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
struct StyleTest : SwitcherViewModelTest, ::testing::WithParamInterface<StyleRow> {};

TEST_P(StyleTest, FollowsSettingPermissionAndSearch) {
    const auto& row = GetParam();
    // Setting and permission are in place before the session opens, and style and banner are then
    // read from the model on demand.
    v.change([&](FerrowSettings& s) { s.style = row.setting; });
    v.permissions.granted.screenRecording = row.screenRecording;
    if (row.searching)
        search();
    else
        v.show();

    EXPECT_EQ(model.style(), row.style);
    EXPECT_EQ(model.banner(), row.banner);
}

// A search turns previews and icons alike into a list, and so does missing access for previews.
// The banner depends on the setting and the permission alone: it is there for previews without
// access, with or without a search, and absent for a list or icons without access.
INSTANTIATE_TEST_SUITE_P(
    Rows, StyleTest,
    ::testing::Values(
        StyleRow{"previews", SwitcherStyle::previews, true, false, SwitcherStyle::previews, {}},
        StyleRow{"previewsWithoutAccess", SwitcherStyle::previews, false, false,
                 SwitcherStyle::list, Banner::previewsOff},
        // The banner asks about the setting, not the style drawn.
        StyleRow{"listWithoutAccess", SwitcherStyle::list, false, false, SwitcherStyle::list, {}},
        StyleRow{
            "iconsWithoutAccess", SwitcherStyle::icons, false, false, SwitcherStyle::icons, {}},
        StyleRow{"searchingPreviews", SwitcherStyle::previews, true, true, SwitcherStyle::list, {}},
        StyleRow{"searchingIcons", SwitcherStyle::icons, true, true, SwitcherStyle::list, {}},
        StyleRow{"searchingWithoutAccess", SwitcherStyle::previews, false, true,
                 SwitcherStyle::list, Banner::previewsOff}),
    [](const auto& info) { return std::string(info.param.name); });

// The list style comes from having a query, not from the session being sticky, so icons stay icons
// until something is typed.
TEST_F(SwitcherViewModelTest, StickyWithoutQueryKeepsTheSettingsStyle) {
    v.change([](FerrowSettings& s) { s.style = SwitcherStyle::icons; });
    h.session->openSticky(SwitcherConfig::allWindows());
    EXPECT_EQ(model.style(), SwitcherStyle::icons);
}

// Three conditions have to meet for the banner: adaptive order, learning switched on, and
// suggestions that are resting. Each row after the first takes away exactly one of them.
struct RestingRow {
    const char* name;
    ArrangeMode arrange;
    bool learn;
    bool resting;
    std::optional<Banner> banner;
};

struct RestingBannerTest : SwitcherViewModelTest, ::testing::WithParamInterface<RestingRow> {};

TEST_P(RestingBannerTest, NeedsAdaptiveLearningThatRests) {
    const auto& row = GetParam();
    v.change([&](FerrowSettings& s) {
        s.arrange = row.arrange;
        s.learnFromSwitching = row.learn;
    });
    // No session is opened here: the banner follows from settings and state, so it can be read
    // while the session is idle.
    v.resting = row.resting;
    EXPECT_EQ(model.banner(), row.banner);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RestingBannerTest,
    ::testing::Values(RestingRow{"resting", ArrangeMode::adaptive, true, true,
                                 Banner::suggestionsResting},
                      RestingRow{"notResting", ArrangeMode::adaptive, true, false, {}},
                      RestingRow{"learningOff", ArrangeMode::adaptive, false, true, {}},
                      RestingRow{"recentOrder", ArrangeMode::recent, true, true, {}},
                      RestingRow{"mostUsedOrder", ArrangeMode::mostUsed, true, true, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Both conditions are set at once, because a model that checked resting first would still pass the
// tables above. The settings stay at their defaults, which have previews as the style.
TEST_F(SwitcherViewModelTest, PreviewsOffOutranksResting) {
    v.permissions.granted.screenRecording = false;
    v.resting = true;
    EXPECT_EQ(model.banner(), Banner::previewsOff);
}

// MARK: selection and numbers

TEST_F(SwitcherViewModelTest, NumbersTheFirstNineItemsAcrossSections) {
    // The sections hold 1 + 2 + 9 = 12 items and counting does not restart between them. Number 9
    // therefore goes to the sixth recent item, and the last three get none.
    h.normal = layoutOf({{Lane::previous, 1}, {Lane::likelyNext, 2}, {Lane::recent, 9}});
    v.show();
    const auto items = h.session->layout().items();
    ASSERT_EQ(items.size(), 12u);
    for (std::size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(model.number(items[i]), i < 9 ? std::optional<int>(int(i) + 1) : std::nullopt)
            << items[i].title;

    // A copy of a listed item with another target has no number, although its title and app are
    // still those of item 1. The lookup goes by target.
    SwitcherItem unlisted = items[0];
    unlisted.target = window(99);
    EXPECT_EQ(model.number(unlisted), std::nullopt);
}

// The same window is listed twice, as first of three recent items and again in the tabs lane. By
// position the repeat would be number 4, but it gets 1, so both rows show the key that picks the
// window.
TEST_F(SwitcherViewModelTest, NumbersFollowTheFirstItemWithTheTarget) {
    h.normal = layoutOf({{Lane::recent, 3}});
    // Taken as a copy, not a reference, since its lane is changed and the sections vector may move
    // its elements when the new section is added.
    auto repeat = h.normal.sections[0].items[0];
    repeat.lane = Lane::tabs;
    h.normal.sections.push_back({Lane::tabs, "tabs", {repeat}});
    v.show();
    EXPECT_EQ(model.number(h.session->layout().sections[1].items[0]), 1);
}

TEST_F(SwitcherViewModelTest, NoNumbersWithNumberKeysOff) {
    v.change([](FerrowSettings& s) { s.showNumberKeys = false; });
    v.show();
    EXPECT_EQ(model.number(h.session->layout().items()[0]), std::nullopt);
}

// Opening a sticky session is not enough to hide the numbers: the second item still has 2. They
// disappear once the query has text.
TEST_F(SwitcherViewModelTest, SearchHidesNumbersButAnEmptyQueryShowsThem) {
    h.session->openSticky(SwitcherConfig::allWindows());
    EXPECT_EQ(model.number(h.session->layout().items()[1]), 2);

    h.results["q"] = layoutOf({{Lane::results, 2}}, 50);
    h.session->setQuery("q");
    for (const auto& item : h.session->layout().items())
        EXPECT_EQ(model.number(item), std::nullopt);
}

TEST_F(SwitcherViewModelTest, SelectionComparesTheWholeTarget) {
    v.show();
    const auto items = h.session->layout().items();
    EXPECT_TRUE(model.isSelected(items[0]));
    EXPECT_FALSE(model.isSelected(items[1]));

    // An app with the same number as the selected window is another target.
    SwitcherItem app = items[0];
    // Carries the window's number over into an app target. The values are equal but the
    // alternatives of the variant are not, so a comparison by number alone would wrongly report
    // this item as selected.
    app.target = AppTarget{static_cast<ProcessID>(std::get<WindowTarget>(items[0].target).number)};
    EXPECT_FALSE(model.isSelected(app));

    // With the session over there is no selection, so even the item that was selected a moment ago
    // no longer is.
    h.session->cancel();
    EXPECT_FALSE(model.isSelected(items[0]));
}

// MARK: key hints

// The keys by their Linux names: option is Super and Control is Ctrl.
const Hints stickyHints{
    {{"Enter"}, "Switch"}, {{"↑", "↓"}, "Move"}, {{"Backspace"}, "Clear"}, {{"Esc"}, "Close"}};
// Two actions carry the label Close: Esc closes the panel in the sticky list, while W is the key
// in this one. The two Why hints differ just in the key to hold, and no row expects both.
const palem::KeyHint next{{"Tab"}, "Next"}, back{{"Shift", "Tab"}, "Back"}, jump{{"1–9"}, "Jump"},
    find{{"/"}, "Search"}, close{{"W"}, "Close"}, minimise{{"M"}, "Minimise"}, quit{{"Q"}, "Quit"},
    whyOption{{"Super"}, "Why"}, whyControl{{"Ctrl"}, "Why"};

// arrange gets the whole fixture, so a row can change settings, permissions or layout and then
// open the session in its own way. A row that opens nothing leaves the session idle.
struct HintsRow {
    const char* name;
    std::function<void(SwitcherViewModelTest&)> arrange;
    Hints hints;
};

struct HintsTest : SwitcherViewModelTest, ::testing::WithParamInterface<HintsRow> {};

TEST_P(HintsTest, ListsTheHintsThatApply) {
    // The starting layout has a likelyNext lane because the Why hint depends on one. It is set
    // before arrange runs, so a row can still replace it.
    h.normal = layoutOf({{Lane::previous, 1}, {Lane::likelyNext, 1}, {Lane::recent, 2}});
    GetParam().arrange(*this);
    EXPECT_EQ(model.hints(), GetParam().hints);
}

const auto showDefault = [](SwitcherViewModelTest& t) { t.v.show(); };

// The style drawn decides the window keys: previews offer W, M and Q, a list offers W alone, and
// icons offer none. Switching number keys off removes Jump, and a layout without a likelyNext lane
// removes Why. An empty layout leaves nothing but Esc, whether the session is idle, shown or
// sticky.
INSTANTIATE_TEST_SUITE_P(
    Rows, HintsTest,
    ::testing::Values(
        HintsRow{"idleAndEmpty", [](SwitcherViewModelTest&) {}, {{{"Esc"}, "Close"}}},
        HintsRow{"shownAndEmpty",
                 [](SwitcherViewModelTest& t) {
                     t.h.normal = SwitcherLayout::empty();
                     t.v.show();
                 },
                 {{{"Esc"}, "Close"}}},
        HintsRow{"stickyAndEmpty",
                 [](SwitcherViewModelTest& t) {
                     t.h.normal = SwitcherLayout::empty();
                     t.h.session->openSticky(SwitcherConfig::allWindows());
                 },
                 {{{"Esc"}, "Close"}}},
        HintsRow{
            "sticky",
            [](SwitcherViewModelTest& t) { t.h.session->openSticky(SwitcherConfig::allWindows()); },
            stickyHints},
        HintsRow{"full", showDefault, {next, back, jump, find, close, minimise, quit, whyOption}},
        HintsRow{"numberKeysOff",
                 [](SwitcherViewModelTest& t) {
                     t.v.change([](FerrowSettings& s) { s.showNumberKeys = false; });
                     t.v.show();
                 },
                 {next, back, find, close, minimise, quit, whyOption}},
        HintsRow{"icons",
                 [](SwitcherViewModelTest& t) {
                     t.v.change([](FerrowSettings& s) { s.style = SwitcherStyle::icons; });
                     t.v.show();
                 },
                 {next, back, jump, find, whyOption}},
        HintsRow{"list",
                 [](SwitcherViewModelTest& t) {
                     t.v.change([](FerrowSettings& s) { s.style = SwitcherStyle::list; });
                     t.v.show();
                 },
                 {next, back, jump, find, close, whyOption}},
        // Previews drawn as a list: the style drawn decides.
        HintsRow{"previewsWithoutAccess",
                 [](SwitcherViewModelTest& t) {
                     t.v.permissions.granted.screenRecording = false;
                     t.v.show();
                 },
                 {next, back, jump, find, close, whyOption}},
        HintsRow{"noLikelyNextLane",
                 [](SwitcherViewModelTest& t) {
                     t.h.normal = layoutOf({{Lane::previous, 1}, {Lane::recent, 2}});
                     t.v.show();
                 },
                 {next, back, jump, find, close, minimise, quit}},
        HintsRow{"optionTab",
                 [](SwitcherViewModelTest& t) {
                     // Option is already held to keep this switcher open, so it cannot also ask
                     // for the explanation. The hint names Control instead.
                     t.v.show(switcherOn(ModifierSet::option), ModifierSet::option);
                 },
                 {next, back, jump, find, close, minimise, quit, whyControl}},
        HintsRow{"controlOptionTab",
                 [](SwitcherViewModelTest& t) {
                     // Control and Option are both part of this shortcut. The hint names Control
                     // here too: having Option in the shortcut is what decides.
                     const ModifierSet held{ModifierSet::control, ModifierSet::option};
                     t.v.show(switcherOn(held), held);
                 },
                 {next, back, jump, find, close, minimise, quit, whyControl}},
        HintsRow{"switcherWithoutShortcut",
                 [](SwitcherViewModelTest& t) { t.v.show(switcherWith(8, std::nullopt)); },
                 {next, back, jump, find, close, minimise, quit, whyOption}}),
    [](const auto& info) { return std::string(info.param.name); });

// The hint is about the layout, not the selected item. If it came and went with the selection, the
// row of hints would shift while the user moves through the list.
TEST_F(SwitcherViewModelTest, WhyHintDoesNotDependOnTheSelection) {
    h.normal = layoutOf({{Lane::previous, 1}, {Lane::likelyNext, 1}, {Lane::recent, 2}});
    v.show();
    const auto onPrevious = model.hints();
    h.session->move(1);
    // Confirms that the move did land on the suggestion. Without this check the comparison that
    // follows could pass with the selection still on the previous item.
    ASSERT_TRUE(model.isSelected(h.session->layout().sections[1].items[0]));
    EXPECT_EQ(model.hints(), onPrevious);
    h.session->move(1);
    EXPECT_EQ(model.hints(), onPrevious);
}

// MARK: footer

struct FooterRow {
    // compact picks the shorter wording for a narrow footer. A lead of nullopt means that the
    // footer starts with no text at all.
    const char* name;
    std::function<void(SwitcherViewModelTest&)> arrange;
    bool compact;
    std::optional<std::string> lead;
};

struct FooterTest : SwitcherViewModelTest, ::testing::WithParamInterface<FooterRow> {};

TEST_P(FooterTest, LeadsWithLearningOrTheKeysToRelease) {
    GetParam().arrange(*this);
    EXPECT_EQ(model.footerLead(GetParam().compact), GetParam().lead);
}

// Sets the flag on the layout the session is about to take, so it has to come before show.
const auto showLearning = [](SwitcherViewModelTest& t) {
    t.h.normal.isStillLearning = true;
    t.v.show();
};

// Learning takes precedence: those rows hold a key down too, yet the release text does not appear.
// compact shortens the learning text and leaves the release text as it is. A sticky session has no
// key to release and an empty layout has nothing to switch to, so both go without a lead.
INSTANTIATE_TEST_SUITE_P(
    Rows, FooterTest,
    ::testing::Values(FooterRow{"learningCompact", showLearning, true, "Learning your habits"},
                      FooterRow{"learningFull", showLearning, false,
                                "Learning your habits · suggestions start once Ferrow is sure"},
                      FooterRow{"commandOnly", [](SwitcherViewModelTest& t) { t.v.show(); }, false,
                                "Release Alt to switch"},
                      FooterRow{"commandOnlyCompact", [](SwitcherViewModelTest& t) { t.v.show(); },
                                true, "Release Alt to switch"},
                      FooterRow{
                          "switcherWithoutShortcut",
                          [](SwitcherViewModelTest& t) { t.v.show(switcherWith(8, std::nullopt)); },
                          false, "Release Alt to switch"},
                      FooterRow{"superTab",
                                [](SwitcherViewModelTest& t) {
                                    t.v.show(switcherOn(ModifierSet::option), ModifierSet::option);
                                },
                                false, "Release Super to switch"},
                      // Built shift first: the keys still come in the order Ctrl, Shift, Super.
                      FooterRow{"controlOptionShift",
                                [](SwitcherViewModelTest& t) {
                                    // The set is built in a different order from the one expected
                                    // in the text, so the order has to come from the formatting
                                    // and not from how the shortcut was put together.
                                    const ModifierSet held{ModifierSet::shift, ModifierSet::option,
                                                           ModifierSet::control};
                                    t.v.show(switcherOn(held), held);
                                },
                                false, "Release Ctrl+Shift+Super to switch"},
                      FooterRow{"sticky",
                                [](SwitcherViewModelTest& t) {
                                    t.h.session->openSticky(SwitcherConfig::allWindows());
                                },
                                false, std::nullopt},
                      FooterRow{"empty",
                                [](SwitcherViewModelTest& t) {
                                    t.h.normal = SwitcherLayout::empty();
                                    t.v.show();
                                },
                                false, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// MARK: size row and lanes

struct MetricsRow {
    // size is the setting, while row is the size whose measurements are in force once the width is
    // known. lanes tells whether the sections stand side by side.
    const char* name;
    SwitcherSize size;
    SwitcherStyle style;
    double maxWidth;
    SwitcherSize row;
    bool lanes;
};

struct MetricsTest : SwitcherViewModelTest, ::testing::WithParamInterface<MetricsRow> {};

// Six windows in one lane: 6 tiles, 5 gaps of 2, 12 for the lane, 8 around.
TEST_P(MetricsTest, FallsBackToSmallWhenLanesDoNotFit) {
    const auto& row = GetParam();
    v.change([&](FerrowSettings& s) {
        s.size = row.size;
        s.style = row.style;
    });
    h.normal = layoutOf({{Lane::recent, 6}});
    v.show();
    // The session is opened first, since the fit depends on the number of items in its layout. The
    // height stays at its default because the fit tested here is one of width.
    model.setMaxSize(row.maxWidth, 700);

    EXPECT_EQ(model.metrics(), SwitcherMetrics::forSize(row.row));
    EXPECT_EQ(model.usesLanes(), row.lanes);
}

// The widths sit on either side of each limit. At 1158 six large previews just fit. One less
// forces the small row, which needs 846 and so still fits in lanes. At 845 even that is one short:
// the small row stays and the lanes are given up. There is no size below small, so a small setting
// at 845 ends the same way.
INSTANTIATE_TEST_SUITE_P(Rows, MetricsTest,
                         ::testing::Values(
                             // Large previews need 6 × 188 + 10 + 20 = 1158.
                             MetricsRow{"largeFits", SwitcherSize::large, SwitcherStyle::previews,
                                        1158, SwitcherSize::large, true},
                             // Small previews need 6 × 136 + 30 = 846.
                             MetricsRow{"largeFallsBackToSmallLanes", SwitcherSize::large,
                                        SwitcherStyle::previews, 1157, SwitcherSize::small, true},
                             MetricsRow{"largeFallsBackToSmallGrid", SwitcherSize::large,
                                        SwitcherStyle::previews, 845, SwitcherSize::small, false},
                             MetricsRow{"smallGrid", SwitcherSize::small, SwitcherStyle::previews,
                                        845, SwitcherSize::small, false},
                             // Medium icons need 6 × 78 + 30 = 498; small icons 6 × 64 + 30 = 414.
                             MetricsRow{"mediumIconsFit", SwitcherSize::medium,
                                        SwitcherStyle::icons, 498, SwitcherSize::medium, true},
                             MetricsRow{"mediumIconsFallBack", SwitcherSize::medium,
                                        SwitcherStyle::icons, 497, SwitcherSize::small, true},
                             // A list keeps the setting's row however narrow the panel.
                             MetricsRow{"listKeepsItsRow", SwitcherSize::large, SwitcherStyle::list,
                                        300, SwitcherSize::large, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// At 900 wide, six large previews would need 1158 and fall back to the small row. Since a list is
// what is drawn, that sum must not be applied, and the large row stays.
TEST_F(SwitcherViewModelTest, LanesAreMeasuredInTheStyleDrawn) {
    // Previews without access are drawn as a list: the list keeps the large row.
    v.change([](FerrowSettings& s) { s.size = SwitcherSize::large; });
    v.permissions.granted.screenRecording = false;
    h.normal = layoutOf({{Lane::recent, 6}});
    v.show();
    model.setMaxSize(900, 700);
    EXPECT_EQ(model.metrics(), SwitcherMetrics::forSize(SwitcherSize::large));
}

TEST_F(SwitcherViewModelTest, MaxSizeStartsAtItsDefaultsAndAnnouncesOnlyChanges) {
    EXPECT_EQ(model.maxWidth(), 1200);
    EXPECT_EQ(model.maxHeight(), 700);
    // Counts announcements for as long as watch holds the subscription. Setting the default size
    // again is silent. The two calls after it change one side each, first the width and then the
    // height, and make one announcement apiece.
    int announced = 0;
    auto watch = model.objectWillChange.sink([&] { ++announced; });

    model.setMaxSize(1200, 700);
    EXPECT_EQ(announced, 0);
    model.setMaxSize(1000, 700);
    model.setMaxSize(1000, 600);
    EXPECT_EQ(announced, 2);
    EXPECT_EQ(model.maxWidth(), 1000);
    EXPECT_EQ(model.maxHeight(), 600);
}

// MARK: pointer

struct PointerRow {
    // The place of the pointer when the panel appeared, or nullopt when it is not known. Without
    // it there is nothing to measure from, and no position counts as a move.
    std::optional<SwitcherViewModel::Point> atShow;
    SwitcherViewModel::Point pointer;
    bool moved;
};

struct PointerTest : SwitcherViewModelTest, ::testing::WithParamInterface<PointerRow> {};

// The panel may open right under a resting pointer, and such a pointer must not take the selection
// away from the keyboard. Hover counts only after a real move.
TEST_P(PointerTest, HoverWaitsForMoreThanThreePoints) {
    model.setPointerAtShow(GetParam().atShow);
    EXPECT_EQ(model.pointerAtShow(), GetParam().atShow);
    EXPECT_EQ(model.pointerHasMoved(GetParam().pointer), GetParam().moved);
}

// Each axis is measured on its own. From (100, 100) to (103, 103) is more than 4 in a straight
// line, but 3 on each axis, so it is not a move. 103.5 on one axis is enough, as is 96 with the
// other axis at 102. Exactly 3 is still within the limit, and the direction and the sign of the
// coordinates make no difference.
INSTANTIATE_TEST_SUITE_P(Rows, PointerTest,
                         ::testing::Values(PointerRow{std::nullopt, {500, 500}, false},
                                           PointerRow{{{100, 100}}, {100, 100}, false},
                                           PointerRow{{{100, 100}}, {103, 103}, false},
                                           PointerRow{{{100, 100}}, {97, 97}, false},
                                           PointerRow{{{100, 100}}, {103.5, 100}, true},
                                           PointerRow{{{100, 100}}, {100, 96.5}, true},
                                           PointerRow{{{100, 100}}, {96, 102}, true},
                                           PointerRow{{{-50, -50}}, {-54, -50}, true}));

// MARK: explanation

TEST_F(SwitcherViewModelTest, ExplainsTheSelectedSuggestion) {
    explainFirstSuggestion();
    const auto suggested = h.session->layout().items()[0].app;
    // Learned probabilities are keyed by the two bundle IDs, from and then suggested, joined by
    // ">". The entry is added after the session has opened, so the explanation must look it up
    // when it is asked for.
    v.probabilities[mail.bundleID + ">" + suggested.bundleID] = 0.46;
    EXPECT_EQ(model.explanation(), (WhyExplanation{mail, suggested, 0.46}));
}

// An empty probability stands for a pair nothing has been learned about. An empty shown means that
// no explanation is given at all.
struct ProbabilityRow {
    const char* name;
    std::optional<double> probability;
    std::optional<double> shown;
};

struct ProbabilityTest : SwitcherViewModelTest, ::testing::WithParamInterface<ProbabilityRow> {};

TEST_P(ProbabilityTest, ClampsTheLearnedProbability) {
    explainFirstSuggestion();
    const auto suggested = h.session->layout().items()[0].app;
    if (GetParam().probability)
        v.probabilities[mail.bundleID + ">" + suggested.bundleID] = *GetParam().probability;
    const auto explanation = model.explanation();
    // Stops here when one side has a value and the other does not, so the probabilities are
    // compared only when both exist.
    ASSERT_EQ(explanation.has_value(), GetParam().shown.has_value());
    if (explanation) {
        EXPECT_EQ(explanation->probability, *GetParam().shown);
    }
}

// Values outside the range are pulled to its nearest end, infinity included. NaN has no nearest
// end, as it compares as neither below nor above anything, and is treated like an unknown pair.
// Zero is a value like any other and still gives an explanation.
INSTANTIATE_TEST_SUITE_P(
    Rows, ProbabilityTest,
    ::testing::Values(ProbabilityRow{"unknown", std::nullopt, std::nullopt},
                      ProbabilityRow{"notANumber", std::numeric_limits<double>::quiet_NaN(),
                                     std::nullopt},
                      ProbabilityRow{"aboveOne", 1.7, 1.0},
                      ProbabilityRow{"infinite", std::numeric_limits<double>::infinity(), 1.0},
                      ProbabilityRow{"negative", -0.2, 0.0}, ProbabilityRow{"zero", 0.0, 0.0},
                      ProbabilityRow{"one", 1.0, 1.0}),
    [](const auto& info) { return std::string(info.param.name); });

// Takes away one condition at a time. The explanation is asserted to exist before each step, so an
// empty result afterwards is due to that step and not to an earlier one.
TEST_F(SwitcherViewModelTest, NoExplanationWithoutAReasonOrOnceOptionIsLetGo) {
    explainFirstSuggestion();
    const auto suggested = h.session->layout().items()[0].app;
    v.probabilities[mail.bundleID + ">" + suggested.bundleID] = 0.5;
    ASSERT_TRUE(model.explanation());

    // Onto a recent item, which has no reason.
    h.session->move(1);
    EXPECT_EQ(model.explanation(), std::nullopt);
    h.session->move(-1);
    ASSERT_TRUE(model.explanation());

    // Option let go.
    h.keys.modifiers = ModifierSet::command;
    // The session learns about the released key from this call; changing the stored modifiers
    // alone would not tell it.
    h.changeModifiers(ModifierSet::command);
    EXPECT_EQ(model.explanation(), std::nullopt);
}

TEST_F(SwitcherViewModelTest, NoExplanationWithoutFromApp) {
    explainFirstSuggestion();
    // Resetting the app in the source layout has no effect on the session until it rebuilds.
    // Explaining is then asserted once more, so the missing explanation cannot be put down to
    // Option having been let go.
    h.normal.fromApp.reset();
    h.session->rebuildLayout();
    h.changeModifiers(commandOption);
    ASSERT_TRUE(h.session->isExplaining());
    v.probabilities.clear();
    for (const auto& item : h.session->layout().items())
        v.probabilities["" + std::string(">") + item.app.bundleID] = 0.5;
    EXPECT_EQ(model.explanation(), std::nullopt);
}

// MARK: pin and never show

struct AppListRow {
    // Shared by the pin and never show tables. writes and rebuilds are separate because a call can
    // leave the stored list alone and still lay out the panel again.
    const char* name;
    std::vector<AppRef> before;
    AppRef app;
    std::vector<AppRef> after;
    bool writes;
    bool rebuilds;
};

struct PinTest : SwitcherViewModelTest, ::testing::WithParamInterface<AppListRow> {};

TEST_P(PinTest, AppendsThroughTheStoreAndRebuilds) {
    const auto& row = GetParam();
    v.change([&](FerrowSettings& s) { s.pins = row.before; });
    v.show();
    // Opening the session has already written to the journal, its first layout included. Clearing
    // it here leaves the entries made by pin.
    h.journal.clear();
    const int writes = v.defaults.writes;
    int announced = 0;
    auto watch = model.objectWillChange.sink([&] { ++announced; });

    model.pin(row.app);

    EXPECT_EQ(v.settings.current().pins, row.after);
    // Compares by "more than before" and not by an exact count, so it does not matter how many
    // values the store writes for one change.
    EXPECT_EQ(v.defaults.writes > writes, row.writes);
    EXPECT_EQ(count("layout"), row.rebuilds ? 1u : 0u);
    // A call that does nothing has to be silent as well. When the layout is rebuilt the number of
    // announcements is left open.
    if (!row.rebuilds) {
        EXPECT_EQ(announced, 0);
    }
}

// An app that is pinned with the same name and bundle ID ends the call at once. One with the same
// ID and another name gets past that check, but the store keeps the entry it has: nothing is
// written, "Post" does not replace "Mail", and the layout is still rebuilt.
INSTANTIATE_TEST_SUITE_P(
    Rows, PinTest,
    ::testing::Values(
        AppListRow{"new", {mail}, safari, {mail, safari}, true, true},
        AppListRow{"alreadyPinned", {mail, safari}, safari, {mail, safari}, false, false},
        AppListRow{"sameBundleOtherName", {mail}, {mail.bundleID, "Post"}, {mail}, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct NeverShowTest : SwitcherViewModelTest, ::testing::WithParamInterface<AppListRow> {};

// Differs from pinning in the repeat: an app that is already on the list is not written again, yet
// the layout is rebuilt once even then.
TEST_P(NeverShowTest, AppendsThroughTheStoreAndAlwaysRebuilds) {
    const auto& row = GetParam();
    v.change([&](FerrowSettings& s) { s.neverShow = row.before; });
    v.show();
    h.journal.clear();
    const int writes = v.defaults.writes;

    model.neverShow(row.app);

    EXPECT_EQ(v.settings.current().neverShow, row.after);
    EXPECT_EQ(v.defaults.writes > writes, row.writes);
    EXPECT_EQ(count("layout"), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, NeverShowTest,
    ::testing::Values(
        AppListRow{"new", {mail}, safari, {mail, safari}, true, true},
        AppListRow{"repeat", {mail}, mail, {mail}, false, true},
        AppListRow{"sameBundleOtherName", {mail}, {mail.bundleID, "Post"}, {mail}, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// MARK: rules, banners and settings

void expectNewRule(const std::optional<AppRule>& rule, const AppRef& app,
                   const std::vector<AppRef>& alwaysNext) {
    // Everything below dereferences the optional, so an empty rule has to end the helper here.
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->app, app);
    // An empty arrange leaves the order to the general setting; the new rule does not override it.
    EXPECT_EQ(rule->arrange, std::nullopt);
    EXPECT_EQ(rule->alwaysNext, alwaysNext);
    EXPECT_FALSE(rule->tabsFirst);
    EXPECT_TRUE(rule->hidden.empty());
    EXPECT_TRUE(rule->isEnabled);
    // A default id would be the same for every rule. A new rule needs one of its own, so that it
    // can be told from others for the same app.
    EXPECT_NE(rule->id, platform::UUID{});
}

TEST_F(SwitcherViewModelTest, AddRuleEndsTheSessionThenEditsARuleForTheFromApp) {
    h.normal.fromApp = mail;
    v.show();
    h.journal.clear();
    model.addRule();

    EXPECT_EQ(h.state(), State::idle);
    // The session is fully torn down before the editor opens: keys stop, the selection is cleared
    // and the cancellation is reported, and the rule comes last. The other order would open the
    // editor while the panel was still taking keys.
    EXPECT_EQ(h.journal, (std::vector<std::string>{"keys.stop", "selection:-", "cancelled",
                                                   "editRule:" + mail.bundleID}));
    ASSERT_EQ(v.router->editedRules.size(), 1u);
    expectNewRule(v.router->editedRules[0], mail, {});

    // Each rule is new.
    model.addRule();
    ASSERT_EQ(v.router->editedRules.size(), 2u);
    EXPECT_NE(v.router->editedRules[0]->id, v.router->editedRules[1]->id);
}

// An empty optional is still passed on, which is why the size is checked first: the editor is
// asked for once, with no app filled in. That differs from not being asked for at all.
TEST_F(SwitcherViewModelTest, AddRuleWithoutFromAppEditsABlankRule) {
    v.show();
    model.addRule();
    ASSERT_EQ(v.router->editedRules.size(), 1u);
    EXPECT_EQ(v.router->editedRules[0], std::nullopt);
}

TEST_F(SwitcherViewModelTest, MakeRuleTurnsTheSuggestionIntoAlwaysNext) {
    v.show();
    h.journal.clear();
    // The layout shown here has no fromApp, so both apps of the rule can come only from the
    // explanation passed in.
    model.makeRule(WhyExplanation{mail, safari, 0.7});

    EXPECT_EQ(h.state(), State::idle);
    ASSERT_EQ(count("cancelled"), 1u);
    EXPECT_EQ(h.journal.back(), "editRule:" + mail.bundleID);
    ASSERT_EQ(v.router->editedRules.size(), 1u);
    expectNewRule(v.router->editedRules[0], mail, {safari});
}

// The block is recorded first, while the session is still open, and the three steps that end the
// session follow. Recording it later would let code that reacts to the end of the session run
// without knowing of the block.
TEST_F(SwitcherViewModelTest, BlockSuggestionBlocksBeforeTheSessionEnds) {
    v.show();
    h.journal.clear();
    model.blockSuggestion(WhyExplanation{mail, safari, 0.7});
    EXPECT_EQ(h.journal, (std::vector<std::string>{"block:" + mail.bundleID + ">" + safari.bundleID,
                                                   "keys.stop", "selection:-", "cancelled"}));
    EXPECT_EQ(h.state(), State::idle);
}

struct BannerActionRow {
    Banner banner;
    std::string routed;
};

struct BannerActionTest : SwitcherViewModelTest, ::testing::WithParamInterface<BannerActionRow> {};

TEST_P(BannerActionTest, EndsTheSessionThenRoutes) {
    v.show();
    h.journal.clear();
    model.bannerAction(GetParam().banner);
    // Guards the index in the line that follows: size() is unsigned, so with fewer than two
    // entries the subtraction would wrap around to a huge number.
    ASSERT_GE(h.journal.size(), 2u);
    // The entry right before the routed one has to be the cancellation, so nothing may happen
    // between the end of the session and the opening of the settings.
    EXPECT_EQ(h.journal[h.journal.size() - 2], "cancelled");
    EXPECT_EQ(h.journal.back(), GetParam().routed);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BannerActionTest,
    ::testing::Values(BannerActionRow{Banner::previewsOff, "openScreenRecordingSettings"},
                      BannerActionRow{Banner::suggestionsResting, "openSettings:Learning"}));

// The "-" in the last entry stands for no particular page, in contrast to "openSettings:Learning",
// which the resting banner asks for.
TEST_F(SwitcherViewModelTest, OpenSettingsEndsTheSessionThenOpensAsItLastWas) {
    v.show();
    h.journal.clear();
    model.openSettings();
    EXPECT_EQ(h.journal, (std::vector<std::string>{"keys.stop", "selection:-", "cancelled",
                                                   "openSettings:-"}));
}

// The journal holds nothing but the two routed entries. A cancel sent to an idle session would
// show up here as an extra entry before them.
TEST_F(SwitcherViewModelTest, IdleSessionIsNotCancelledAgain) {
    model.openSettings();
    model.bannerAction(Banner::previewsOff);
    EXPECT_EQ(h.journal,
              (std::vector<std::string>{"openSettings:-", "openScreenRecordingSettings"}));
}

TEST_F(SwitcherViewModelTest, WithoutARouterActionsOnlyEndTheSession) {
    const std::vector<std::function<void(SwitcherViewModel&)>> actions{
        [](SwitcherViewModel& m) { m.addRule(); },
        [](SwitcherViewModel& m) {
            m.makeRule(WhyExplanation{mail, safari, 0.5});
        },
        [](SwitcherViewModel& m) { m.bannerAction(Banner::previewsOff); },
        [](SwitcherViewModel& m) { m.bannerAction(Banner::suggestionsResting); },
        [](SwitcherViewModel& m) { m.openSettings(); },
    };
    // The model must not keep the router alive by itself. Once the owner has let go, the actions
    // find none and skip the routing, without failing.
    v.router.reset();
    for (const auto& action : actions) {
        // Reopened in every round, because the action before it has ended the session. Without
        // this the later actions would start idle and leave no "cancelled" entry.
        v.show();
        h.journal.clear();
        action(model);
        EXPECT_EQ(h.state(), State::idle);
        EXPECT_EQ(h.journal.back(), "cancelled");
    }
}

// MARK: thumbnails

TEST_F(SwitcherViewModelTest, LoadsWindowPreviewsInItemOrder) {
    h.normal = layoutOf({{Lane::previous, 1}, {Lane::recent, 2}});
    // A reference into the second section. It is valid only until another section is added to the
    // vector further down, which may move them all.
    auto& items = h.normal.sections[1].items;
    // Copied before anything is inserted, since an insertion would leave a reference to the first
    // item pointing elsewhere.
    auto tab = items[0];
    tab.target = TabTarget{TabKey{"com.example.browser", "tab-1"}};
    auto app = items[0];
    app.target = AppTarget{42};
    items.insert(items.begin(), tab);
    items.push_back(app);
    // A fourth window, numbered 9, in a section of its own. It shows that loading continues past
    // the app item and into the next section.
    h.normal.sections.push_back(layoutOf({{Lane::recent, 1}}, 9).sections[0]);
    v.show();

    model.loadThumbnails();
    // Captures stay pending until they are answered, so the images exist only after this call. The
    // tab and the app are skipped and the windows keep the order in which the panel lists them.
    v.answerCaptures();
    EXPECT_EQ(v.provider.windows(), (std::vector<WindowNumber>{1, 2, 3, 9}));
    EXPECT_EQ(v.thumbnails.images().size(), 4u);
}

// factor is what the preview size gets multiplied by. It equals scale where that is usable, and is
// 2 where there is no screen or the value is not a number.
struct ScaleRow {
    const char* name;
    std::optional<double> scale;
    double factor;
};

struct ThumbnailScaleTest : SwitcherViewModelTest, ::testing::WithParamInterface<ScaleRow> {};

TEST_P(ThumbnailScaleTest, CapturesAtTheMetricsTimesTheScreensScale) {
    v.scale = GetParam().scale;
    v.show();
    model.loadThumbnails();
    // Has to hold before the first request is read; with no request at all the index would be out
    // of range.
    ASSERT_FALSE(v.provider.requests.empty());
    const auto& medium = SwitcherMetrics::forSize(SwitcherSize::medium);
    EXPECT_EQ(v.provider.requests[0].size, (PixelSize{medium.previewWidth * GetParam().factor,
                                                      medium.previewHeight * GetParam().factor}));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ThumbnailScaleTest,
    ::testing::Values(ScaleRow{"retina", 2, 2}, ScaleRow{"standard", 1, 1},
                      ScaleRow{"fractional", 1.5, 1.5}, ScaleRow{"noScreen", std::nullopt, 2},
                      ScaleRow{"notANumber", std::numeric_limits<double>::quiet_NaN(), 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SwitcherViewModelTest, ThumbnailScaleWithoutACallbackIsTwo) {
    // The dependencies are copied and just the scale callback is taken out, so the second model
    // works on the same session, settings and stores as the first.
    auto dependencies = v.dependencies();
    dependencies.backingScale = nullptr;
    // Removes the first model so that bare is the one under test. From here on the fixture's model
    // reference is dangling and must not be used.
    v.model.reset();
    SwitcherViewModel bare(dependencies);
    v.show();
    bare.loadThumbnails();
    ASSERT_FALSE(v.provider.requests.empty());
    const auto& medium = SwitcherMetrics::forSize(SwitcherSize::medium);
    EXPECT_EQ(v.provider.requests[0].size,
              (PixelSize{medium.previewWidth * 2, medium.previewHeight * 2}));
}

// Large previews need 1158 for six windows, so at 1000 the small row is in force. The capture has
// to match that row and not the large setting, and a scale of 1 makes the two sizes directly
// comparable.
TEST_F(SwitcherViewModelTest, ThumbnailsFollowTheRowInForce) {
    v.change([](FerrowSettings& s) { s.size = SwitcherSize::large; });
    v.scale = 1;
    h.normal = layoutOf({{Lane::recent, 6}});
    v.show();
    model.setMaxSize(1000, 700);
    model.loadThumbnails();
    ASSERT_FALSE(v.provider.requests.empty());
    const auto& small = SwitcherMetrics::forSize(SwitcherSize::small);
    EXPECT_EQ(v.provider.requests[0].size, (PixelSize{small.previewWidth, small.previewHeight}));
}

struct NoPreviewsRow {
    const char* name;
    SwitcherStyle setting;
    bool screenRecording;
};

struct NoPreviewsTest : SwitcherViewModelTest, ::testing::WithParamInterface<NoPreviewsRow> {};

// Images are captured only when they will be drawn. Icons and lists have no place for them, and
// without screen recording access the previews setting ends up as a list too.
TEST_P(NoPreviewsTest, LoadsNothingUnlessPreviewsAreDrawn) {
    v.change([&](FerrowSettings& s) { s.style = GetParam().setting; });
    v.permissions.granted.screenRecording = GetParam().screenRecording;
    v.show();
    model.loadThumbnails();
    EXPECT_TRUE(v.provider.requests.empty());
    EXPECT_FALSE(v.thumbnails.isLoading());
}

INSTANTIATE_TEST_SUITE_P(Rows, NoPreviewsTest,
                         ::testing::Values(NoPreviewsRow{"list", SwitcherStyle::list, true},
                                           NoPreviewsRow{"icons", SwitcherStyle::icons, true},
                                           NoPreviewsRow{"previewsWithoutAccess",
                                                         SwitcherStyle::previews, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The setting is previews and access is there, but a search draws a list, so the style in force
// again decides.
TEST_F(SwitcherViewModelTest, SearchResultsLoadNoPreviews) {
    search();
    model.loadThumbnails();
    EXPECT_TRUE(v.provider.requests.empty());
}

TEST_F(SwitcherViewModelTest, HidingStopsTheLoadAndKeepsOnlyLiveWindows) {
    v.show();
    model.loadThumbnails();
    v.answerCaptures();
    ASSERT_EQ(v.thumbnails.images().size(), 3u);

    // A second load, deliberately left unanswered, so that there is something to stop when the
    // panel hides.
    model.loadThumbnails();
    ASSERT_TRUE(v.thumbnails.isLoading());
    // Window 2 has gone and 77 is alive but was never captured. What remains is the overlap of
    // live windows and stored images, 1 and 3; a live window gets no entry by itself.
    v.live = std::unordered_set<WindowNumber>{1, 3, 77};
    model.panelDidHide();

    EXPECT_FALSE(v.thumbnails.isLoading());
    std::unordered_set<WindowNumber> kept;
    for (const auto& [window, image] : v.thumbnails.images())
        kept.insert(window);
    EXPECT_EQ(kept, (std::unordered_set<WindowNumber>{1, 3}));
}

TEST_F(SwitcherViewModelTest, HidingWithoutLiveWindowsKeepsEveryImage) {
    v.show();
    model.loadThumbnails();
    v.answerCaptures();
    const auto before = v.thumbnails.images();

    model.loadThumbnails();
    // No set at all means that it is not known which windows are alive. Dropping images on that
    // basis would empty the store, so all are kept while the load is still stopped.
    v.live.reset();
    model.panelDidHide();
    EXPECT_FALSE(v.thumbnails.isLoading());
    EXPECT_EQ(v.thumbnails.images(), before);
}

// MARK: announcements

TEST_F(SwitcherViewModelTest, ReannouncesSessionSettingsAndThumbnails) {
    int announced = 0;
    auto watch = model.objectWillChange.sink([&] { ++announced; });

    h.session->openSticky(SwitcherConfig::allWindows());
    // Opening a session changes several things, and how many announcements that makes is left
    // open. For settings and thumbnails below, the count has to be exact.
    EXPECT_GT(announced, 0);

    announced = 0;
    v.change([](FerrowSettings& s) { s.showNumberKeys = false; });
    EXPECT_EQ(announced, 1);
    // A change that changes nothing is not announced by the store.
    v.change([](FerrowSettings& s) { s.showNumberKeys = false; });
    EXPECT_EQ(announced, 1);

    announced = 0;
    // Loads through the store and not the model, so the announcement can come only from the model
    // listening to the store. Request and answer together make one.
    v.thumbnails.load({5}, {10, 10});
    v.answerCaptures();
    EXPECT_EQ(announced, 1);
}

TEST_F(SwitcherViewModelTest, AGoneModelHearsNothingMore) {
    // The harness has subscribers of its own, so the counts are compared with these starting
    // values and not with zero.
    const auto sessionSubscribers = h.session->objectWillChange.subscriberCount();
    const auto settingsSubscribers = v.settings.objectWillChange().subscriberCount();
    const auto thumbnailSubscribers = v.thumbnails.objectWillChange.subscriberCount();
    v.model.reset();

    EXPECT_EQ(h.session->objectWillChange.subscriberCount(), sessionSubscribers - 1);
    EXPECT_EQ(v.settings.objectWillChange().subscriberCount(), settingsSubscribers - 1);
    EXPECT_EQ(v.thumbnails.objectWillChange.subscriberCount(), thumbnailSubscribers - 1);
    // Both sources send again after the model is gone. A subscription left behind would call into
    // freed memory here, even if the counts looked right.
    h.session->openSticky(SwitcherConfig::allWindows());
    v.change([](FerrowSettings& s) { s.showNumberKeys = false; });
}

// MARK: the why value

TEST(WhyExplanationTest, MakeClampsIntoZeroToOne) {
    // made is what the factory should hold after clamping, or empty when it should refuse to make
    // a value.
    struct Row {
        double probability;
        std::optional<double> made;
    };
    const std::vector<Row> rows{{0.46, 0.46},
                                {1.7, 1.0},
                                {-0.3, 0.0},
                                {std::numeric_limits<double>::infinity(), 1.0},
                                {-std::numeric_limits<double>::infinity(), 0.0},
                                {std::numeric_limits<double>::quiet_NaN(), std::nullopt}};
    for (const auto& row : rows) {
        const auto made = WhyExplanation::make(mail, safari, row.probability);
        // The probability is printed with a failure because the rows have no names. The ASSERT
        // also ends the loop, so the rows after a mismatch are not tried.
        ASSERT_EQ(made.has_value(), row.made.has_value()) << row.probability;
        if (made) {
            EXPECT_EQ(made->probability, *row.made) << row.probability;
            EXPECT_EQ(made->from, mail);
            EXPECT_EQ(made->suggested, safari);
        }
    }
}

// 0.46 gives 4.6 and so 5, and 0.25 gives 2.5, which goes up to 3 where rounding to even would
// give 2. 0.04 and 0.0 round to 0 but are raised to 1, so that a suggestion is never explained
// with "0 times". 0.95 gives 9.5 and so 10, the upper limit.
TEST(WhyExplanationTest, CountsTenthsRoundedHalfAwayFromZeroWithinOneToTen) {
    const std::vector<std::pair<double, int>> rows{{0.46, 5}, {0.44, 4}, {0.25, 3},
                                                   {0.35, 4}, {0.04, 1}, {0.02, 1},
                                                   {0.0, 1},  {1.0, 10}, {0.95, 10}};
    for (const auto& [probability, n] : rows)
        EXPECT_EQ((WhyExplanation{mail, safari, probability}.timesOutOfTen()), n) << probability;
}

// The count comes from the same rounding as above: 0.46 becomes 5 and 0.04 becomes 1. The wording
// is fixed and keeps "times" for a count of 1 as well.
TEST(WhyExplanationTest, SentenceUsesNamesAsTheyAre) {
    EXPECT_EQ((WhyExplanation{mail, safari, 0.46}.sentence()),
              "From Mail, you went to Safari about 5 times out of 10.");
    EXPECT_EQ((WhyExplanation{{"com.example.blank", ""}, safari, 0.04}.sentence()),
              "From , you went to Safari about 1 times out of 10.");
}

// A different display name is enough to make two values unequal, even with the same bundle ID.
// Swapping the two apps does so too, since the direction is part of the meaning.
TEST(WhyExplanationTest, EqualityComparesBothAppsAndTheProbability) {
    const WhyExplanation base{mail, safari, 0.5};
    EXPECT_EQ(base, (WhyExplanation{mail, safari, 0.5}));
    EXPECT_NE(base, (WhyExplanation{{mail.bundleID, "Post"}, safari, 0.5}));
    EXPECT_NE(base, (WhyExplanation{mail, safari, 0.6}));
    EXPECT_NE(base, (WhyExplanation{safari, mail, 0.5}));
}

} // namespace
