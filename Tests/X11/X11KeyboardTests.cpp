/*
 * Drives the keyboard layer against a private X server: xdotool types as a user would, and the
 * tests look at which hot keys fire, what a session's tap receives and what still reaches the
 * client in front. The tests hand out events themselves, so a typed key shows in a handler only
 * once runUntil(), settle() or runPending() has run the main queue; the watchdog tests hold that
 * back on purpose to play a stalled main thread. The fixtures build on one another, from server
 * and keyboard to a session's tap to a second tap behind it. Trigger sources and the tap go before
 * the keyboard they refer to, and the keyboard before its connection.
 */
#include "Engine/Switcher/TakeoverController.h"
#include "Foundation/Log.h"
#include "Foundation/MainQueue.h"
#include "Helpers/System/CarbonTriggerSource.h"
#include "Helpers/System/EventTapSessionKeySource.h"
#include "Helpers/System/PrivateAPI.h"
#include "Helpers/System/SystemNativeSwitcher.h"
#include "Helpers/System/SystemSecureInput.h"
#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/FakeNativeSwitcher.h"
#include "Tests/Support/FakePermissions.h"
#include "Tests/Support/FakeSettings.h"
#include "Tests/Support/FakeSwitcherGuard.h"
#include "Tests/Support/TemporaryDirectory.h"
#include "Tests/Support/XServer.h"
#include "Tests/X11/X11KeyboardTesting.h"
#include "X11/X11Clients.h"
#include "X11/X11Keyboard.h"
#include "X11/X11KeyboardWatchdog.h"
#include "X11/X11Keys.h"
#include "X11/X11Symbols.h"
#include "X11/XConnection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ferrow {
namespace {

using platform::x11::X11Keyboard;
using platform::x11::XConnection;
using testing::XServer;
namespace hk = platform::hotkeys;

// Virtual key codes, not the server's: each names a physical key, so graveKey stays the key left
// of 1 when the layout puts another symbol there.
constexpr std::uint16_t tabKey = 48, graveKey = 50, bKey = 11;

// A private X server, a connection whose events the test hands out by running the main queue,
// and the keyboard over it.
class X11KeyboardTest : public ::testing::Test {
protected:
    explicit X11KeyboardTest(XServer::Options options = {}) : server_(options) {}

    void SetUp() override {
        ASSERT_TRUE(server_.isRunning()) << server_.failure();
        auto opened = XConnection::open(queue_);
        ASSERT_TRUE(opened.connection) << opened.reason;
        connection_ = std::move(opened.connection);
        keyboard_ = std::make_unique<X11Keyboard>(*connection_, queue_);
    }
    void TearDown() override {
        // The keyboard was built over *connection_, so it has to go while the connection is still
        // there.
        keyboard_.reset();
        connection_.reset();
    }

    // Runs the main queue, as the application's loop does, until the condition holds.
    bool runUntil(const std::function<bool()>& condition,
                  std::chrono::milliseconds timeLimit = std::chrono::seconds(5)) {
        // The queue runs before each look at the condition, so a condition may rest on what
        // handlers have just recorded. On a time-out the result is false and the caller's
        // expectation fails.
        return testing::waitUntil(
            [&] {
                queue_.runPending();
                return condition();
            },
            timeLimit);
    }
    // The manager grabs its keys after it announces itself, and it starts to answer requests
    // (a desktop switch) only once it is done. Probing with a grab of our own could take one of
    // its keys first.
    bool windowManagerAnswers() {
        const auto current = connection_->atom("_NET_CURRENT_DESKTOP");
        // The target is fixed once, before the polling, and differs from the current desktop, so
        // seeing it in the property proves that the manager acted. With no property yet the
        // current desktop counts as 0 and desktop 1 is asked for.
        const auto desktop = connection_->cardinal(connection_->root(), current).value_or(0) + 1;
        return testing::waitUntil([&] {
            // wmctrl only sends the request, so its exit status says nothing about an answer; the
            // root window's property does. The request is sent again on each try, since one sent
            // before the manager listens is lost.
            return server_.run("wmctrl -s " + std::to_string(desktop)) == 0 &&
                   connection_->cardinal(connection_->root(), current) == desktop;
        });
    }
    void type(const std::string& keys) {
        // Returns when xdotool has exited. The server has the keys by then, but their events wait
        // until the main queue runs. ASSERT_EQ leaves this helper only, not the test that called
        // it.
        ASSERT_EQ(server_.run("xdotool key --delay 20 " + keys), 0) << keys;
    }
    void switchLayout(const std::string& layout) {
        ASSERT_EQ(server_.run("setxkbmap -layout " + layout), 0) << layout;
    }

    platform::ContinuousClock clock_;
    // Declared ahead of the connection and the keyboard, which both refer to it, so it is
    // destroyed after them.
    platform::MainQueue queue_{clock_};
    XServer server_;
    std::unique_ptr<XConnection> connection_;
    std::unique_ptr<X11Keyboard> keyboard_;
};

// The key table against the server's own keymap: a code goes to a key and comes back.
class KeyTableTest : public X11KeyboardTest, public ::testing::WithParamInterface<std::uint16_t> {};

TEST_P(KeyTableTest, VirtualKeyCodeComesBackFromTheServersKey) {
    auto key = keyboard_->xKeyCode(GetParam());
    // Code 0 is a real key, the one that types a, so what counts is whether there is a key and not
    // the value of its code.
    ASSERT_TRUE(key);
    EXPECT_EQ(keyboard_->virtualKeyCode(*key), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyTableTest,
                         ::testing::Values(0, 11, 29, tabKey, graveKey, 53, 36, 51, 123, 126,
                                           83 /* keypad 1 */, 76 /* keypad enter */, 122 /* F1 */,
                                           55 /* left command = Alt */, 58 /* option = Super */));

struct HotKeyRow {
    std::string name;
    // Arguments for xdotool, typed from left to right; `fired` lists the switchers in the order
    // they must fire.
    std::string keys;
    std::vector<platform::UUID> fired;
};

class HotKeyTest : public X11KeyboardTest, public ::testing::WithParamInterface<HotKeyRow> {};

// Waits for as many firings as the row expects and then compares the whole list. Events come in
// typing order, so a combination that fired wrongly would stand in the list ahead of the right
// one.
TEST_P(HotKeyTest, ShortcutTypedFiresItsSwitcherOnly) {
    CarbonTriggerSource triggers(*keyboard_);
    std::vector<platform::UUID> fired;
    triggers.setOnTrigger([&](const platform::UUID& id) { fired.push_back(id); });
    ASSERT_TRUE(triggers.registerSwitchers(SwitcherConfig::defaults()).empty());

    type(GetParam().keys);
    EXPECT_TRUE(runUntil([&] { return fired.size() >= GetParam().fired.size(); }));
    // Whatever was typed before the last key has arrived by now.
    EXPECT_EQ(fired, GetParam().fired);
}

// X matches a key grab against the exact modifier state, so with Caps Lock or Num Lock on, a grab
// for Alt alone would miss; the two lock rows check that the shortcut fires all the same. The last
// row types four combinations that must stay silent, then Alt and backtick, whose single firing
// ends the wait.
INSTANTIATE_TEST_SUITE_P(
    Shortcuts, HotKeyTest,
    ::testing::Values(
        HotKeyRow{"CommandTab", "alt+Tab", {SwitcherConfig::allWindowsID()}},
        HotKeyRow{"ShiftVariant", "alt+shift+Tab", {SwitcherConfig::allWindowsID()}},
        HotKeyRow{"CommandBacktick", "alt+grave", {SwitcherConfig::currentAppID()}},
        HotKeyRow{"WithCapsLock", "Caps_Lock alt+Tab Caps_Lock", {SwitcherConfig::allWindowsID()}},
        HotKeyRow{"WithNumLock", "Num_Lock alt+grave Num_Lock", {SwitcherConfig::currentAppID()}},
        HotKeyRow{"OtherModifiersDoNotFire",
                  "ctrl+Tab super+Tab Tab alt+ctrl+grave alt+grave",
                  {SwitcherConfig::currentAppID()}}),
    [](const auto& info) { return info.param.name; });

TEST_F(X11KeyboardTest, UnregisteredHotKeyNoLongerFires) {
    CarbonTriggerSource triggers(*keyboard_);
    std::vector<platform::UUID> fired;
    triggers.setOnTrigger([&](const platform::UUID& id) { fired.push_back(id); });
    triggers.registerSwitchers(SwitcherConfig::defaults());
    // The second call replaces the first set instead of adding to it, which must drop Command-Tab.
    triggers.registerSwitchers({SwitcherConfig::currentApp()});

    // The dropped shortcut is typed first. When the one that is left has fired, the other has had
    // its chance, so no fixed wait is needed to show that it stayed silent.
    type("alt+Tab alt+grave");
    EXPECT_TRUE(runUntil([&] { return !fired.empty(); }));
    EXPECT_EQ(fired, std::vector{SwitcherConfig::currentAppID()});
}

TEST_F(X11KeyboardTest, SameCombinationTwiceIsTaken) {
    hk::EventHotKeyRef first, second;
    ASSERT_EQ(keyboard_->registerEventHotKey(tabKey, hk::cmdKey, {1, 1},
                                             keyboard_->getEventDispatcherTarget(), 0, &first),
              hk::noErr);
    // Caps Lock is no part of a combination, so this is the same shortcut as the first. The ids
    // differ, {1, 1} and {1, 2}, so the refusal comes from key and modifiers alone.
    EXPECT_EQ(keyboard_->registerEventHotKey(tabKey, hk::cmdKey | hk::alphaLock, {1, 2},
                                             keyboard_->getEventDispatcherTarget(), 0, &second),
              hk::eventHotKeyExistsErr);
}

// A layout, and a layout to switch to while running.
struct LayoutRow {
    std::string layout;
    std::string switchedTo;
};

void PrintTo(const LayoutRow& row, std::ostream* out) {
    *out << row.layout;
}

// The keyboard starts under the row's layout.
class LayoutHotKeyTest : public X11KeyboardTest, public ::testing::WithParamInterface<LayoutRow> {
protected:
    void SetUp() override {
        X11KeyboardTest::SetUp();
        // A failed ASSERT in the base SetUp() returns from that function only; without this check
        // the code below would go on with a connection that may be null.
        if (HasFatalFailure())
            return;
        // The keyboard made by the base has already seen the server's first layout. It is dropped
        // and made anew after the switch, so that this one starts under the row's layout and has
        // no change to follow.
        keyboard_.reset();
        switchLayout(GetParam().layout);
        keyboard_ = std::make_unique<X11Keyboard>(*connection_, queue_);
        triggers_ = std::make_unique<CarbonTriggerSource>(*keyboard_);
        triggers_->setOnTrigger([this](const platform::UUID& id) { fired_.push_back(id); });
    }
    void TearDown() override {
        // The triggers refer to *keyboard_, which the base resets.
        triggers_.reset();
        X11KeyboardTest::TearDown();
    }
    std::string key(const std::string& name) {
        // Looked up at each call, in the keymap of the moment, so it also holds after a switch.
        // With the evdev codes TLDE is 49 and the shortcut is typed as "alt+49". Without a match
        // the test is marked failed and the name itself is typed.
        auto code = testing::xKeyCodeNamed(server_, name);
        EXPECT_TRUE(code) << name;
        return code.value_or(name);
    }
    bool fires(const std::string& keys, const platform::UUID& id) {
        // Firings of an earlier call must not count for this one. The comparison then asks for
        // exactly one firing, of exactly this switcher.
        fired_.clear();
        type(keys);
        return runUntil([&] { return !fired_.empty(); }) && fired_ == std::vector{id};
    }

    std::unique_ptr<CarbonTriggerSource> triggers_;
    std::vector<platform::UUID> fired_;
};

TEST_P(LayoutHotKeyTest, EveryShortcutRegistersAndBacktickIsTheKeyLeftOfOne) {
    ASSERT_TRUE(triggers_->registerSwitchers(SwitcherConfig::defaults()).empty());
    EXPECT_TRUE(fires("alt+" + key("TLDE"), SwitcherConfig::currentAppID()));
    EXPECT_TRUE(fires("alt+" + key("TAB"), SwitcherConfig::allWindowsID()));
}

TEST_P(LayoutHotKeyTest, ShortcutsStillFireAfterTheLayoutIsSwitched) {
    ASSERT_TRUE(triggers_->registerSwitchers(SwitcherConfig::defaults()).empty());
    // The shortcuts are not registered again after this: the grabs made under the first layout
    // have to follow the keys, or be renewed by the keyboard itself.
    switchLayout(GetParam().switchedTo);
    // The keyboard reads the new keymap once its notices are handed out.
    runUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_TRUE(fires("alt+" + key("TLDE"), SwitcherConfig::currentAppID()));
    EXPECT_TRUE(fires("alt+shift+" + key("TLDE"), SwitcherConfig::currentAppID()));
    EXPECT_TRUE(fires("alt+" + key("TAB"), SwitcherConfig::allWindowsID()));
}

// The test name comes from the first layout alone, and gtest needs unique names, so a new row must
// start from a layout that no other row starts from.
INSTANTIATE_TEST_SUITE_P(Layouts, LayoutHotKeyTest,
                         ::testing::Values(LayoutRow{"us", "de"}, LayoutRow{"de", "us"},
                                           LayoutRow{"fr", "de"}),
                         [](const auto& info) { return info.param.layout; });

// The takeover over the real trigger source, with the X11 system switcher (which cannot be
// switched off) or with one that could be replaced, so that only a refused grab can make it
// report.
struct TakeoverRow {
    std::string name;
    // Whether the manager starts with its own shortcuts bound, which is what can make the server
    // refuse our grab.
    bool defaultWindowManagerKeys;
    bool x11NativeSwitcher;
    bool commandTabRefused;
    // What the controller must report: true after a refused grab, and also with the X11 system
    // switcher, where no grab is refused.
    bool cannotReplace;
};

class TakeoverTest : public X11KeyboardTest, public ::testing::WithParamInterface<TakeoverRow> {
protected:
    // GetParam() is static and gtest sets the parameter before it makes the fixture, so the
    // server's options can depend on the row even here, ahead of the parameter base.
    TakeoverTest() : X11KeyboardTest({true, GetParam().defaultWindowManagerKeys}) {}
};

TEST_P(TakeoverTest, ReportsCommandTabTakenByTheWindowManager) {
    std::vector<std::string> logged;
    platform::Log::setSink(
        [&](const platform::LogEntry& entry) { logged.push_back(entry.message); });
    CarbonTriggerSource triggers(*keyboard_);
    platform::x11::X11Clients clients(*connection_);
    platform::x11::X11Symbols symbols(clients);
    PrivateAPI api(symbols, true);
    SystemNativeSwitcher x11Native(api);
    testing::FakeNativeSwitcher replaceable;
    NativeSwitcherControlling& native = GetParam().x11NativeSwitcher
                                            ? static_cast<NativeSwitcherControlling&>(x11Native)
                                            : replaceable;
    testing::FakeSwitcherGuard guardian;
    testing::FakePermissions permissions;
    permissions.granted.accessibility = true;
    SystemSecureInput secureInput(*keyboard_);
    testing::StaticSettings settings;
    settings.value.hasCompletedOnboarding = true;
    settings.value.switchers = SwitcherConfig::defaults();
    TakeoverController takeover(native, guardian, triggers, permissions, secureInput, settings,
                                queue_);

    if (GetParam().defaultWindowManagerKeys) {
        // The manager's grabs must be in place first. If refresh() came earlier, our grabs would
        // win and nothing would be refused.
        ASSERT_TRUE(windowManagerAnswers());
    }
    // State and verdict are read after shutdown(), so both have to outlast it.
    takeover.refresh();
    takeover.shutdown();
    platform::Log::setSink({});

    EXPECT_EQ(takeover.state(), TakeoverController::State::answering);
    EXPECT_EQ(takeover.cannotReplaceNativeSwitcher(), GetParam().cannotReplace);
    // The controller gives one verdict only, so the refused registrations are counted in the log.
    // DefaultBindings must give 2 and the other rows 0, which tells a refused grab from a switcher
    // that cannot be replaced.
    const auto refused = std::ranges::count_if(logged, [](const std::string& line) {
        return line.find("status -9878") != std::string::npos;
    });
    // Command-Tab and its Shift variant, which the manager both binds.
    EXPECT_EQ(refused, GetParam().commandTabRefused ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, TakeoverTest,
                         ::testing::Values(TakeoverRow{"NoKeysBound", false, false, false, false},
                                           TakeoverRow{"DefaultBindings", true, false, true, true},
                                           TakeoverRow{"X11SystemSwitcher", false, true, false,
                                                       true}),
                         [](const auto& info) { return info.param.name; });

// A session's keyboard over the tap, with a client in front that reports what reaches it.
class TapTest : public X11KeyboardTest {
protected:
    void SetUp() override {
        X11KeyboardTest::SetUp();
        if (HasFatalFailure())
            return;
        front_ = std::make_unique<testing::ChildProcess>(
            FERROW_PROGRAM_XKeyLogger, std::vector<std::string>{"front", log_.string()},
            std::map<std::string, std::string>{{"DISPLAY", server_.display()}});
        const auto line = front_->readOutputLine();
        // The logger's first line reads like "window 4194305". The prefix is 7 characters long, so
        // substr(7) leaves the number.
        ASSERT_EQ(line.rfind("window ", 0), 0u) << line;
        const auto window = static_cast<xcb_window_t>(std::stoul(line.substr(7)));
        ASSERT_EQ(server_.run("xdotool windowactivate --sync " + std::to_string(window)), 0);
        // The manager may call the window active before the server has moved the input focus, and
        // typed keys go by the focus.
        ASSERT_TRUE(testing::waitUntil([&] { return inputFocus() == window; }));
        // Typed keys reach it before any tap.
        type("a");
        // The log is never cleared, so these two lines for the a key open every later expectation
        // on frontInputs().
        ASSERT_EQ(frontInputs(2), lines({"press " + xKey(0), "release " + xKey(0)}));

        source_ = std::make_unique<EventTapSessionKeySource>(*keyboard_, queue_);
        source_->setOnInput([this](const SessionInput& input) {
            inputs_.push_back(input);
            // The answer decides the key's fate: true swallows it, false sends it on to the client
            // in front. A test that wants the second clears consumes_ before it types.
            return consumes_;
        });
    }
    void TearDown() override {
        // The tap lets go of the keyboard first, while the client in front and the keyboard are
        // still there.
        source_.reset();
        front_.reset();
        X11KeyboardTest::TearDown();
    }

    std::string xKey(std::uint16_t keyCode) {
        return std::to_string(*keyboard_->xKeyCode(keyCode));
    }
    xcb_window_t inputFocus() {
        auto focus = connection_->reply(xcb_get_input_focus_reply,
                                        xcb_get_input_focus(connection_->connection()));
        return focus ? focus->focus : XCB_NONE;
    }
    // What reached the client in front so far, once there are at least `count` lines or the
    // time is up.
    std::vector<std::string> frontInputs(std::size_t count) {
        std::vector<std::string> read;
        // The whole file is read again on each try. `count` is a lower bound: further lines are
        // returned too, and after a time-out whatever has come, so the caller's comparison shows
        // what is missing or extra.
        testing::waitUntil([&] {
            read.clear();
            std::ifstream file(log_);
            for (std::string line; std::getline(file, line);)
                read.push_back(line);
            return read.size() >= count;
        });
        return read;
    }
    static std::vector<std::string> lines(std::initializer_list<std::string> list) { return list; }
    bool received(const SessionInput& input) {
        // Searches all that the tap has handed over since SetUp(), at any place, since releases
        // and modifier changes are recorded around the key looked for.
        return runUntil([&] { return std::ranges::find(inputs_, input) != inputs_.end(); });
    }
    // Everything the server sent so far has been through the tap and the hot keys.
    void settle() {
        // The server answers in order, so when this reply is in, the events it sent earlier are in
        // as well. The passes after it give work that one pass queues a turn of its own.
        connection_->reply(xcb_get_input_focus_reply,
                           xcb_get_input_focus(connection_->connection()));
        for (int pass = 0; pass < 3; ++pass)
            queue_.runPending();
    }
    // Another client takes the whole keyboard, as a password prompt or a menu does.
    std::unique_ptr<XConnection> grabKeyboardElsewhere() {
        // The grab lasts as long as this connection, since the server ends a client's grabs when
        // it disconnects. The caller must keep the returned pointer for as long as the keyboard
        // should count as held.
        auto other = XConnection::open(queue_).connection;
        auto grab =
            other->reply(xcb_grab_keyboard_reply,
                         xcb_grab_keyboard(other->connection(), 0, other->root(), XCB_CURRENT_TIME,
                                           XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        EXPECT_TRUE(grab && grab->status == XCB_GRAB_STATUS_SUCCESS);
        return other;
    }
    // `by` must be a connection of its own with no grab to keep: the server grants a second grab
    // to the client that already has one, and the probe then gives it up.
    bool isKeyboardGrabbed(XConnection& by) { return testing::isKeyboardGrabbedElsewhere(by); }

    std::unique_ptr<EventTapSessionKeySource> source_;
    // Has to stay above log_, whose initializer uses it; members are made in the order they are
    // declared.
    testing::TemporaryDirectory directory_;
    std::filesystem::path log_ = directory_ / "front-keys";
    std::unique_ptr<testing::ChildProcess> front_;
    std::vector<SessionInput> inputs_;
    bool consumes_ = true;
};

TEST_F(TapTest, ConsumedKeysNeverReachTheClientInFront) {
    ASSERT_TRUE(source_->start());
    type("b");
    EXPECT_TRUE(received(KeyStroke{bKey, {}, false}));
    // The release of b must have gone through the tap before stop(), or it could be left over when
    // the keyboard is let go.
    settle();
    source_->stop();

    type("c");
    // Key 8 types c. Its lines come last, so a b that had leaked through would stand between them
    // and those of a.
    EXPECT_EQ(frontInputs(4), lines({"press " + xKey(0), "release " + xKey(0), "press " + xKey(8),
                                     "release " + xKey(8)}));
}

TEST_F(TapTest, PassedKeysGoOnToTheClientInFront) {
    consumes_ = false;
    ASSERT_TRUE(source_->start());
    type("b");
    EXPECT_TRUE(received(KeyStroke{bKey, {}, false}));
    // Keys passed on are sent again as events of our own, which the logger marks with "sent"; keys
    // straight from the server, such as the a, have no mark.
    EXPECT_EQ(frontInputs(4),
              lines({"press " + xKey(0), "release " + xKey(0), "press " + xKey(bKey) + " sent",
                     "release " + xKey(bKey) + " sent"}));
}

TEST_F(TapTest, HotKeysDoNotFireWhileTheTapHoldsTheKeyboard) {
    CarbonTriggerSource triggers(*keyboard_);
    int fired = 0;
    triggers.setOnTrigger([&](const platform::UUID&) { ++fired; });
    triggers.registerSwitchers(SwitcherConfig::defaults());
    ASSERT_TRUE(source_->start());

    type("alt+Tab");
    EXPECT_TRUE(received(KeyStroke{tabKey, ModifierSet::command, false}));
    // The tap has the keystroke already; a hot key event for the same press would have come in by
    // the end of this.
    settle();
    EXPECT_EQ(fired, 0);
}

struct ModifierRow {
    std::string key;
    ModifierSet modifiers;
};

class TapModifierTest : public TapTest, public ::testing::WithParamInterface<ModifierRow> {};

TEST_P(TapModifierTest, ModifierKeyChangesTheHeldSet) {
    ASSERT_TRUE(source_->start());
    // Pressed and released by separate commands, so that the held set can be read in between.
    ASSERT_EQ(server_.run("xdotool keydown " + GetParam().key), 0);
    EXPECT_TRUE(received(GetParam().modifiers));
    EXPECT_EQ(source_->currentModifiers(), GetParam().modifiers);

    ASSERT_EQ(server_.run("xdotool keyup " + GetParam().key), 0);
    EXPECT_TRUE(received(ModifierSet{}));
    EXPECT_EQ(source_->currentModifiers(), ModifierSet{});
}

INSTANTIATE_TEST_SUITE_P(Modifiers, TapModifierTest,
                         ::testing::Values(ModifierRow{"Alt_L", ModifierSet::command},
                                           ModifierRow{"Super_L", ModifierSet::option},
                                           ModifierRow{"Control_L", ModifierSet::control},
                                           ModifierRow{"Shift_R", ModifierSet::shift}),
                         [](const auto& info) { return info.param.key; });

TEST_F(TapTest, AskingForSecureInputKeepsTheTapsGrab) {
    SystemSecureInput secureInput(*keyboard_);
    ASSERT_TRUE(source_->start());
    EXPECT_FALSE(secureInput.isSecureInputEnabled());

    // Finding out who holds the keyboard by grabbing and releasing it would end the tap's own
    // grab. That b still arrives shows that the question left the grab alone.
    type("b");
    EXPECT_TRUE(received(KeyStroke{bKey, {}, false}));
}

TEST_F(TapTest, KeyboardHeldElsewhereIsSecureInputAndTheTapTakesItBackAfter) {
    SystemSecureInput secureInput(*keyboard_);
    auto other = grabKeyboardElsewhere();
    EXPECT_TRUE(secureInput.isSecureInputEnabled());
    // Starting succeeds although another client has the keyboard; the tap gets its grab later, as
    // the main queue runs.
    ASSERT_TRUE(source_->start());

    xcb_ungrab_keyboard(other->connection(), XCB_CURRENT_TIME);
    // The ungrab has no reply to wait for and would stay in the client's buffer without this.
    other->flush();
    EXPECT_TRUE(runUntil([&] { return isKeyboardGrabbed(*other); }));
    EXPECT_FALSE(secureInput.isSecureInputEnabled());
    type("b");
    EXPECT_TRUE(received(KeyStroke{bKey, {}, false}));
}

namespace et = platform::eventtap;

// What a tap was handed, by type.
et::CGEvent* recordType(et::CGEventTapProxy, et::CGEventType type, et::CGEvent* event,
                        void* types) {
    // `types` is the pointer given to tapCreate(). The event goes back unchanged, since this tap
    // only listens.
    static_cast<std::vector<et::CGEventType>*>(types)->push_back(type);
    return event;
}

// The threads of this process with the watchdog's name.
int watchdogThreads() {
    int count = 0;
    // Linux keeps one directory here for each thread of the process, with the thread's name in
    // "comm". The kernel cuts names to 15 bytes, so a longer threadName would never match.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        count += name == platform::x11::X11KeyboardWatchdog::threadName;
    }
    return count;
}

// A tap behind the session's, that hears only what the keyboard tells the taps.
class WatchdogTest : public TapTest {
protected:
    void SetUp() override {
        TapTest::SetUp();
        if (HasFatalFailure())
            return;
        // The session's tap must exist first for the one appended at the tail to stand behind it.
        ASSERT_TRUE(source_->start());
        // The mask asks for modifier changes only and the tests type plain letters, so told_ stays
        // empty until the keyboard itself has something to say, such as a time-out, which comes
        // without being asked for.
        tap_ = keyboard_->tapCreate(
            et::CGEventTapLocation::sessionEventTap, et::CGEventTapPlacement::tailAppendEventTap,
            et::CGEventTapOptions::listenOnly, et::CGEventMaskBit(et::CGEventType::flagsChanged),
            recordType, &told_);
        ASSERT_TRUE(tap_);
        queue_.addSource(keyboard_->machPortCreateRunLoopSource(*tap_, 0));
    }

    std::optional<et::CFMachPortRef> tap_;
    std::vector<et::CGEventType> told_;
};

TEST_F(WatchdogTest, StalledMainThreadLetsTheKeyboardGoAndTheTapsHearOfTheTimeOut) {
    auto& told = told_;
    auto& tap = tap_;
    auto other = XConnection::open(queue_).connection;
    ASSERT_TRUE(isKeyboardGrabbed(*other));

    // From here the test runs no main queue: to the keyboard, its main thread is stalled.
    const auto typed = std::chrono::steady_clock::now();
    type("b");
    // Read at once but judged below, since only a reading taken well within the limit can say that
    // the keyboard was let go too early.
    const bool held = isKeyboardGrabbed(*other);
    // Unless the machine was too slow to tell.
    if (std::chrono::steady_clock::now() - typed < X11Keyboard::grabWatchdogLimit / 2) {
        EXPECT_TRUE(held) << "let go before its time";
    }
    // Must be waitUntil() and not runUntil(), which would run the main queue and end the stall.
    EXPECT_TRUE(
        testing::waitUntil([&] { return !isKeyboardGrabbed(*other); }, std::chrono::seconds(3)));
    // Typed keys reach the client in front of themselves again.
    type("c");
    // The b is in neither place yet: the grab kept it from the client in front, and the session's
    // tap gets it when the queue runs.
    EXPECT_EQ(frontInputs(4), lines({"press " + xKey(0), "release " + xKey(0), "press " + xKey(8),
                                     "release " + xKey(8)}));
    // The time-out is told through the main queue, so the taps cannot know of it yet, although the
    // keyboard is free.
    EXPECT_TRUE(told.empty());

    // Running again: the session's tap sees the key typed while the main thread was away, hears
    // of the time-out and takes the keyboard again, as a tap enabled again does.
    EXPECT_TRUE(received(KeyStroke{bKey, {}, false}));
    EXPECT_TRUE(runUntil([&] { return !told.empty(); }));
    EXPECT_EQ(told, std::vector{et::CGEventType::tapDisabledByTimeout});
    // The listening tap stays off, as nobody enables it again; the session's source does so for
    // its own tap, which brings the grab back.
    EXPECT_FALSE(keyboard_->tapIsEnabled(*tap));
    EXPECT_TRUE(runUntil([&] { return isKeyboardGrabbed(*other); }));
}

TEST_F(WatchdogTest, MainThreadThatServesKeepsTheKeyboardPastTheLimit) {
    auto other = XConnection::open(queue_).connection;
    // Twice the limit, so the grab outlives it only if serving the queue holds the watchdog off.
    // Each round types one key and runs the queue once, and has to take less than the limit.
    const auto until = std::chrono::steady_clock::now() + 2 * X11Keyboard::grabWatchdogLimit;
    while (std::chrono::steady_clock::now() < until) {
        type("b");
        queue_.runPending();
    }
    EXPECT_TRUE(received(KeyStroke{bKey, {}, false}));
    EXPECT_TRUE(isKeyboardGrabbed(*other));
    EXPECT_TRUE(told_.empty());
    EXPECT_TRUE(keyboard_->tapIsEnabled(*tap_));
}

// Idle costs nothing: the watchdog's thread exists only while the taps hold the keyboard.
TEST_F(TapTest, WatchdogThreadLivesOnlyWhileTheKeyboardIsHeld) {
    EXPECT_EQ(watchdogThreads(), 0);
    ASSERT_TRUE(source_->start());
    // Counted with no wait after start() and stop(): the thread must bear its name when start()
    // returns and be gone when stop() does.
    EXPECT_EQ(watchdogThreads(), 1);
    source_->stop();
    EXPECT_EQ(watchdogThreads(), 0);
}

} // namespace
} // namespace ferrow
