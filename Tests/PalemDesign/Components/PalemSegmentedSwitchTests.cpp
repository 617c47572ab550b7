/*
 * Checks a segmented switch bound to a value through a getter and a setter, and once with titles
 * alone. In the bound tests a click or key calls the setter, which logs the write and, unless told
 * to refuse, stores it; the switch then shows what the getter returns. Writes made, value held and
 * segment checked are therefore compared separately. The unbound test sets the index directly, and
 * the last test saves pictures of the main states.
 */
#include "PalemDesign/Components/PalemSegmentedSwitch.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "Tests/PalemDesign/Components/ControlWindow.h"

#include <QAbstractButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

using palem::Color;
using palem::PalemSegmentedSwitch;
using palem::testing::ControlWindow;
using palem::testing::near;

namespace {

// huge is not among the default options, so tests use it as a bound value that no segment stands
// for.
enum class Size { small, medium, large, huge };

QString titleOf(const Size& size) {
    switch (size) {
    case Size::small:
        return QStringLiteral("Small");
    case Size::medium:
        return QStringLiteral("Medium");
    case Size::large:
        return QStringLiteral("Large");
    case Size::huge:
        return QStringLiteral("Huge");
    }
    // Reached only by a value outside the enum, since the cases cover each enumerator.
    return {};
}

// A switch over three sizes bound to a value, which keeps every value written; `refuse` turns the
// writes into no-ops, as a store that normalises the value back would.
struct SwitchWindow {
    // The value is set before the switch is built, because the switch may read its getter while it
    // is constructed. The lambdas capture this, so the object must stay where it was made and not
    // be copied or moved.
    explicit SwitchWindow(Size start,
                          std::vector<Size> options = {Size::small, Size::medium, Size::large}) {
        value = start;
        control = host.add(new PalemSegmentedSwitch(
            std::move(options), [this] { return value; },
            [this](Size size) {
                // Logged before refuse is looked at, so refused writes show up in the list as
                // well.
                writes.push_back(size);
                if (!refuse)
                    value = size;
            },
            titleOf));
    }
    QAbstractButton& segment(int index) const { return *control->segment(index); }
    // A null point means the centre. QPoint(0, 0) is null too, so the very corner cannot be asked
    // for; {1, 1} is the nearest to it.
    void click(int index, QPoint at = {}) {
        QAbstractButton& button = segment(index);
        QTest::mouseClick(&button, Qt::LeftButton, {}, at.isNull() ? button.rect().center() : at);
    }
    // Asks each segment instead of trusting selectedIndex, so two pills at once, or a pill that
    // disagrees with the index, would be seen.
    std::vector<bool> checked() const {
        std::vector<bool> states;
        for (int index = 0; index < control->count(); ++index)
            states.push_back(segment(index).isChecked());
        return states;
    }
    // A pixel inside the segment's padding, left of its title: the pill's colour when selected,
    // the trough's otherwise.
    QColor behind(int index) {
        // Dividing by 2.0 keeps the half pixel: a height of 23 gives 11.5, not 11.
        return host.pixel(segment(index), {3, segment(index).height() / 2.0});
    }

    ControlWindow host;
    Size value;
    bool refuse = false;
    std::vector<Size> writes;
    PalemSegmentedSwitch* control;
};

TEST(PalemSegmentedSwitch, ShowsTheBoundValueOnTheOnePill) {
    SwitchWindow window(Size::medium);
    window.host.show();
    EXPECT_EQ(window.control->count(), 3);
    EXPECT_EQ(window.segment(0).text(), QStringLiteral("Small"));
    EXPECT_EQ(window.control->selectedIndex(), 1);
    EXPECT_EQ(window.checked(), (std::vector<bool>{false, true, false}));
    // The expected colours come from the tokens and not from fixed numbers, so a change to the
    // palette does not break the test.
    const QColor pill = Color::controlBackground().resolved(window.segment(1));
    const QColor trough = Color::surfaceTertiary().resolved(window.segment(1));
    EXPECT_TRUE(near(window.behind(1), pill));
    EXPECT_TRUE(near(window.behind(0), trough));
    EXPECT_TRUE(near(window.behind(2), trough));
    // Showing the bound value must not write it back.
    EXPECT_TRUE(window.writes.empty());
}

// A value among none of the options shows no pill; choosing a segment then selects it.
TEST(PalemSegmentedSwitch, AValueOutsideTheOptionsShowsNoPillUntilOneIsChosen) {
    SwitchWindow window(Size::huge);
    window.host.show();
    // -1 stands for no selection. The switch does not fall back to the first or nearest option.
    EXPECT_EQ(window.control->selectedIndex(), -1);
    EXPECT_EQ(window.checked(), (std::vector<bool>{false, false, false}));
    const QColor trough = Color::surfaceTertiary().resolved(window.segment(0));
    for (int index = 0; index < 3; ++index)
        EXPECT_TRUE(near(window.behind(index), trough)) << index;

    window.click(2);
    EXPECT_EQ(window.value, Size::large);
    EXPECT_EQ(window.checked(), (std::vector<bool>{false, false, true}));
}

// The whole padded segment takes the click, not only its title.
TEST(PalemSegmentedSwitch, ClicksAnywhereOnASegmentChooseIt) {
    SwitchWindow window(Size::small);
    window.host.show();
    QSignalSpy activations(window.control, &PalemSegmentedSwitch::activated);
    window.click(1, {1, 1});
    // The last pixel is at width - 1 and height - 1, so this lies one pixel in from the bottom
    // right corner, as {1, 1} does from the top left.
    window.click(0, {window.segment(0).width() - 2, window.segment(0).height() - 2});
    // Choosing the chosen segment writes it again and shows the same.
    window.click(0);
    EXPECT_EQ(window.writes, (std::vector<Size>{Size::medium, Size::small, Size::small}));
    // activated follows the user's click and not a change of value, so the third click counts
    // although Small was already chosen.
    EXPECT_EQ(activations.count(), 3);
    EXPECT_EQ(window.checked(), (std::vector<bool>{true, false, false}));
}

// What shows is what the binding holds after the write, not what was clicked.
TEST(PalemSegmentedSwitch, AWriteThatDoesNotTakeLeavesTheBoundValueShowing) {
    SwitchWindow window(Size::small);
    window.refuse = true;
    window.host.show();
    // The write of Large is logged but value stays Small, so the switch reads Small back and the
    // index stays 0.
    window.click(2);
    EXPECT_EQ(window.writes, std::vector<Size>{Size::large});
    EXPECT_EQ(window.control->selectedIndex(), 0);
    // A change from outside shows on the next refresh.
    window.value = Size::medium;
    // value is a plain member that tells nobody of a change, so whoever changes it has to call
    // refresh.
    window.control->refresh();
    EXPECT_EQ(window.control->selectedIndex(), 1);
}

TEST(PalemSegmentedSwitch, ArrowsHomeAndEndChooseFromTheKeyboard) {
    // Starts with no selection, to show where the first arrow lands: Right goes to Small, the
    // first segment.
    SwitchWindow window(Size::huge);
    window.host.show();
    window.control->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(window.control->hasFocus());
    // The segments never take the focus themselves: one Tab stop.
    EXPECT_EQ(window.segment(0).focusPolicy(), Qt::NoFocus);

    QTest::keyClick(window.control, Qt::Key_Right);
    EXPECT_EQ(window.value, Size::small);
    QTest::keyClick(window.control, Qt::Key_Right);
    QTest::keyClick(window.control, Qt::Key_Right);
    EXPECT_EQ(window.value, Size::large);
    // At the end: nothing more is written.
    QTest::keyClick(window.control, Qt::Key_Right);
    QTest::keyClick(window.control, Qt::Key_Home);
    QTest::keyClick(window.control, Qt::Key_Left);
    QTest::keyClick(window.control, Qt::Key_End);
    // Seven plain keys make five writes: Right at Large and Left at Small write nothing. A click
    // on the chosen segment, by contrast, writes it again.
    EXPECT_EQ(window.writes, (std::vector<Size>{Size::small, Size::medium, Size::large, Size::small,
                                                Size::large}));
    // With a modifier the arrow is not the switch's.
    QTest::keyClick(window.control, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(window.value, Size::large);
}

TEST(PalemSegmentedSwitch, RightToLeftTurnsTheArrowsRound) {
    SwitchWindow window(Size::small);
    // Set on the window, since a child without a direction of its own inherits its parent's. Left
    // then leads to the next segment, from Small to Medium.
    window.host.widget().setLayoutDirection(Qt::RightToLeft);
    window.host.show();
    window.control->setFocus(Qt::TabFocusReason);
    QTest::keyClick(window.control, Qt::Key_Left);
    EXPECT_EQ(window.value, Size::medium);
}

TEST(PalemSegmentedSwitch, OneOptionIsOneSegmentInsideTheTrough) {
    // The bound Medium is not the one option there is, so even a single segment starts unselected
    // until it is clicked.
    SwitchWindow window(Size::medium, {Size::large});
    window.host.show();
    ASSERT_EQ(window.control->count(), 1);
    EXPECT_EQ(window.control->selectedIndex(), -1);
    // Leaves a rim of 2 pixels on each side: a control of 60 by 24 gives an inner area of 56 by 20
    // starting at (2, 2).
    const QRect inside = window.control->rect().adjusted(2, 2, -2, -2);
    EXPECT_TRUE(inside.contains(window.segment(0).geometry())) << window.segment(0).geometry();
    window.click(0);
    EXPECT_EQ(window.control->selectedIndex(), 0);
}

// Without a binding the switch keeps the index itself. Setting it from code emits nothing, so an
// owner can set it without hearing its own change as the user's.
TEST(PalemSegmentedSwitch, TitlesOnlyTellTheUsersChoice) {
    ControlWindow host;
    auto* control = host.add(new PalemSegmentedSwitch(
        {QStringLiteral("Previews"), QStringLiteral("List"), QStringLiteral("Icons")}));
    host.show();
    QSignalSpy activations(control, &PalemSegmentedSwitch::activated);
    control->setSelectedIndex(2);
    // An index past the end clears the selection; it is neither clamped to 2 nor ignored, which
    // would leave the 2 set just before.
    control->setSelectedIndex(5);
    EXPECT_EQ(control->selectedIndex(), -1);
    EXPECT_EQ(activations.count(), 0);
    QTest::mouseClick(control->segment(1), Qt::LeftButton);
    ASSERT_EQ(activations.count(), 1);
    // The first emission's first argument, which is the index of the clicked segment.
    EXPECT_EQ(activations[0][0].toInt(), 1);
    EXPECT_EQ(control->selectedIndex(), 1);
    // Past the last segment the result is null, so callers with an unchecked index must test it.
    EXPECT_EQ(control->segment(3), nullptr);
}

TEST(PalemSegmentedSwitch, Screenshots) {
    struct State {
        const char* name;
        Size value;
        std::vector<Size> options;
        bool focused;
        // Last and true by default, so only the disabled row has to give it.
        bool enabled = true;
    };
    const std::vector<Size> three{Size::small, Size::medium, Size::large};
    for (const State& state :
         {State{"first", Size::small, three, false}, State{"none", Size::huge, three, false},
          State{"focused", Size::large, three, true},
          State{"oneOption", Size::medium, {Size::medium}, false},
          State{"disabled", Size::medium, three, false, false}}) {
        SwitchWindow window(state.value, state.options);
        window.control->setEnabled(state.enabled);
        window.host.show();
        // The focus is settled either way: a window may give it to the switch on showing, and a
        // focus ring would then get into pictures meant to be without one.
        if (state.focused)
            window.control->setFocus(Qt::TabFocusReason);
        else
            window.control->clearFocus();
        window.host.save(QStringLiteral("PalemSegmentedSwitch"), QString::fromLatin1(state.name));
    }
}

} // namespace
