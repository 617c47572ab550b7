// The switcher panel as the application runs it: the delegate's model and controller over the
// real session, driven by the simulated keyboard, with the panel's own keys sent to its window.
#include "Tests/Views/App/AppDelegateScene.h"

#include "Engine/Switcher/SwitcherViewModel.h"
#include "Engine/Switcher/TakeoverController.h"
#include "Engine/Windows/WindowRegistry.h"
#include "EventTap/EventTap.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Components/PanelSymbol.h"
#include "Tests/Support/QueueDriver.h"
#include "Tests/Support/ViewTesting.h"
#include "Views/Switcher/SwitcherController.h"
#include "Views/Switcher/SwitcherPanel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <chrono>

namespace ferrow {
namespace {

using namespace std::chrono_literals;
using testing::AppDelegateScene;

// These tests take the panel through both of its lives. Held open by the shortcut, it appears
// after a delay, leaves the keys alone and switches when the modifier is let go; opened through
// the coordinator, it is sticky, takes the keyboard and feeds its search field into the session's
// query. Simulated desktop keys drive the first and Qt key events sent to the panel's window drive
// the second. The checks compare the session's state with what the panel shows and with which
// process ends up in front.
constexpr std::uint16_t tabKey = 48;
constexpr auto command = platform::eventtap::kCGEventFlagMaskCommand;

class SwitcherPanelScene : public AppDelegateScene {
protected:
    // Waits for the shortcuts to be answered and for all three windows to be registered, since the
    // tests step through and search those windows.
    void SetUp() override {
        storeOnboarded(true);
        launch();
        turn();
        ASSERT_EQ(delegate->root()->takeover().state(), TakeoverController::State::answering);
        ASSERT_EQ(delegate->root()->registry().windows().size(), 3u);
    }
    // Simulated time only: due timers run at once, then the views get a turn.
    void advance(platform::Duration span) {
        testing::advance(harness.queue, harness.clock, span);
        turn();
    }
    SwitcherPanel& panel() { return delegate->switcherController()->panel(); }
    QLineEdit* searchField() {
        return panel().findChild<QLineEdit*>(QStringLiteral("switcher.search"));
    }
    // The text of the first visible label containing "match", or an empty string when there is
    // none. Hidden labels are passed over because findChildren returns them too.
    QString countText() {
        for (auto* label : panel().findChildren<palem::PanelLabel*>()) {
            if (label->isVisible() && label->text().contains(QStringLiteral("match")))
                return label->text();
        }
        return {};
    }
    // Sends the key to the native window rather than to the field, so Qt's focus handling decides
    // who gets it, as with real typing. The panel must have been shown before, or there is no
    // window handle. Without Shift a letter key types lower case: Key_S gives "s".
    void key(Qt::Key key, const QString& text = {}) {
        QTest::keyClick(panel().windowHandle(), key, Qt::NoModifier);
        (void)text;
        turn();
    }
};

TEST_F(SwitcherPanelScene, HoldingShowsThePanelTabStepsAndReleasingSwitches) {
    auto& keyboard = harness.desktop.keyboard();
    keyboard.holdModifiers(command);
    keyboard.press(tabKey);
    keyboard.release(tabKey);
    turn();
    // Armed: nothing shows before the show delay.
    EXPECT_EQ(session().state(), SwitchSession::State::armed);
    EXPECT_FALSE(panel().isVisible());

    // Long enough to pass the show delay, which turns the armed session into a showing one.
    advance(400ms);
    ASSERT_EQ(session().state(), SwitchSession::State::showing);
    EXPECT_TRUE(panel().isVisible());
    EXPECT_FALSE(panel().allowsKey()) << "a showing panel never takes the keys";
    EXPECT_EQ(session().selectedIndex(), 0);
    keyboard.press(tabKey);
    keyboard.release(tabKey);
    turn();
    EXPECT_EQ(session().selectedIndex(), 1);
    keyboard.press(tabKey);
    keyboard.release(tabKey);
    turn();
    // Copied before the release, because the session ends with it and the selection could no
    // longer be asked for. The process in front is compared with this item, not with an assumed
    // index.
    const auto chosen = session().selectedItem();
    ASSERT_TRUE(chosen);

    // Letting go of the modifier is what commits the switch.
    keyboard.holdModifiers(0);
    advance(100ms);
    EXPECT_EQ(session().state(), SwitchSession::State::idle);
    EXPECT_FALSE(panel().isVisible());
    EXPECT_TRUE(eventually([&] { return harness.desktop.scene().frontmost == chosen->pid; }));
}

TEST_F(SwitcherPanelScene, TheStickyPanelTakesTheKeysForItsSearchField) {
    // No modifier is held, so there is no release to end this session; it lasts until a key or a
    // click closes it.
    delegate->root()->coordinator().showSwitcher();
    turn();
    ASSERT_EQ(session().state(), SwitchSession::State::sticky);
    ASSERT_TRUE(panel().isVisible());
    EXPECT_TRUE(panel().allowsKey());
    auto* field = searchField();
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->isVisible());
    EXPECT_TRUE(field->hasFocus());

    // Letters reach the field and each one sets the query.
    key(Qt::Key_S);
    EXPECT_EQ(session().query(), "s");
    key(Qt::Key_H);
    EXPECT_EQ(session().query(), "sh");
    EXPECT_EQ(field->text(), QStringLiteral("sh"));
    EXPECT_EQ(countText(), QStringLiteral("1 match"));
    testing::saveScreenshot(panel(), QStringLiteral("panel-scene-sticky-query"));

    // Backspace and then no match at all.
    key(Qt::Key_Backspace);
    EXPECT_EQ(session().query(), "s");
    // Added to the "s" that is left, these make "szzq", which matches nothing. That is why four
    // Backspaces follow to empty the query again.
    for (auto letter : {Qt::Key_Z, Qt::Key_Z, Qt::Key_Q})
        key(letter);
    EXPECT_TRUE(session().layout().isEmpty());
    auto* empty = panel().findChild<QWidget*>(QStringLiteral("switcher.empty"));
    ASSERT_NE(empty, nullptr);
    // Finding the widget is not enough, since findChild also returns hidden ones.
    EXPECT_TRUE(empty->isVisible());
    testing::saveScreenshot(panel(), QStringLiteral("panel-scene-no-match"));

    // Down and Up move the selection, not the field's cursor; Escape closes.
    for (int i = 0; i < 4; ++i)
        key(Qt::Key_Backspace);
    ASSERT_EQ(session().query(), "");
    // Emptying the query has put the selection back on the first item, the starting point for Down
    // and Up.
    ASSERT_EQ(session().selectedIndex(), 0);
    key(Qt::Key_Down);
    EXPECT_EQ(session().selectedIndex(), 1);
    EXPECT_EQ(session().query(), "");
    key(Qt::Key_Up);
    EXPECT_EQ(session().selectedIndex(), 0);
    key(Qt::Key_Escape);
    EXPECT_EQ(session().state(), SwitchSession::State::idle);
    EXPECT_FALSE(panel().isVisible());
}

TEST_F(SwitcherPanelScene, ReturnInTheStickyPanelSwitchesToTheMatch) {
    delegate->root()->coordinator().showSwitcher();
    turn();
    for (auto letter : {Qt::Key_S, Qt::Key_H, Qt::Key_O})
        key(letter);
    // With nothing selected, the default item's title is compared and the test fails here, instead
    // of reading an empty optional.
    ASSERT_EQ(session().selectedItem().value_or(SwitcherItem{}).title, "Shopping");
    key(Qt::Key_Return);
    EXPECT_EQ(session().state(), SwitchSession::State::idle);
    // The process that owns the Shopping window. Activation may take further turns, so the result
    // is polled.
    EXPECT_TRUE(eventually([&] { return harness.desktop.scene().frontmost == 502; }));
}

TEST_F(SwitcherPanelScene, TheSettingsButtonEndsTheSessionAndOpensSettings) {
    delegate->root()->coordinator().showSwitcher();
    turn();
    auto* settings = panel().findChild<QAbstractButton*>(QStringLiteral("switcher.settings"));
    ASSERT_NE(settings, nullptr);
    // Forgets requests made during launch, so that the comparison below sees just those caused by
    // the click; a second request would fail it too.
    router->calls.clear();
    QTest::mouseClick(settings, Qt::LeftButton);
    turn();
    EXPECT_EQ(session().state(), SwitchSession::State::idle);
    EXPECT_FALSE(panel().isVisible());
    EXPECT_EQ(router->calls, (std::vector<std::string>{"settings:none"}));
}

} // namespace
} // namespace ferrow
