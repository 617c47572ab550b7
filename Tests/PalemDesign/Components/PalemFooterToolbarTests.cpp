/*
 * Checks a footer toolbar from the actions it is given to the buttons, clicks, geometry and hover
 * state that come out of it. Local helpers build lists of actions that count their own runs, and
 * send enter and leave events directly to a button, so no real pointer is involved. The geometry
 * tests give the toolbar its hinted height and show it before they read positions. Press behaviour
 * is checked on a lone button for each style, and the last test saves pictures for a person to
 * look at.
 */
#include "PalemDesign/Components/PalemFooterButton.h"
#include "PalemDesign/Components/PalemFooterToolbar.h"
#include "PalemDesign/Environment/Appearance.h"
#include "Tests/Support/ViewTesting.h"

#include <QApplication>
#include <QEnterEvent>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <vector>

using palem::AppearanceKind;
using palem::PalemFooterAction;
using palem::PalemFooterButton;
using palem::PalemFooterToolbar;

namespace {

// Builds one action per id, titled by position from zero, so the second is "Action 1". When runs
// is given, it needs a slot for each id and must outlive the actions, which keep the pointer.
std::vector<PalemFooterAction> actions(std::vector<const char*> ids,
                                       std::vector<int>* runs = nullptr) {
    std::vector<PalemFooterAction> list;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        std::optional<QString> id;
        // A null entry means an action without an identifier. Converting it anyway would give an
        // optional that holds an empty string rather than no value.
        if (ids[i])
            id = QString::fromUtf8(ids[i]);
        // The index is captured by value, so each action counts in its own slot; a reference would
        // dangle once the loop ends.
        list.emplace_back("gearshape", QStringLiteral("Action %1").arg(i), id, [runs, i] {
            if (runs)
                ++(*runs)[i];
        });
    }
    return list;
}

// The event is handled before sendEvent returns, so callers can check the hover state on the next
// line.
void hover(QWidget& widget, bool inside) {
    if (inside) {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&widget, &leave);
    }
}

// Symbol and title are the same and no identifier is given, so the identities can differ only
// because each construction makes a new one.
TEST(FooterAction, EveryNewActionHasItsOwnIdentityAndCopiesKeepIt) {
    const PalemFooterAction first("gearshape", "Settings", std::nullopt, {});
    const PalemFooterAction second("gearshape", "Settings", std::nullopt, {});
    const PalemFooterAction copy = first;
    EXPECT_NE(first.id(), second.id());
    EXPECT_EQ(copy.id(), first.id());
    EXPECT_FALSE(first.id().isNull());
}

TEST(FooterAction, RunWithoutAnActionDoesNothing) {
    const PalemFooterAction empty("gearshape", "Settings", std::nullopt, {});
    // Calling an empty std::function throws, so run has to look before it calls. The test passes
    // simply by returning from here.
    empty.run();
}

TEST(FooterToolbar, ButtonsRunTheirActionsAndCarryTheirIdentifiers) {
    // One zeroed counter for each action: two leading, one trailing.
    std::vector<int> leadRuns(2), trailRuns(1);
    PalemFooterToolbar toolbar(actions({"library.add", nullptr}, &leadRuns),
                               actions({"library.settings"}, &trailRuns));
    toolbar.resize(400, toolbar.sizeHint().height());
    toolbar.show();

    auto* settings = toolbar.findChild<PalemFooterButton*>("library.settings");
    ASSERT_NE(settings, nullptr);
    QTest::mouseClick(settings, Qt::LeftButton);
    // This action has no identifier to search for, so its button is reached by position.
    QTest::mouseClick(toolbar.leadingButtons()[1], Qt::LeftButton);
    EXPECT_EQ(trailRuns, std::vector<int>{1});
    EXPECT_EQ(leadRuns, (std::vector<int>{0, 1}));
    EXPECT_TRUE(toolbar.leadingButtons()[1]->objectName().isEmpty());
    EXPECT_EQ(toolbar.leadingButtons()[1]->toolTip(), "Action 1");
    EXPECT_EQ(toolbar.leadingButtons()[1]->accessibleName(), "Action 1");
}

TEST(FooterToolbar, LeadingAtTheLeadingEdgeTrailingAtTheTrailingEdge) {
    PalemFooterToolbar toolbar(actions({"a", "b"}), actions({"c", "d"}));
    toolbar.resize(400, toolbar.sizeHint().height());
    toolbar.show();
    const auto& lead = toolbar.leadingButtons();
    const auto& trail = toolbar.trailingButtons();
    // A 22-pixel button with 10 above and 10 below makes 42.
    EXPECT_EQ(toolbar.height(), 22 + 2 * 10);
    EXPECT_EQ(lead[0]->geometry(), QRect(16, 10, 22, 22));
    // The first button ends at 16 + 22 = 38, and a gap of 16 puts the second at 54.
    EXPECT_EQ(lead[1]->x(), 16 + 22 + 16);
    // right() is the last column inside the button, so one is added: the edge falls at 400 - 16 =
    // 384.
    EXPECT_EQ(trail[1]->geometry().right() + 1, 400 - 16);
    EXPECT_EQ(trail[1]->x() - trail[0]->geometry().right() - 1, 16);
}

TEST(FooterToolbar, WithoutLeadingActionsTheTrailingOnesStayAtTheTrailingEdge) {
    PalemFooterToolbar toolbar({}, actions({"c"}));
    toolbar.resize(300, toolbar.sizeHint().height());
    toolbar.show();
    EXPECT_EQ(toolbar.trailingButtons()[0]->geometry().right() + 1, 300 - 16);
}

TEST(FooterToolbar, NewActionsReuseTheButtonsByPosition) {
    PalemFooterToolbar toolbar(actions({"a"}), actions({"c", "d"}));
    // A copy, not a reference, so the old pointers are still there to compare after setTrailing
    // changes the toolbar's own list.
    const std::vector<PalemFooterButton*> before = toolbar.trailingButtons();
    toolbar.setTrailing(actions({"e", "f", "g"}));
    ASSERT_EQ(toolbar.trailingButtons().size(), 3u);
    EXPECT_EQ(toolbar.trailingButtons()[0], before[0]);
    EXPECT_EQ(toolbar.trailingButtons()[1], before[1]);
    EXPECT_EQ(toolbar.trailingButtons()[0]->objectName(), "e");
    toolbar.setLeading({});
    EXPECT_TRUE(toolbar.leadingButtons().empty());
    // Three trailing buttons and no leading one. The event loop has not run since, so a removed
    // button that was still a child awaiting deletion would be counted.
    EXPECT_EQ(toolbar.findChildren<PalemFooterButton*>().size(), 3u);
}

// Each button keeps its own hover state.
TEST(FooterToolbar, HoverBelongsToEachButton) {
    PalemFooterToolbar toolbar({}, actions({"c", "d"}));
    PalemFooterButton& first = *toolbar.trailingButtons()[0];
    PalemFooterButton& second = *toolbar.trailingButtons()[1];
    EXPECT_FALSE(first.isHovering());
    hover(first, true);
    EXPECT_TRUE(first.isHovering());
    EXPECT_FALSE(second.isHovering());
    hover(first, false);
    EXPECT_FALSE(first.isHovering());
}

struct PressRow {
    PalemFooterButton::Style style;
    double pressed;
};

class FooterButtonPress : public ::testing::TestWithParam<PressRow> {};

// The toolbar's buttons shrink while held; the key-hint bar's are plain.
TEST_P(FooterButtonPress, ScalesWhileHeld) {
    // The button has no action, so the press and release test nothing but the scale.
    PalemFooterButton button(PalemFooterAction("gearshape", "Settings", std::nullopt, {}),
                             GetParam().style);
    EXPECT_EQ(button.targetScale(), 1);
    QTest::mousePress(&button, Qt::LeftButton);
    // The target is read, not a drawn size, so there is no need to wait. The row holds the
    // expected value itself, 0.92 or 1, and the match is exact.
    EXPECT_EQ(button.targetScale(), GetParam().pressed);
    QTest::mouseRelease(&button, Qt::LeftButton);
    EXPECT_EQ(button.targetScale(), 1);
}

INSTANTIATE_TEST_SUITE_P(Styles, FooterButtonPress,
                         ::testing::Values(PressRow{PalemFooterButton::Style::toolbar, 0.92},
                                           PressRow{PalemFooterButton::Style::keyHintBar, 1}));

// The action carries Ctrl+N, yet pressing it on the toolbar or on its parent window must not run
// it.
TEST(FooterToolbar, ActionsShortcutIsNotInstalled) {
    int runs = 0;
    std::vector<PalemFooterAction> list;
    list.emplace_back("plus", "Add", Qt::Key_N, Qt::ControlModifier, std::nullopt, [&] { ++runs; });
    QWidget window;
    // The window owns the toolbar and is declared after the counter, so the callback's reference
    // stays valid for as long as the toolbar lives.
    auto* toolbar = new PalemFooterToolbar(std::move(list), {}, &window);
    QTest::keyClick(toolbar, Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(runs, 0);
}

// For a person to look at: a toolbar, light and dark.
TEST(FooterToolbarScreenshots, LightAndDark) {
    QWidget sheet;
    // Makes the sheet paint its own background behind the toolbar.
    sheet.setAutoFillBackground(true);
    auto* column = new QVBoxLayout(&sheet);
    std::vector<PalemFooterAction> lead;
    lead.emplace_back("plus", "Add", std::nullopt, [] {});
    lead.emplace_back("minus", "Remove", std::nullopt, [] {});
    std::vector<PalemFooterAction> trail;
    trail.emplace_back("gearshape", "Settings", std::nullopt, [] {});
    column->addWidget(new PalemFooterToolbar(std::move(lead), std::move(trail), &sheet));
    sheet.resize(360, 60);
    EXPECT_TRUE(ferrow::testing::saveLightAndDark(sheet, QStringLiteral("PalemFooterToolbar")));
}

} // namespace
