/*
 * Feeds a shortcut recorder key events like those an X server delivers and checks its caps, note,
 * model and callbacks. The fixture sets a US layout and builds a window around the recorder;
 * press() offers each key to the window's shortcuts first and then sends it to the focused widget,
 * and settle() runs the queued refresh before results are read. The window logs changes, starts
 * and ends of recording and its own Quit shortcut, so a recorded key can be told from an answered
 * one. Tables of rows cover the keys that start a recording and the odd ones.
 */
#include "Helpers/Palem/PalemShortcutRecorderModel.h"
#include "PalemDesign/Components/PalemShortcutCaptureView.h"
#include "PalemDesign/Components/PalemShortcutRecorder.h"
#include "PalemDesign/Environment/Appearance.h"
#include "Tests/PalemDesign/Components/RecorderWindow.h"
#include "Tests/Support/ViewTesting.h"
#include "TextInputSources/TextInputSources.h"
#include "X11/X11KeyboardLayout.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace palem {
namespace {

namespace textinput = ferrow::platform::textinput;
using Modifiers = PalemShortcut::Modifiers;
using Shortcut = std::optional<PalemShortcut>;

// A key as an X server on Linux reports it: the evdev key code, and what Qt makes of it.
struct NativeKey {
    // X key codes are the kernel's evdev codes plus 8: Q is 16 there and 24 here.
    quint32 scanCode;
    int qtKey;
    QString text;
};

namespace key {
// Tab and Backtab share code 23 because they are one key, which Qt renames while Shift is held.
// Keys given {} as their text type nothing.
const NativeKey q{24, Qt::Key_Q, "q"}, w{25, Qt::Key_W, "w"}, tab{23, Qt::Key_Tab, "\t"},
    backtab{23, Qt::Key_Backtab, {}}, escape{9, Qt::Key_Escape, "\x1b"},
    enter{36, Qt::Key_Return, "\r"}, space{65, Qt::Key_Space, " "},
    backspace{22, Qt::Key_Backspace, "\b"}, insert{118, Qt::Key_Insert, {}},
    mute{121, Qt::Key_VolumeMute, {}}, altGr{108, Qt::Key_AltGr, {}},
    deadCircumflex{49, Qt::Key_Dead_Circumflex, {}}, alt{64, Qt::Key_Alt, {}},
    control{37, Qt::Key_Control, {}}, shift{50, Qt::Key_Shift, {}}, super{133, Qt::Key_Super_L, {}};
} // namespace key

// Shortcuts store codes in a numbering of their own, not the X codes above: Q arrives as 24 and is
// stored as 12, Tab as 23 and is stored as 48.
constexpr std::uint16_t tabCode = 48, qCode = 12;
// On screen command reads as Alt and option as Super, so this one shows as Alt, Tab and the next
// as Super, Tab. In these tests altTab is the default and superTab belongs to another owner.
const PalemShortcut altTab{.keyCode = tabCode, .modifiers = Modifiers::command};
const PalemShortcut superTab{.keyCode = tabCode, .modifiers = Modifiers::option};

class RecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The evdev key codes of a US keyboard, as on a machine without an X server.
        textinput::setCurrentKeyboardLayout(
            std::make_shared<ferrow::platform::x11::X11KeyboardLayout>());
    }
    // The window goes first, while the layout its recorder reads is still set. The layout is
    // global, so it is taken back and does not outlast the test.
    void TearDown() override {
        host_.reset();
        textinput::setCurrentKeyboardLayout(nullptr);
    }

    // May be called several times in one test. The old window is destroyed before the new one is
    // made; a plain assignment would build the new one while the old still stood and could hold
    // the activation.
    void build(Shortcut shortcut, Shortcut defaultShortcut = altTab) {
        host_.reset();
        host_ = std::make_unique<testing::RecorderWindow>(PalemShortcutRecorder::Configuration{
            .label = QStringLiteral("Window switcher"),
            .shortcut = shortcut,
            .defaultShortcut = defaultShortcut,
            .usedBy = [](const PalemShortcut& candidate) -> std::optional<std::string> {
                // A name means the combination is taken and goes into the note; nullopt means it
                // is free.
                if (candidate == superTab)
                    return "App switcher";
                return std::nullopt;
            },
            .allowing = {altTab}});
        host_->window->show();
        host_->window->activateWindow();
        // Focus and deactivation behave as in real use only in an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(host_->window.get()));
        settle();
    }

    // Both accessors go through the recorder, so neither may be called after a test has deleted
    // it.
    PalemShortcutCaptureView& capture() const { return host_->recorder->capture(); }
    const PalemShortcutRecorderModel& model() const { return host_->recorder->model(); }

    // The path of a press from the window system: the window's shortcuts first, then the
    // focused widget, with the key's native code.
    void press(const NativeKey& key, Qt::KeyboardModifiers held = {}, bool repeat = false) {
        // With nothing focused the window itself gets the key, as it would from the window system.
        QWidget* focus =
            QApplication::focusWidget() ? QApplication::focusWidget() : host_->window.get();
        // True means a window shortcut took the key, and then no key press follows. A recording
        // field accepts the override event, which keeps the window's shortcuts out and lets the
        // key go on as a press.
        if (qt_sendShortcutOverrideEvent(focus, 0, key.qtKey, held, key.text, repeat))
            return settle();
        // Built by hand because the recorder needs the native scan code. The two zeros are the
        // native virtual key and native modifiers, which these tests do not supply.
        QKeyEvent event(QEvent::KeyPress, key.qtKey, held, key.scanCode, 0, 0, key.text, repeat);
        QApplication::sendEvent(focus, &event);
        settle();
    }
    // held is the state before the event, as X reports it: a modifier's press leaves its own flag
    // out and its release still has it. Letting go of Ctrl with Super down passes both and leaves
    // Super. Shortcuts answer to presses, so there is no shortcut step here.
    void release(const NativeKey& key, Qt::KeyboardModifiers held = {}) {
        QWidget* focus =
            QApplication::focusWidget() ? QApplication::focusWidget() : host_->window.get();
        QKeyEvent event(QEvent::KeyRelease, key.qtKey, held, key.scanCode, 0, 0, key.text);
        QApplication::sendEvent(focus, &event);
        settle();
    }
    void clickField() {
        QTest::mouseClick(&capture(), Qt::LeftButton);
        settle();
    }
    // The queued refresh has run.
    static void settle() { QApplication::processEvents(); }

    std::vector<QString> caps() const { return capture().keycaps(); }

    std::unique_ptr<testing::RecorderWindow> host_;
};

TEST_F(RecorderTest, ClickRecordsWithPlaceholderHintAndFocus) {
    build(altTab);
    EXPECT_EQ(caps(), (std::vector<QString>{"Alt", "Tab"}));
    EXPECT_EQ(capture().placeholder(), "");
    clickField();
    EXPECT_TRUE(model().isRecording());
    EXPECT_TRUE(capture().hasFocus());
    // The old shortcut leaves the screen but stays in the model until another is accepted, which
    // is how a cancelled recording can show it again.
    EXPECT_TRUE(caps().empty());
    EXPECT_EQ(capture().placeholder(), "Type shortcut");
    EXPECT_EQ(host_->recorder->noteText(), "Esc to cancel · Backspace to clear");
    EXPECT_EQ(host_->recordings, std::vector<bool>{true});
}

TEST_F(RecorderTest, ReservedShowsDangerAndTheWindowStaysOpen) {
    build(std::nullopt);
    // Without a recording the window's own shortcut answers: the harness is real.
    press(key::w, Qt::AltModifier);
    ASSERT_FALSE(host_->window->isVisible());
    // The first window has just been closed by its own shortcut, so the recording needs a new one.
    build(std::nullopt);
    clickField();
    press(key::alt, Qt::NoModifier);
    EXPECT_EQ(caps(), std::vector<QString>{"Alt"});
    press(key::w, Qt::AltModifier);
    EXPECT_TRUE(host_->window->isVisible());
    EXPECT_TRUE(model().isRecording());
    EXPECT_EQ(host_->recorder->noteText(), "Alt+W closes windows. Try another.");
    EXPECT_EQ(host_->recorder->noteSymbol(), "exclamationmark.circle");
    // The refused combination stays in the field, so the note below it can be matched to what was
    // typed.
    EXPECT_EQ(caps(), (std::vector<QString>{"Alt", "W"}));
    // Let go: the refusal stays on screen.
    release(key::w, Qt::AltModifier);
    release(key::alt, Qt::AltModifier);
    EXPECT_EQ(host_->recorder->noteText(), "Alt+W closes windows. Try another.");
    EXPECT_TRUE(host_->changes.empty());
}

TEST_F(RecorderTest, WindowShortcutIsRecordedNotAnswered) {
    build(altTab);
    clickField();
    press(key::q, Qt::ControlModifier);
    EXPECT_EQ(host_->quits, 0);
    // An accepted combination ends the recording by itself; no further key confirms it.
    EXPECT_FALSE(model().isRecording());
    const PalemShortcut ctrlQ{.keyCode = qCode, .modifiers = Modifiers::control};
    EXPECT_EQ(host_->changes, std::vector<Shortcut>{ctrlQ});
    EXPECT_EQ(caps(), (std::vector<QString>{"Ctrl", "Q"}));
    // Recorded, the window's shortcut answers again.
    press(key::q, Qt::ControlModifier);
    EXPECT_EQ(host_->quits, 1);
}

TEST_F(RecorderTest, NeedsModifierWarnsAndHeldModifiersShowLive) {
    build(std::nullopt);
    clickField();
    press(key::q);
    EXPECT_EQ(host_->recorder->noteText(), "Add Ctrl, Alt or Super");
    // The triangle marks an attempt that lacks a modifier, the circle one that is complete but
    // reserved or taken.
    EXPECT_EQ(host_->recorder->noteSymbol(), "exclamationmark.triangle");
    press(key::control);
    // The next modifier begins a new attempt, so the warning gives way to the usual hint.
    EXPECT_EQ(host_->recorder->noteText(), "Esc to cancel · Backspace to clear");
    press(key::super, Qt::ControlModifier);
    EXPECT_EQ(caps(), (std::vector<QString>{"Ctrl", "Super"}));
    release(key::control, Qt::ControlModifier | Qt::MetaModifier);
    EXPECT_EQ(caps(), std::vector<QString>{"Super"});
    release(key::super, Qt::MetaModifier);
    // Modifiers alone record nothing: with all of them released the field is empty and waits on.
    EXPECT_TRUE(caps().empty());
    EXPECT_TRUE(model().isRecording());
}

TEST_F(RecorderTest, TakenNamesTheOwner) {
    build(altTab);
    clickField();
    // Super+Tab equals superTab, for which usedBy returns a name; the note carries that name.
    press(key::tab, Qt::MetaModifier);
    EXPECT_EQ(host_->recorder->noteText(), "Already used by App switcher. Try another.");
    EXPECT_EQ(host_->recorder->noteSymbol(), "exclamationmark.circle");
}

TEST_F(RecorderTest, TabEndsRecordingAndMovesTheFocus) {
    build(altTab);
    clickField();
    // Plain Tab is no attempt but keeps its usual job, so someone using the keyboard alone can
    // leave the field. The shortcut stays and no change is reported.
    press(key::tab);
    EXPECT_FALSE(model().isRecording());
    EXPECT_TRUE(host_->next->hasFocus());
    EXPECT_EQ(model().shortcut(), altTab);
    EXPECT_TRUE(host_->changes.empty());
}

TEST_F(RecorderTest, ShiftTabIsAnAttempt) {
    build(altTab);
    clickField();
    // Shift does not count as the modifier a shortcut needs, so this gets the same warning as a
    // bare Q, and the focus does not move back.
    press(key::backtab, Qt::ShiftModifier);
    EXPECT_TRUE(model().isRecording());
    EXPECT_TRUE(capture().hasFocus());
    EXPECT_EQ(host_->recorder->noteText(), "Add Ctrl, Alt or Super");
}

TEST_F(RecorderTest, EscapeCancelsAndBackspaceClears) {
    build(altTab);
    clickField();
    press(key::escape);
    EXPECT_FALSE(model().isRecording());
    EXPECT_EQ(model().shortcut(), altTab);
    // The focus stays after Escape, which lets Enter start the next recording without a click.
    EXPECT_TRUE(capture().hasFocus());
    press(key::enter);
    ASSERT_TRUE(model().isRecording());
    press(key::backspace);
    EXPECT_FALSE(model().isRecording());
    // Clearing is reported as a change to nullopt. The one entry also shows that Escape before it
    // reported nothing.
    EXPECT_EQ(host_->changes, std::vector<Shortcut>{std::nullopt});
    EXPECT_EQ(capture().placeholder(), "Record shortcut");
}

TEST_F(RecorderTest, DeactivatingTheWindowCancels) {
    build(altTab);
    clickField();
    // Alt is still down when the window loses activation, and its release never gets here. The
    // caps at the end must therefore come from the kept shortcut and not from the held key.
    press(key::alt);
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    settle();
    EXPECT_FALSE(model().isRecording());
    EXPECT_EQ(model().shortcut(), altTab);
    EXPECT_EQ(host_->recordings, (std::vector<bool>{true, false}));
    EXPECT_EQ(caps(), (std::vector<QString>{"Alt", "Tab"}));
}

// The owner pauses its shortcuts while a field records; a field closed while recording must
// give them back.
TEST_F(RecorderTest, ClosingWhileRecordingEndsTheRecording) {
    build(altTab);
    clickField();
    // host_->recorder dangles from here on. Only the logs are read afterwards; they belong to the
    // host and still receive the end of the recording.
    delete host_->recorder;
    EXPECT_EQ(host_->recordings, (std::vector<bool>{true, false}));
    EXPECT_TRUE(host_->changes.empty());
}

TEST_F(RecorderTest, ClickingAnotherControlCancels) {
    build(altTab);
    clickField();
    // Moving the focus is what cancels; the reason given is the one a click would give.
    host_->next->setFocus(Qt::MouseFocusReason);
    settle();
    EXPECT_FALSE(model().isRecording());
}

struct StartRow {
    const char* what;
    NativeKey key;
    Qt::KeyboardModifiers held;
    bool starts;
    bool repeat = false;
};

void PrintTo(const StartRow& row, std::ostream* out) {
    *out << row.what;
}

// The fixture already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in Test a second time.
class StartKeyTest : public RecorderTest, public ::testing::WithParamInterface<StartRow> {};

TEST_P(StartKeyTest, StartsOnlyOnAPlainStartKey) {
    build(altTab);
    // Focused from code, because a click would start the recording on its own.
    capture().setFocus();
    settle();
    press(GetParam().key, GetParam().held, GetParam().repeat);
    EXPECT_EQ(model().isRecording(), GetParam().starts);
}

// The keypad's Enter carries KeypadModifier, which says where the key sits and not that another is
// held, so it still starts. Shift+Enter has a real modifier and does not.
INSTANTIATE_TEST_SUITE_P(
    Keys, StartKeyTest,
    ::testing::Values(StartRow{"Enter", key::enter, {}, true},
                      StartRow{"Space", key::space, {}, true},
                      StartRow{
                          "keypad Enter", {104, Qt::Key_Enter, "\r"}, Qt::KeypadModifier, true},
                      StartRow{"Shift+Enter", key::enter, Qt::ShiftModifier, false},
                      StartRow{"Q", key::q, {}, false},
                      // A held key repeats; its repeats never start a recording.
                      StartRow{"a repeat of Enter", key::enter, {}, false, true}),
    [](const auto& info) {
        // gtest takes only letters, digits and underscores in names, so "Shift+Enter" becomes
        // "ShiftEnter". Rows must still differ once the other characters are gone. The cast is
        // needed because isalnum is undefined for negative values.
        std::string name;
        for (const char* c = info.param.what; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c)))
                name += *c;
        return name;
    });

// Clear shows while there is a shortcut, Reset while the shortcut differs from the default, and
// neither during a recording. Here Alt+Tab is the default: first only Clear shows, after clearing
// only Reset, after the reset only Clear would again.
TEST_F(RecorderTest, ClearAndResetShowAsTheShortcutStands) {
    build(altTab);
    // isVisibleTo asks whether the button would show with the window, so the answer does not
    // depend on the window being on screen at that moment.
    EXPECT_TRUE(host_->recorder->clearButton().isVisibleTo(host_->window.get()));
    EXPECT_FALSE(host_->recorder->resetButton().isVisibleTo(host_->window.get()));
    EXPECT_EQ(host_->recorder->clearButton().accessibleName(), "Clear shortcut");
    QTest::mouseClick(&host_->recorder->clearButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(host_->changes, std::vector<Shortcut>{std::nullopt});
    EXPECT_FALSE(host_->recorder->clearButton().isVisibleTo(host_->window.get()));
    ASSERT_TRUE(host_->recorder->resetButton().isVisibleTo(host_->window.get()));
    EXPECT_EQ(host_->recorder->resetButton().text(), "Reset to Alt+Tab");
    clickField();
    EXPECT_FALSE(host_->recorder->resetButton().isVisibleTo(host_->window.get()));
    EXPECT_FALSE(host_->recorder->clearButton().isVisibleTo(host_->window.get()));
    // Ends the recording that hid Reset, so there is a button to click again.
    press(key::escape);
    QTest::mouseClick(&host_->recorder->resetButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(host_->changes, (std::vector<Shortcut>{std::nullopt, altTab}));
    EXPECT_FALSE(host_->recorder->resetButton().isVisibleTo(host_->window.get()));
}

TEST_F(RecorderTest, NoDefaultNoReset) {
    build(superTab, std::nullopt);
    // An empty shortcut is where Reset would show; without a default there is nothing to go back
    // to.
    host_->recorder->setShortcut(std::nullopt);
    settle();
    EXPECT_FALSE(host_->recorder->resetButton().isVisibleTo(host_->window.get()));
}

TEST_F(RecorderTest, SettingFromOutsideShowsWithoutTelling) {
    build(altTab);
    // A value from the owner is not held against usedBy: superTab is refused when typed but shown
    // when set. No change is reported, so an owner that sets the shortcut while handling a change
    // does not call itself again.
    host_->recorder->setShortcut(superTab);
    settle();
    EXPECT_EQ(caps(), (std::vector<QString>{"Super", "Tab"}));
    EXPECT_TRUE(host_->changes.empty());
}

TEST_F(RecorderTest, ScreenReaderReadsAButtonWithValueAndHelp) {
    build(std::nullopt);
    // Qt's accessibility cache owns the interface, so the test must not delete it.
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(&capture());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->role(), QAccessible::Button);
    EXPECT_EQ(field->text(QAccessible::Name), "Window switcher");
    EXPECT_EQ(field->text(QAccessible::Value), "No shortcut");
    EXPECT_EQ(field->text(QAccessible::Description), "Press Enter to record a shortcut.");
    host_->recorder->setShortcut(superTab);
    // Read without settle(): the value reflects the new shortcut at once and does not wait for the
    // queued refresh of the field.
    EXPECT_EQ(field->text(QAccessible::Value), "Super Tab");
    ASSERT_NE(field->actionInterface(), nullptr);
    // The press action has to do what a click does, both start the recording and take the focus.
    field->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    settle();
    EXPECT_TRUE(model().isRecording());
    EXPECT_TRUE(capture().hasFocus());
    EXPECT_EQ(field->text(QAccessible::Value), "Recording. Type a shortcut");
}

// Keys a keyboard may send that make no shortcut: each gets the recorder's answer or is refused,
// and the recording goes on.
struct OddKeyRow {
    const char* what;
    NativeKey key;
    Qt::KeyboardModifiers held;
    bool repeat;
    // The caps afterwards; and whether the recording ended with them as the shortcut.
    std::vector<QString> caps;
    bool accepted;
};

void PrintTo(const OddKeyRow& row, std::ostream* out) {
    *out << row.what;
}

class OddKeyTest : public RecorderTest, public ::testing::WithParamInterface<OddKeyRow> {};

// The key's code decides, not the character typed. Code 24 with AltGr arrives as "@", yet with
// Ctrl it is recorded as Ctrl, Q. Without Ctrl it shows as Q but is not accepted, since AltGr is
// no modifier of a shortcut.
TEST_P(OddKeyTest, AnswersOrRefuses) {
    const auto& row = GetParam();
    build(altTab);
    clickField();
    press(row.key, row.held, row.repeat);
    EXPECT_EQ(model().isRecording(), !row.accepted);
    EXPECT_EQ(caps(), row.caps);
    // An accepted row reports exactly one change, a refused one none.
    EXPECT_EQ(host_->changes.size(), row.accepted ? 1u : 0u);
}

// These names reach gtest unchanged, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, OddKeyTest,
    ::testing::Values(
        // Without a code of ours the key is refused: nothing shows, nothing changes.
        OddKeyRow{"MuteIsRefused", key::mute, Qt::ControlModifier, false, {}, false},
        // A key with a code but no character reads with the labels' fallback.
        OddKeyRow{"InsertReadsByItsCode",
                  key::insert,
                  Qt::ControlModifier,
                  false,
                  {"Ctrl", "Key 114"},
                  true},
        // AltGr only shifts what a key types.
        OddKeyRow{"AltGrAloneIsRefused", key::altGr, {}, false, {}, false},
        OddKeyRow{"AltGrWithAKeyIsThatKey",
                  {24, Qt::Key_At, "@"},
                  Qt::GroupSwitchModifier,
                  false,
                  {"Q"},
                  false},
        OddKeyRow{"CtrlAltGrWithAKeyIsCtrlAndThatKey",
                  {24, Qt::Key_At, "@"},
                  Qt::ControlModifier | Qt::GroupSwitchModifier,
                  false,
                  {"Ctrl", "Q"},
                  true},
        // A dead key is a key like any other; offscreen the US layout labels its key.
        OddKeyRow{"DeadKeyIsItsKey",
                  key::deadCircumflex,
                  Qt::ControlModifier,
                  false,
                  {"Ctrl", "`"},
                  true},
        // A repeat of a held key is not a new attempt.
        OddKeyRow{"RepeatIsNotAnAttempt", key::q, Qt::ControlModifier, true, {}, false}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(RecorderTest, RepeatAfterAcceptingStartsNothing) {
    build(std::nullopt);
    clickField();
    press(key::q, Qt::ControlModifier);
    ASSERT_FALSE(model().isRecording());
    // Someone who has just recorded a shortcut is often still holding its keys, so their repeats
    // reach a field that no longer records. The repeat of Enter is the sharper check, since a
    // fresh Enter would start a recording.
    press(key::q, Qt::ControlModifier, true);
    press(key::enter, {}, true);
    EXPECT_FALSE(model().isRecording());
    EXPECT_EQ(host_->changes.size(), 1u);
}

// A capture left without its model passes every event on.
TEST(ShortcutCapture, WithoutModelDoesNothing) {
    QWidget window;
    auto* capture = new PalemShortcutCaptureView(&window);
    {
        // The test's own reference ends with this block, so the model is gone afterwards as long
        // as the capture holds no share in it.
        auto model = std::make_shared<PalemShortcutRecorderModel>(
            PalemShortcutRecorderModel::Configuration{});
        capture->setModel(model);
    }
    window.show();
    QTest::mouseClick(capture, Qt::LeftButton);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, {}, 36, 0, 0, "\r");
    QApplication::sendEvent(capture, &press);
    // A QKeyEvent starts out accepted, so false means that neither the capture nor the window
    // behind it took the key.
    EXPECT_FALSE(press.isAccepted());
    EXPECT_EQ(capture->accessibleValue(), "");
}

TEST_F(RecorderTest, Screenshots) {
    struct State {
        const char* name;
        Shortcut shortcut;
        // Pressed in order, each with the modifiers already down before it: the "held" row presses
        // Ctrl with none and then Alt with Ctrl.
        std::vector<std::pair<NativeKey, Qt::KeyboardModifiers>> keys;
        bool record;
    };
    const std::vector<State> states{
        {"empty", std::nullopt, {}, false},
        {"set", superTab, {}, false},
        {"atDefault", altTab, {}, false},
        {"recording", altTab, {}, true},
        {"held", altTab, {{key::control, {}}, {key::alt, Qt::ControlModifier}}, true},
        {"reserved", altTab, {{key::w, Qt::AltModifier}}, true},
        {"needsModifier", altTab, {{key::q, {}}}, true},
        {"taken", altTab, {{key::tab, Qt::MetaModifier}}, true},
    };
    for (const auto& state : states) {
        // A new window for each state, so no note, cap or running recording carries over into the
        // next picture.
        build(state.shortcut);
        if (state.record)
            clickField();
        for (const auto& [key, held] : state.keys)
            press(key, held);
        EXPECT_TRUE(ferrow::testing::saveLightAndDark(*host_->window,
                                                      QStringLiteral("PalemShortcutRecorder"),
                                                      QString::fromLatin1(state.name),
                                                      [this](AppearanceKind) {
                                                          // The window grows with the field, as a
                                                          // dialog's layout lets it, once the
                                                          // field's own layout has taken in the
                                                          // change.
                                                          settle();
                                                          host_->window->adjustSize();
                                                          // Lets the new window size reach the field's layout
                                                          // before the picture is taken.
                                                          settle();
                                                      }))
            << state.name;
    }
}

} // namespace
} // namespace palem
