/*
 * Checks the key-hint bar from its smallest part up: a keycap, a hint made of keycaps and a label,
 * and the bar that fits a caption, hints and action buttons into one row. The fitting tests turn
 * on idealWidth(n), the width at which the caption, the first n hints and the actions just fit;
 * setting the bar to it, or one pixel under, decides what shownCount reports. Hints without room
 * are hidden and come back when the bar widens, while a shorter list removes the extra views.
 * Existing views and buttons are otherwise reused, which the tests prove by comparing pointers.
 */
#include "PalemDesign/Components/PalemFooterButton.h"
#include "PalemDesign/Components/PalemKeyHint.h"
#include "PalemDesign/Components/PalemKeyHintBar.h"
#include "PalemDesign/Components/PalemKeycap.h"
#include "PalemDesign/Environment/Appearance.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "Tests/Support/ViewTesting.h"

#include <QImage>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using palem::AppearanceKind;
using palem::KeyHint;
using palem::PalemFooterAction;
using palem::PalemFooterButton;
using palem::PalemKeycap;
using palem::PalemKeyHint;
using palem::PalemKeyHintBar;

namespace {

// Shared by the bar tests, which rely on there being exactly three; a test that needs other labels
// changes a copy.
const std::vector<KeyHint> threeHints{
    {{"Tab"}, "Next"},
    {{"Shift", "Tab"}, "Back"},
    {{"/"}, "Search"},
};

// Without a callback the action holds an empty function, which is enough for tests that only look
// at layout.
PalemFooterAction settingsAction(std::function<void()> run = {}) {
    return {"gearshape", "Settings", QStringLiteral("switcher.settings"), std::move(run)};
}

std::vector<PalemFooterAction> oneAction(std::function<void()> run = {}) {
    std::vector<PalemFooterAction> actions;
    actions.push_back(settingsAction(std::move(run)));
    return actions;
}

// Looks for one exact match, leaving alpha out. Blended edge pixels do not count, so the colour
// has to appear unmixed somewhere. An image of no size gives false.
bool containsColour(const QImage& image, const QColor& colour) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).rgb() == colour.rgb())
                return true;
    return false;
}

// ---- keycaps

struct KeycapRow {
    const char* key;
    // True when the cap is expected to be exactly 18 wide, false when its text must push it wider.
    bool square;
    const char* spoken;
};

class KeycapSize : public ::testing::TestWithParam<KeycapRow> {};

TEST_P(KeycapSize, IsEighteenHighAndAtLeastEighteenWide) {
    const PalemKeycap cap(QString::fromUtf8(GetParam().key));
    EXPECT_EQ(cap.height(), 18);
    if (GetParam().square)
        EXPECT_EQ(cap.width(), 18);
    else
        EXPECT_GT(cap.width(), 18);
    // Hint and size agree, so a layout that asks the cap for its hint gives it the size it already
    // has.
    EXPECT_EQ(cap.sizeHint(), cap.size());
    EXPECT_EQ(cap.accessibleName(), QString::fromUtf8(GetParam().spoken));
}

// Arrows are spoken as words and other keys as written. An empty key still makes a full 18 by 18
// cap, with an empty name.
INSTANTIATE_TEST_SUITE_P(Keys, KeycapSize,
                         ::testing::Values(KeycapRow{"↑", true, "Up Arrow"},
                                           KeycapRow{"W", true, "W"}, KeycapRow{"", true, ""},
                                           KeycapRow{"Space", false, "Space"},
                                           KeycapRow{"1–9", false, "1–9"},
                                           KeycapRow{"Esc", false, "Esc"},
                                           KeycapRow{"Alt", false, "Alt"}));

// The size follows setKey at once, with no layout and no show. Going back to a short key shows
// that the width shrinks as well as grows.
TEST(Keycap, ChangingTheKeyResizesTheCap) {
    PalemKeycap cap("↑");
    cap.setKey("Space");
    EXPECT_GT(cap.width(), 18);
    EXPECT_EQ(cap.accessibleName(), "Space");
    cap.setKey("F");
    EXPECT_EQ(cap.width(), 18);
}

// The cap's fill follows the appearance of the window it is in.
TEST(Keycap, FillFollowsTheWindowsAppearance) {
    for (const AppearanceKind kind : {AppearanceKind::light, AppearanceKind::dark}) {
        QWidget window;
        // The appearance is forced before the cap exists, so the cap is in a window of the right
        // kind from the start.
        palem::Appearance::force(window, kind);
        // An empty key leaves no glyph in the way, so the centre pixel of the 18-pixel cap, (9,
        // 9), is pure fill.
        auto* cap = new PalemKeycap("", &window);
        const QImage image = cap->grab().toImage();
        EXPECT_EQ(image.pixelColor(9, 9).rgb(),
                  palem::Color::surfaceTertiary().resolved(kind).rgb())
            << (kind == AppearanceKind::dark ? "dark" : "light");
    }
}

// ---- hints

struct SpokenRow {
    KeyHint hint;
    const char* spoken;
};

class KeyHintSpoken : public ::testing::TestWithParam<SpokenRow> {};

TEST_P(KeyHintSpoken, ReadsTheKeysThenTheLabel) {
    const PalemKeyHint view(GetParam().hint);
    EXPECT_EQ(view.accessibleName(), QString::fromUtf8(GetParam().spoken));
}

// The last two rows cover a missing part: no keys, or an empty label, must leave no stray space in
// the spoken text.
INSTANTIATE_TEST_SUITE_P(
    Hints, KeyHintSpoken,
    ::testing::Values(SpokenRow{{{"Alt", "W"}, "Close"}, "Alt W Close"},
                      SpokenRow{{{"Shift", "Tab"}, "Back"}, "Shift Tab Back"},
                      SpokenRow{{{"↑", "↓"}, "Move"}, "Up Arrow Down Arrow Move"},
                      SpokenRow{{{"1–9"}, "Jump"}, "1–9 Jump"}, SpokenRow{{{}, "Close"}, "Close"},
                      SpokenRow{{{"Esc"}, ""}, "Esc"}));

TEST(KeyHint, WithoutKeysShowsOnlyItsLabel) {
    QWidget window;
    palem::Appearance::force(window, AppearanceKind::light);
    auto* bare = new PalemKeyHint({{}, "Close"}, &window);
    auto* keyed = new PalemKeyHint({{"Esc"}, "Close"}, &window);
    // The cap's fill serves as the sign of a cap: if it is nowhere in the picture, no cap was
    // drawn.
    const QColor capFill = palem::Color::surfaceTertiary().resolved(AppearanceKind::light);
    EXPECT_FALSE(containsColour(bare->grab().toImage(), capFill));
    EXPECT_TRUE(containsColour(keyed->grab().toImage(), capFill));
    // The labels are the same and cancel out, leaving one cap and the gap of 4 before the label.
    // Were the "Esc" cap 30 wide, the difference would be 34.
    EXPECT_EQ(keyed->width() - bare->width(), PalemKeycap::sizeFor("Esc").width() + 4);
    EXPECT_EQ(keyed->height(), 18);
}

// Both a second key and a longer label are added, so the hint has to grow, and the spoken name
// must be rebuilt from the new parts.
TEST(KeyHint, NewHintResizesAndRenames) {
    PalemKeyHint view({{"Alt"}, "Close"});
    const int before = view.width();
    view.setHint({{"Alt", "Shift"}, "Close all"});
    EXPECT_GT(view.width(), before);
    EXPECT_EQ(view.accessibleName(), "Alt Shift Close all");
}

// ---- the bar

// How many hints show at a width: the longest prefix whose row fits, else none.
struct FitRow {
    const char* name;
    // A function and not a number, because the ideal widths depend on the measured texts and are
    // known only once a bar exists.
    std::function<int(const PalemKeyHintBar&)> width;
    int shown;
};

// GoogleTest finds this by argument lookup and prints the row's name in place of its raw bytes.
void PrintTo(const FitRow& row, std::ostream* out) {
    *out << row.name;
}

class KeyHintBarFit : public ::testing::TestWithParam<FitRow> {};

TEST_P(KeyHintBarFit, ShowsTheLongestPrefixThatFits) {
    PalemKeyHintBar bar(QStringLiteral("Release Alt to switch"), threeHints, oneAction());
    bar.show();
    // Resized after showing, so the fit is worked out for this width and not for the one the bar
    // opened with.
    bar.resize(GetParam().width(bar), PalemKeyHintBar::barHeight);
    EXPECT_EQ(bar.shownCount(), GetParam().shown);
    // The hidden views must be exactly those from the shown count on. With 2 shown, views 0 and 1
    // are visible and view 2 is hidden, so no hint is dropped from the middle.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(bar.hintViews()[std::size_t(i)]->isHidden(), i >= GetParam().shown) << i;
    // The actions stay at every width in the table, including those too small for the bare row.
    EXPECT_FALSE(bar.buttons().front()->isHidden());
}

// The rows sit on the limits: a width equal to idealWidth(3) shows three hints and one pixel less
// shows two. Below idealWidth(0) the answer is still 0. The names become test names, so they must
// be unique and contain only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Widths, KeyHintBarFit,
    ::testing::Values(
        FitRow{"wide", [](const PalemKeyHintBar&) { return 2000; }, 3},
        FitRow{"exactlyAll", [](const PalemKeyHintBar& bar) { return bar.idealWidth(3); }, 3},
        FitRow{"onePixelShort", [](const PalemKeyHintBar& bar) { return bar.idealWidth(3) - 1; },
               2},
        FitRow{"exactlyTwo", [](const PalemKeyHintBar& bar) { return bar.idealWidth(2); }, 2},
        FitRow{"belowOne", [](const PalemKeyHintBar& bar) { return bar.idealWidth(1) - 1; }, 0},
        FitRow{"bareOnly", [](const PalemKeyHintBar& bar) { return bar.idealWidth(0); }, 0},
        FitRow{"narrowerThanBare",
               [](const PalemKeyHintBar& bar) { return bar.idealWidth(0) - 40; }, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The ideal widths must match how the row is really laid out: at the width of a candidate,
// nothing overlaps and everything keeps its spacing and the paddings.
TEST(KeyHintBar, RowAtEachCandidatesWidthKeepsItsSpacing) {
    // Run with and without a caption, since the caption takes both width and one more spacing.
    for (const bool lead : {true, false}) {
        PalemKeyHintBar bar(lead ? std::optional<QString>("Learning your habits") : std::nullopt,
                            threeHints, oneAction());
        bar.show();
        for (int count = 0; count <= 3; ++count) {
            bar.resize(bar.idealWidth(count), PalemKeyHintBar::barHeight);
            // Stops here on a mismatch, as the positions below would be checked against the wrong
            // set of hints.
            ASSERT_EQ(bar.shownCount(), count);
            // The running left edge expected for the next visible child. It starts at the leading
            // padding.
            int x = PalemKeyHintBar::padding;
            // Direct children only, so that whatever a hint contains is not taken for part of the
            // row. The walk needs the children in left-to-right order, caption first and then the
            // hints.
            for (QWidget* child : bar.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                // Hidden hints take no room. Buttons sit at the other end and are checked after
                // the loop.
                if (child->isHidden() || dynamic_cast<PalemFooterButton*>(child))
                    continue;
                EXPECT_EQ(child->x(), x) << "lead " << lead << ", count " << count;
                // right() is the last column inside the child, so one is added before the spacing.
                x = child->geometry().right() + 1 + PalemKeyHintBar::spacing;
            }
            // After the loop x already includes the spacing behind the last item. At an ideal
            // width the flexible gap is zero, but a second spacing still follows it, so the button
            // starts one spacing past x.
            const QWidget* button = bar.buttons().front();
            // The gap of no length still has the spacing on either side.
            EXPECT_EQ(button->x(), x + PalemKeyHintBar::spacing);
            EXPECT_EQ(button->geometry().right() + 1, bar.width() - PalemKeyHintBar::padding);
        }
    }
}

TEST(KeyHintBar, IsThirtySixHighWithCentredActionsAtTheTrailingEdge) {
    PalemKeyHintBar bar(std::nullopt, threeHints, oneAction());
    bar.show();
    // The height of 50 is asked for on purpose: the bar must keep its 36.
    bar.resize(800, 50);
    EXPECT_EQ(bar.height(), 36);
    const QWidget* button = bar.buttons().front();
    EXPECT_EQ(button->size(), QSize(22, 22));
    // The left edge is 800 - 12 - 22 = 766, and (36 - 22) / 2 = 7 centres the button vertically.
    EXPECT_EQ(button->geometry(), QRect(800 - 12 - 22, 7, 22, 22));
    // Without a caption the first hint starts at the leading padding.
    EXPECT_EQ(bar.hintViews().front()->x(), 12);
    // An 18-pixel hint in a 36-pixel bar starts at 9.
    EXPECT_EQ(bar.hintViews().front()->y(), (36 - 18) / 2);
}

TEST(KeyHintBar, WithoutHintsShowsTheCaptionAndActions) {
    PalemKeyHintBar bar(QStringLiteral("Release Alt to switch"), {}, oneAction());
    bar.show();
    bar.resize(600, 36);
    EXPECT_EQ(bar.shownCount(), 0);
    // With no hints, the bare row is all the bar can ask for, so both widths must agree.
    EXPECT_EQ(bar.idealWidth(0), bar.sizeHint().width());
    // No name is given, so this returns the first direct child, which has to be the caption.
    const auto* caption = bar.findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(caption, nullptr);
    EXPECT_FALSE(caption->isHidden());
    EXPECT_EQ(caption->x(), 12);
    EXPECT_EQ(caption->accessibleName(), "Release Alt to switch");
}

// Narrower than even the bare row: the caption and actions stay, without hints, in order.
TEST(KeyHintBar, TooNarrowForTheBareRowStillShowsIt) {
    PalemKeyHintBar bar(
        QStringLiteral("Learning your habits · suggestions start once Ferrow is sure"), threeHints,
        oneAction());
    bar.show();
    // Far too narrow for this long caption, so the row cannot fit even with the hints gone.
    bar.resize(120, 36);
    EXPECT_EQ(bar.shownCount(), 0);
    const QWidget* button = bar.buttons().front();
    EXPECT_FALSE(button->isHidden());
    EXPECT_GT(button->x(), 12) << "the actions follow the caption instead of covering it";
}

// Dropping a hint must not lose it: the third is hidden at idealWidth(2) and has to return without
// setHints being called again.
TEST(KeyHintBar, WideningBringsBackTheDroppedHints) {
    PalemKeyHintBar bar(std::nullopt, threeHints, oneAction());
    bar.show();
    bar.resize(bar.idealWidth(2), 36);
    EXPECT_EQ(bar.shownCount(), 2);
    bar.resize(bar.idealWidth(3), 36);
    EXPECT_EQ(bar.shownCount(), 3);
    EXPECT_FALSE(bar.hintViews()[2]->isHidden());
}

// The switcher hands the bar its hints on every keystroke: the bar keeps its children.
TEST(KeyHintBar, KeepsItsChildrenAcrossResizesAndNewHints) {
    PalemKeyHintBar bar(QStringLiteral("Release Alt to switch"), threeHints, oneAction());
    bar.show();
    bar.resize(bar.idealWidth(3), 36);
    // A copy of the pointers, so that later changes to the bar's own list cannot alter what is
    // compared.
    const std::vector<PalemKeyHint*> views = bar.hintViews();
    const PalemFooterButton* button = bar.buttons().front();

    // Hides two hints and brings them back, then sets equal hints, different hints and new
    // actions. None of these may create or delete a view, as the number of hints and actions stays
    // the same.
    bar.resize(bar.idealWidth(1), 36);
    bar.resize(bar.idealWidth(3), 36);
    bar.setHints(threeHints);
    std::vector<KeyHint> sticky{{{"Enter"}, "Switch"}, {{"↑", "↓"}, "Move"}, {{"Esc"}, "Close"}};
    bar.setHints(sticky);
    bar.setTrailing(oneAction());

    EXPECT_EQ(bar.hintViews(), views);
    EXPECT_EQ(bar.buttons().front(), button);
    EXPECT_EQ(bar.hints(), sticky);
    // The second view is the same object as before, now showing the second new hint.
    EXPECT_EQ(views[1]->accessibleName(), "Up Arrow Down Arrow Move");
}

TEST(KeyHintBar, NewHintsRefitAtTheSameWidth) {
    PalemKeyHintBar bar(std::nullopt, threeHints, oneAction());
    bar.show();
    bar.resize(bar.idealWidth(3), 36);
    ASSERT_EQ(bar.shownCount(), 3);
    std::vector<KeyHint> longer = threeHints;
    // Only the third label grows, so the first two hints still fit at the unchanged width and the
    // third does not.
    longer[2].label = "Search every window of every app";
    // There is no resize after this call, so setHints has to work out the fit again by itself.
    bar.setHints(longer);
    EXPECT_EQ(bar.shownCount(), 2);
    EXPECT_TRUE(bar.hintViews()[2]->isHidden());
}

TEST(KeyHintBar, FewerHintsDropTheSurplusViews) {
    PalemKeyHintBar bar(std::nullopt, threeHints, oneAction());
    bar.show();
    bar.resize(2000, 36);
    // The bar is wide enough for all three, so the drop to one view comes from the shorter list
    // and not from the width.
    bar.setHints({threeHints[0]});
    EXPECT_EQ(bar.hintViews().size(), 1u);
    // Counts actual children, so a surplus view that was merely hidden, or taken off the list but
    // left in the bar, would be found.
    EXPECT_EQ(bar.findChildren<PalemKeyHint*>().size(), 1u);
    EXPECT_EQ(bar.shownCount(), 1);
}

TEST(KeyHintBar, ActionsRunAndCarryTheirIdentifiers) {
    // Both counters are declared before the bar, so the callbacks' references outlast the buttons.
    int settings = 0;
    int other = 0;
    std::vector<PalemFooterAction> actions = oneAction([&] { ++settings; });
    actions.emplace_back("xmark", "Close", std::nullopt, [&] { ++other; });
    PalemKeyHintBar bar(std::nullopt, threeHints, std::move(actions));
    bar.show();
    bar.resize(800, 36);

    auto* button = bar.findChild<PalemFooterButton*>("switcher.settings");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), "Settings");
    EXPECT_EQ(button->accessibleName(), "Settings");
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(settings, 1);
    // The second counter shows that a click reaches its own action and no other.
    EXPECT_EQ(other, 0);

    const PalemFooterButton* unnamed = bar.buttons()[1];
    EXPECT_TRUE(unnamed->objectName().isEmpty());
    // The two buttons are 12 apart, with one taken off because right() is the last column inside
    // the first.
    EXPECT_EQ(unnamed->x() - button->geometry().right() - 1, 12);
    EXPECT_EQ(unnamed->focusPolicy(), Qt::NoFocus) << "the footer never takes the search focus";
}

TEST(KeyHintBar, ActionsShortcutIsNotInstalled) {
    int runs = 0;
    std::vector<PalemFooterAction> actions;
    actions.emplace_back("gearshape", "Settings", Qt::Key_Comma, Qt::ControlModifier, std::nullopt,
                         [&] { ++runs; });
    QWidget window;
    // The action carries Ctrl and comma. The keys are sent to the bar and then to its parent
    // window, so a shortcut installed for either would raise the counter.
    auto* bar = new PalemKeyHintBar(std::nullopt, {}, std::move(actions), &window);
    QTest::keyClick(bar, Qt::Key_Comma, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(runs, 0);
}

// For a person to look at: the bar at three widths, light and dark.
TEST(KeyHintBarScreenshots, ThreeWidthsLightAndDark) {
    const std::vector<KeyHint> hints{
        {{"Tab"}, "Next"}, {{"Shift", "Tab"}, "Back"}, {{"1–9"}, "Jump"}, {{"/"}, "Search"},
        {{"W"}, "Close"},  {{"M"}, "Minimise"},        {{"Q"}, "Quit"},   {{"Super"}, "Why"},
    };
    QWidget sheet;
    sheet.setAutoFillBackground(true);
    auto* column = new QVBoxLayout(&sheet);
    column->setSpacing(16);
    // The same eight hints at three widths, so the pictures show how the row looks as room runs
    // out.
    for (const int width : {900, 560, 300}) {
        auto* bar = new PalemKeyHintBar(QStringLiteral("Release Alt to switch"), hints, oneAction(),
                                        &sheet);
        // Aligned left in the column, each bar keeps its own width instead of being stretched to
        // the sheet's 940.
        bar->setFixedWidth(width);
        column->addWidget(bar, 0, Qt::AlignLeft);
    }
    sheet.resize(940, 200);
    EXPECT_TRUE(ferrow::testing::saveLightAndDark(sheet, QStringLiteral("PalemKeyHintBar"),
                                                  QStringLiteral("widths")));
}

} // namespace
