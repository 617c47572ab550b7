// The panel window on its own: key presses in the platform's codes, the key handler that sees
// them before the widgets, and which losses of focus count.

#include "Views/Switcher/SwitcherPanel.h"

#include "Tests/Support/ViewTesting.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace ferrow {

// GoogleTest finds a PrintTo by argument-dependent lookup, which does not look into a nested
// unnamed namespace. That is why this one stands outside the namespace below.
void PrintTo(const KeyStroke& stroke, std::ostream* out) {
    *out << "key " << stroke.keyCode << " modifiers " << stroke.modifiers.rawValue
         << (stroke.isRepeat ? " repeat" : "");
}

namespace {

struct KeyRow {
    std::string name;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool autoRepeat;
    // Empty when the press has no stroke to offer, as with a modifier pressed alone.
    std::optional<KeyStroke> expected;
};

void PrintTo(const KeyRow& row, std::ostream* out) {
    *out << row.name;
}

class KeyStrokeTest : public ::testing::TestWithParam<KeyRow> {};

TEST_P(KeyStrokeTest, ConvertsToPlatformCodes) {
    const KeyRow& row = GetParam();
    // The event is only built, not sent, and its text is empty, so the result can rest on nothing
    // but key, modifiers and the repeat flag.
    const QKeyEvent event(QEvent::KeyPress, row.key, row.modifiers, QString(), row.autoRepeat);
    EXPECT_EQ(SwitcherPanel::keyStroke(event), row.expected);
}

// The keypad rows expect this too: Qt::KeypadModifier must not show up among the stroke's
// modifiers, only in the code, as with 76 for Enter.
const ModifierSet none;

// Two modifiers map by position in the table, not by name: Alt gives command and Meta gives
// option. Qt reports Shift+Tab as a key of its own, Key_Backtab, yet it must give the same code 48
// as Tab, with shift kept. The row names become test names, so they must be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Panel, KeyStrokeTest,
    ::testing::Values(
        KeyRow{"Escape", Qt::Key_Escape, Qt::NoModifier, false, KeyStroke{53, none, false}},
        KeyRow{"Return", Qt::Key_Return, Qt::NoModifier, false, KeyStroke{36, none, false}},
        KeyRow{"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier, false, KeyStroke{76, none, false}},
        KeyRow{"Up", Qt::Key_Up, Qt::NoModifier, false, KeyStroke{126, none, false}},
        KeyRow{"DownRepeating", Qt::Key_Down, Qt::NoModifier, true, KeyStroke{125, none, true}},
        KeyRow{"ShiftedLetter", Qt::Key_A, Qt::ShiftModifier, false,
               KeyStroke{0, ModifierSet::shift, false}},
        KeyRow{"AltIsCommand", Qt::Key_Tab, Qt::AltModifier, false,
               KeyStroke{48, ModifierSet::command, false}},
        KeyRow{"SuperIsOption", Qt::Key_1, Qt::MetaModifier, false,
               KeyStroke{18, ModifierSet::option, false}},
        KeyRow{"ControlSlash", Qt::Key_Slash, Qt::ControlModifier, false,
               KeyStroke{44, ModifierSet::control, false}},
        KeyRow{"ShiftTabIsTab", Qt::Key_Backtab, Qt::ShiftModifier, false,
               KeyStroke{48, ModifierSet::shift, false}},
        KeyRow{"KeypadDigit", Qt::Key_5, Qt::KeypadModifier, false, KeyStroke{87, none, false}},
        KeyRow{"AllFourModifiers", Qt::Key_Q,
               Qt::AltModifier | Qt::MetaModifier | Qt::ControlModifier | Qt::ShiftModifier, false,
               KeyStroke{12,
                         {ModifierSet::command, ModifierSet::option, ModifierSet::control,
                          ModifierSet::shift},
                         false}},
        KeyRow{"KeyWithoutCode", Qt::Key_VolumeUp, Qt::NoModifier, false, std::nullopt},
        KeyRow{"ModifierAlone", Qt::Key_Alt, Qt::AltModifier, false, std::nullopt}),
    [](const auto& info) { return info.param.name; });

class SwitcherPanelTest : public ::testing::Test {
protected:
    // The layout makes the field a child of the content, which then moves into the panel. The raw
    // field pointer is therefore not deleted here.
    SwitcherPanelTest() {
        auto content = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(content.get());
        field = new QLineEdit;
        layout->addWidget(field);
        panel.setContent(std::move(content));
        panel.onResignKey = [this] { ++resigned; };
        panel.resize(300, 100);
    }
    // The order matters: the panel must be allowed the focus before makeKey() asks for it, and the
    // tests that follow need the window active before they send keys or count losses.
    void showAsKey() {
        panel.show();
        panel.setAllowsKey(true);
        panel.makeKey();
        field->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel.windowHandle()));
    }

    SwitcherPanel panel;
    QLineEdit* field = nullptr;
    int resigned = 0;
};

// The first check reads windowHandle() before show(), so the panel must have its native window by
// then.
TEST_F(SwitcherPanelTest, AllowingFocusChangesTheWindowInPlace) {
    // Whether the window manager then keeps focus away is for the tests on X.
    EXPECT_TRUE(panel.windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
    panel.show();
    panel.setAllowsKey(true);
    EXPECT_FALSE(panel.windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::Tool)) << "the window was not made anew";
    // No second show() comes before this, so the flag change must leave the window up.
    // QWidget::setWindowFlags() would have hidden it.
    panel.makeKey();
    EXPECT_TRUE(QTest::qWaitForWindowActive(panel.windowHandle()));

    panel.setAllowsKey(false);
    EXPECT_TRUE(panel.windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
}

TEST_F(SwitcherPanelTest, KeyHandlerSeesEachPressOnceBeforeTheField) {
    showAsKey();
    std::vector<KeyStroke> offered;
    // True consumes the press; false lets it go on to the focused widget.
    panel.setKeyHandler([&](const KeyStroke& stroke) {
        offered.push_back(stroke);
        return stroke.keyCode == 53;
    });
    // Keys go to the window rather than to the field, so they take the path on which the panel can
    // see them first.
    QTest::keyClick(panel.windowHandle(), Qt::Key_X);
    QTest::keyClick(panel.windowHandle(), Qt::Key_Escape);
    // Each click is a press and a release, so two clicks giving two strokes shows that releases
    // are not offered, nor is the X offered again on reaching the field.
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[0].keyCode, 7);
    EXPECT_EQ(field->text(), QStringLiteral("x"));

    // An empty handler removes the old one: the Y is typed but no longer recorded.
    panel.setKeyHandler({});
    QTest::keyClick(panel.windowHandle(), Qt::Key_Y);
    EXPECT_EQ(offered.size(), 2u);
    EXPECT_EQ(field->text(), QStringLiteral("xy"));
}

// Clearing the handler from inside itself replaces the stored function while it runs, so the panel
// must not depend on the stored one during or after the call.
TEST_F(SwitcherPanelTest, HandlerMayRemoveItselfWhileAnswering) {
    showAsKey();
    int calls = 0;
    panel.setKeyHandler([&](const KeyStroke&) {
        ++calls;
        panel.setKeyHandler({});
        return true;
    });
    QTest::keyClick(panel.windowHandle(), Qt::Key_Escape);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(panel.hasKeyHandler());
}

TEST_F(SwitcherPanelTest, FocusGoingElsewhereResignsButItsOwnWindowsDoNot) {
    showAsKey();
    // The panel is the parent, which is what makes this dialog its own. As a local it is destroyed
    // before the fixture's panel, so the parent does not delete it a second time.
    QDialog dialog(&panel);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.close();
    // Asks for the focus outright instead of counting on it to return when the dialog closes.
    panel.makeKey();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.windowHandle()));
    EXPECT_EQ(resigned, 0) << "its own dialog took the focus away";

    QMenu menu(field);
    menu.addAction(QStringLiteral("Pin"));
    menu.popup(panel.geometry().center());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    // Lets pending focus events arrive, so that a count of zero below means none was counted
    // rather than none delivered yet.
    QApplication::processEvents();
    menu.close();
    QApplication::processEvents();
    EXPECT_EQ(resigned, 0) << "its own context menu took the focus away";

    // Without a parent this window does not belong to the panel, so its activation is the single
    // loss that counts.
    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_EQ(resigned, 1);
}

} // namespace
} // namespace ferrow
