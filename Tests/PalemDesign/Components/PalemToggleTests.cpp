#include "PalemDesign/Components/PalemToggle.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "Tests/PalemDesign/Components/ControlWindow.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using palem::Color;
using palem::PalemToggle;
using palem::testing::ControlWindow;
using palem::testing::near;

namespace {

struct ToggleWindow {
    explicit ToggleWindow(const QString& label = QStringLiteral("Launch at login")) {
        toggle = host.add(new PalemToggle(label));
    }
    void clickAt(QPointF point) { QTest::mouseClick(toggle, Qt::LeftButton, {}, point.toPoint()); }
    QPointF switchCentre() const { return toggle->switchRect().center(); }
    // A point of the track clear of the thumb, whichever end the thumb is at.
    QPointF trackClearOfThumb() const {
        const QRectF track = toggle->switchRect();
        const double x = toggle->isChecked() ? track.left() + 6 : track.right() - 6;
        return {x, track.center().y()};
    }
    bool settled() const { return toggle->thumbPosition() == (toggle->isChecked() ? 1.0 : 0.0); }

    ControlWindow host;
    PalemToggle* toggle;
};

TEST(PalemToggle, OnlyTheSwitchTakesClicks) {
    ToggleWindow window;
    window.host.show();
    QSignalSpy clicks(window.toggle, &PalemToggle::clicked);

    // The label, and the gap before the switch.
    window.clickAt({4, window.toggle->height() / 2.0});
    window.clickAt({window.toggle->switchRect().left() - 3, window.toggle->height() / 2.0});
    EXPECT_FALSE(window.toggle->isChecked());
    EXPECT_EQ(clicks.count(), 0);

    // The track's free end, then the thumb.
    window.clickAt(window.trackClearOfThumb());
    EXPECT_TRUE(window.toggle->isChecked());
    const QRectF track = window.toggle->switchRect();
    window.clickAt({track.right() - track.height() / 2, track.center().y()});
    EXPECT_FALSE(window.toggle->isChecked());
    ASSERT_EQ(clicks.count(), 2);
    EXPECT_EQ(clicks[0][0].toBool(), true);
    EXPECT_EQ(clicks[1][0].toBool(), false);
}

TEST(PalemToggle, SpaceFlipsItWhenFocusedAndTabReachesIt) {
    ToggleWindow window;
    auto* before = window.host.add(new QLineEdit);
    window.host.show();
    before->setFocus();
    QSignalSpy clicks(window.toggle, &PalemToggle::clicked);
    // The field comes after the toggle in the layout, so Shift+Tab goes back to the toggle.
    QTest::keyClick(before, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(window.toggle->hasFocus());

    QTest::keyClick(window.toggle, Qt::Key_Space);
    EXPECT_TRUE(window.toggle->isChecked());
    QTest::keyClick(window.toggle, Qt::Key_Space);
    EXPECT_FALSE(window.toggle->isChecked());
    EXPECT_EQ(clicks.count(), 2);
}

// A refresh sets the flag with the toggle's signals blocked; the thumb follows all the same.
TEST(PalemToggle, ASilentChangeMovesTheThumbWithoutTellingTheUsersSignal) {
    ToggleWindow window;
    QSignalSpy clicks(window.toggle, &PalemToggle::clicked);
    const auto set = [&](bool on) {
        const QSignalBlocker blocker(window.toggle);
        window.toggle->setChecked(on);
    };
    // Not shown yet: the thumb is at once where it belongs.
    set(true);
    EXPECT_EQ(window.toggle->thumbPosition(), 1.0);
    window.host.show();
    set(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.toggle->thumbPosition() == 0.0; }, 2000));
    window.toggle->setChecked(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.toggle->thumbPosition() == 1.0; }, 2000));
    EXPECT_EQ(clicks.count(), 0);
}

// On: the thumb rests at the trailing end on the accent; off: at the leading end on the tertiary
// surface; a flip slides it there rather than jumping.
TEST(PalemToggle, TheThumbSlidesToItsEndAndTheTrackTakesItsColour) {
    ToggleWindow window;
    window.host.show();
    const QColor accent = Color::accent().resolved(*window.toggle);
    const QColor off = Color::surfaceTertiary().resolved(*window.toggle);
    EXPECT_TRUE(near(window.host.pixel(*window.toggle, window.trackClearOfThumb()), off));

    window.clickAt(window.switchCentre());
    EXPECT_LT(window.toggle->thumbPosition(), 1.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.settled(); }, 2000));
    EXPECT_TRUE(near(window.host.pixel(*window.toggle, window.trackClearOfThumb()), accent));
    const QRectF track = window.toggle->switchRect();
    // The thumb's white stands in the trailing square of the track.
    EXPECT_TRUE(near(
        window.host.pixel(*window.toggle, {track.right() - track.height() / 2, track.center().y()}),
        Qt::white));

    window.clickAt(window.switchCentre());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.settled(); }, 2000));
    EXPECT_TRUE(near(window.host.pixel(*window.toggle, window.trackClearOfThumb()), off));
    EXPECT_TRUE(near(
        window.host.pixel(*window.toggle, {track.left() + track.height() / 2, track.center().y()}),
        Qt::white));
}

TEST(PalemToggle, AHiddenLabelLeavesTheSwitchAloneAndItsName) {
    ToggleWindow window(QStringLiteral("Show app names"));
    window.toggle->setLabelHidden(true);
    window.host.show();
    EXPECT_LE(window.toggle->sizeHint().width(), PalemToggle::switchWidth + 4);
    EXPECT_EQ(window.toggle->text(), QStringLiteral("Show app names"));
    window.clickAt(window.switchCentre());
    EXPECT_TRUE(window.toggle->isChecked());
}

TEST(PalemToggle, Screenshots) {
    struct State {
        const char* name;
        bool on;
        bool focused;
        bool labelHidden;
        bool enabled;
    };
    for (const State& state :
         {State{"off", false, false, false, true}, State{"on", true, false, false, true},
          State{"focused", true, true, false, true}, State{"labelHidden", false, false, true, true},
          State{"disabled", true, false, false, false}}) {
        ToggleWindow window;
        window.toggle->setChecked(state.on);
        window.toggle->setLabelHidden(state.labelHidden);
        window.toggle->setEnabled(state.enabled);
        window.host.show();
        // The window gives its one control the focus; only the focused state keeps it.
        if (state.focused)
            window.toggle->setFocus(Qt::TabFocusReason);
        else
            window.toggle->clearFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.settled(); }, 2000));
        window.host.save(QStringLiteral("PalemToggle"), QString::fromLatin1(state.name));
    }
}

} // namespace
