/*
 * Drives the simulated keyboard through event taps, hot keys and the app in front, and checks the
 * path of each key. A test posts or types keys, which wait in the harness queue until settle
 * carries them through the taps, then the hot-key handlers, then to the app. Taps and handlers
 * write into one shared journal, so its order shows who saw an event first, while the app's input
 * log shows what got through. Steps taken before settle therefore act on keys that are still on
 * their way.
 */
#include "Tests/Support/SimulatedDesktopHarness.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace ferrow::platform::simulated {
namespace {

namespace et = eventtap;
namespace hk = hotkeys;
using ferrow::testing::SimulatedDesktopHarness;

constexpr std::int32_t frontPid = 501;
constexpr std::uint16_t tab = 48;
constexpr std::uint16_t keyA = 0;
constexpr et::CGEventFlags command = et::kCGEventFlagMaskCommand;
constexpr et::CGEventFlags shift = et::kCGEventFlagMaskShift;
// Notices that a tap was disabled are not part of this mask, yet they reach the callback all the
// same.
constexpr et::CGEventMask keyboardMask = et::CGEventMaskBit(et::CGEventType::keyDown) |
                                         et::CGEventMaskBit(et::CGEventType::keyUp) |
                                         et::CGEventMaskBit(et::CGEventType::flagsChanged);
constexpr hk::EventTypeSpec pressed{hk::kEventClassKeyboard, hk::kEventHotKeyPressed};
constexpr hk::EventTypeSpec released{hk::kEventClassKeyboard, hk::kEventHotKeyReleased};

// Gives the short names used in both the journal and the arrivals, so expected lists can be
// written as plain strings.
std::string typeName(et::CGEventType type) {
    switch (type) {
    case et::CGEventType::keyDown:
        return "down";
    case et::CGEventType::keyUp:
        return "up";
    case et::CGEventType::flagsChanged:
        return "flags";
    case et::CGEventType::tapDisabledByTimeout:
        return "timeout";
    case et::CGEventType::tapDisabledByUserInput:
        return "userInput";
    }
    return "other";
}

// A tap of the test's own: it notes each event in the journal as "name:type:key".
struct TestTap {
    std::string name;
    std::vector<std::string>* journal = nullptr;
    // Passes everything on unless a test replaces it. It is asked even in a listen-only tap, where
    // the answer has no effect.
    std::function<bool(const et::CGEvent&)> swallows = [](const et::CGEvent&) { return false; };
    // Runs after the journal entry and before the answer, so a test can change the taps while the
    // event is still with this one.
    std::function<void()> onEvent{};
};

// Serves all the test taps: user data tells which one is called, and a null return swallows the
// event. A disabling notice is noted with key 0, as in "tap:timeout:0".
et::CGEvent* tapCallback(et::CGEventTapProxy, et::CGEventType type, et::CGEvent* event,
                         void* userInfo) {
    auto& tap = *static_cast<TestTap*>(userInfo);
    tap.journal->push_back(tap.name + ":" + typeName(type) + ":" +
                           std::to_string(event->integerValueField(et::kCGKeyboardEventKeycode)));
    if (tap.onEvent)
        tap.onEvent();
    return tap.swallows(*event) ? nullptr : event;
}

// A hot-key handler of the test's own: notes "name:kind:number".
struct TestHandler {
    std::string name;
    std::vector<std::string>* journal = nullptr;
    hk::HotKeys* hotKeys = nullptr;
    // noErr ends the dispatch at this handler; eventNotHandledErr lets the next older one have the
    // event.
    hk::OSStatus answer = hk::noErr;
    std::function<void()> onEvent{};
};

// Reads the hot key's number out of the event, which has to happen here because the event is gone
// once its handlers have run. A failed read is noted as "unread:" so that it can be told from a
// real number 0.
hk::OSStatus handlerCallback(hk::EventHandlerCallRef, hk::EventRef event, void* userData) {
    auto& handler = *static_cast<TestHandler*>(userData);
    hk::EventHotKeyID id;
    auto status =
        handler.hotKeys->getEventParameter(event, hk::kEventParamDirectObject,
                                           hk::typeEventHotKeyID, nullptr, sizeof id, nullptr, &id);
    handler.journal->push_back(handler.name + ":" + (status == hk::noErr ? "" : "unread:") +
                               std::to_string(id.id));
    if (handler.onEvent)
        handler.onEvent();
    return handler.answer;
}

// Builds an event by hand for post, with its flags set directly. No separate modifier event comes
// with it, and the key code may be wider than the 16 bits a typed key has.
et::CGEvent keyEvent(et::CGEventType type, std::int64_t keyCode, et::CGEventFlags flags) {
    et::CGEvent result(type, flags);
    result.setIntegerValueField(et::kCGKeyboardEventKeycode, keyCode);
    return result;
}

// Starts each test with a fresh desktop and one app in front. The helpers connect taps and
// handlers to the fixture's journal before the system learns of them.
class KeyboardTest : public ::testing::Test {
protected:
    KeyboardTest()
        : harness(SceneBuilder()
                      .app(frontPid, "com.apple.TextEdit", "TextEdit")
                      .frontmost(frontPid)
                      .build()) {}

    SimulatedKeyboard& keyboard() { return harness.desktop.keyboard(); }
    et::EventTap& eventTap() { return harness.desktop.services().eventTap; }
    hk::HotKeys& hotKeys() { return harness.desktop.services().hotKeys; }

    // Makes a tap and, unless told otherwise, puts its source on the queue. Without that the tap
    // is in the chain but cannot answer, so keys stop at it.
    et::CFMachPortRef
    addTap(TestTap& tap,
           et::CGEventTapPlacement placement = et::CGEventTapPlacement::tailAppendEventTap,
           et::CGEventTapOptions options = et::CGEventTapOptions::defaultTap,
           bool addSource = true) {
        tap.journal = &journal;
        auto port = eventTap().tapCreate(et::CGEventTapLocation::sessionEventTap, placement,
                                         options, keyboardMask, &tapCallback, &tap);
        EXPECT_TRUE(port);
        auto source = eventTap().machPortCreateRunLoopSource(*port, 0);
        // Kept even when it is not added, so that a test can add it later through sources.back().
        sources.push_back(source);
        if (addSource)
            harness.queue.addSource(source);
        return *port;
    }

    // Asks for presses alone by default; a handler hears of releases only if its types include
    // them.
    hk::EventHandlerRef install(TestHandler& handler,
                                std::vector<hk::EventTypeSpec> types = {pressed}) {
        handler.journal = &journal;
        // The callback is a plain function and has no other way to the service it reads the event
        // with.
        handler.hotKeys = &hotKeys();
        hk::EventHandlerRef reference;
        EXPECT_EQ(hotKeys().installEventHandler(hotKeys().getEventDispatcherTarget(),
                                                &handlerCallback, types, &handler, &reference),
                  hk::noErr);
        return reference;
    }

    // The reference is dropped, so a combination registered here stays taken for the rest of the
    // test. The number is what handlers write in the journal.
    hk::OSStatus registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                std::uint32_t number) {
        hk::EventHotKeyRef reference;
        return hotKeys().registerEventHotKey(keyCode, modifiers, {hk::fourCharCode("TEST"), number},
                                             hotKeys().getEventDispatcherTarget(), 0, &reference);
    }

    // "type:key" of what reached the app in front.
    std::vector<std::string> arrivals() {
        std::vector<std::string> result;
        for (const auto& input : keyboard().inputLog(frontPid))
            result.push_back(typeName(input.type) + ":" + std::to_string(input.keyCode));
        return result;
    }

    SimulatedDesktopHarness harness;
    std::vector<std::string> journal;
    std::vector<std::shared_ptr<RunLoopSource>> sources;
};

using Strings = std::vector<std::string>;

// Two taps, first and second, in this order, and the hot key Command-Tab (number 7).
struct RouteRow {
    const char* name;
    et::CGEvent event;
    bool firstSwallows = false;
    bool secondSwallows = false;
    bool firstListensOnly = false;
    bool firstDisabled = false;
    bool secureInput = false;
    Strings journal{};
    Strings arrivals{};
};

// Each row sets up the same two taps and hot key, posts one event and compares both records, so a
// row shows where that event stopped.
class KeyRouting : public KeyboardTest, public ::testing::WithParamInterface<RouteRow> {};

TEST_P(KeyRouting, TapsInOrderThenHotKeysThenTheAppInFront) {
    const auto& row = GetParam();
    TestTap first{"first"}, second{"second"};
    first.swallows = [&](const et::CGEvent&) { return row.firstSwallows; };
    second.swallows = [&](const et::CGEvent&) { return row.secondSwallows; };
    // Both taps are appended at the tail, so the order of these calls is the order in which they
    // see the event.
    auto firstPort = addTap(first, et::CGEventTapPlacement::tailAppendEventTap,
                            row.firstListensOnly ? et::CGEventTapOptions::listenOnly
                                                 : et::CGEventTapOptions::defaultTap);
    addTap(second);
    // Disabling comes after the source is on the queue, so the tap is skipped for being disabled
    // and not for lacking a source.
    if (row.firstDisabled)
        eventTap().tapEnable(firstPort, false);
    TestHandler handler{"hotKey"};
    install(handler);
    ASSERT_EQ(registerHotKey(tab, hk::cmdKey, 7), hk::noErr);
    keyboard().setSecureInput(row.secureInput);

    // The event is posted as it stands. Command-Tab therefore leaves no "flags:55" in the
    // arrivals, as it would if typed.
    keyboard().post(row.event);
    harness.settle();

    EXPECT_EQ(journal, row.journal);
    EXPECT_EQ(arrivals(), row.arrivals);
}

const auto tabDown = keyEvent(et::CGEventType::keyDown, tab, 0);
const auto commandTabDown = keyEvent(et::CGEventType::keyDown, tab, command);
// 55 is the key code that goes with the command flag; typing with command held produces the same
// one.
const auto commandFlags = keyEvent(et::CGEventType::flagsChanged, 55, command);

// The last row uses 65536 + 48 = 65584. Cut to 16 bits that would be 48 again and fire
// Command-Tab, so the full value has to be compared. The row names become test names, which may
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, KeyRouting,
    ::testing::Values(RouteRow{.name = "PlainKeyPassesBothTapsToTheApp",
                               .event = tabDown,
                               .journal = {"first:down:48", "second:down:48"},
                               .arrivals = {"down:48"}},
                      RouteRow{.name = "HotKeyFiresAfterTheTapsAndNeverReachesTheApp",
                               .event = commandTabDown,
                               .journal = {"first:down:48", "second:down:48", "hotKey:7"}},
                      RouteRow{.name = "FirstTapSwallowsForEveryoneBehindIt",
                               .event = commandTabDown,
                               .firstSwallows = true,
                               .journal = {"first:down:48"}},
                      RouteRow{.name = "SecondTapSwallowsTheHotKey",
                               .event = commandTabDown,
                               .secondSwallows = true,
                               .journal = {"first:down:48", "second:down:48"}},
                      RouteRow{.name = "ListenOnlyTapCannotSwallow",
                               .event = tabDown,
                               .firstSwallows = true,
                               .firstListensOnly = true,
                               .journal = {"first:down:48", "second:down:48"},
                               .arrivals = {"down:48"}},
                      RouteRow{.name = "DisabledTapIsSkipped",
                               .event = tabDown,
                               .firstSwallows = true,
                               .firstDisabled = true,
                               .journal = {"second:down:48"},
                               .arrivals = {"down:48"}},
                      RouteRow{.name = "SecureInputKeepsKeysFromTapsButNotFromHotKeys",
                               .event = commandTabDown,
                               .firstSwallows = true,
                               .secureInput = true,
                               .journal = {"hotKey:7"}},
                      RouteRow{.name = "SecureInputKeyReachesTheApp",
                               .event = tabDown,
                               .firstSwallows = true,
                               .secureInput = true,
                               .arrivals = {"down:48"}},
                      RouteRow{.name = "SecureInputLetsTapsSeeModifiers",
                               .event = commandFlags,
                               .secureInput = true,
                               .journal = {"first:flags:55", "second:flags:55"},
                               .arrivals = {"flags:55"}},
                      RouteRow{.name = "KeyCodeBeyond16BitsMatchesNoHotKey",
                               .event = keyEvent(et::CGEventType::keyDown, 65536 + tab, command),
                               .journal = {"first:down:65584", "second:down:65584"},
                               .arrivals = {"down:65584"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The press and the release of one key are enough: the press is already past the head when "late"
// is made, and the release starts afterwards and meets all three taps.
TEST_F(KeyboardTest, HeadInsertedTapGoesFirstButNotAheadOfAnEventPastIt) {
    TestTap old{"old"}, head{"head"}, late{"late"};
    addTap(old);
    addTap(head, et::CGEventTapPlacement::headInsertEventTap);
    // Made while the first key is with "old": that key goes on behind "old" only.
    bool made = false;
    old.onEvent = [&] {
        // exchange returns the old value, so the tap is made on the first call alone; the release
        // calls onEvent again.
        if (!std::exchange(made, true))
            addTap(late, et::CGEventTapPlacement::headInsertEventTap);
    };
    keyboard().typeKey(keyA);
    harness.settle();
    EXPECT_EQ(journal,
              (Strings{"head:down:0", "old:down:0", "late:up:0", "head:up:0", "old:up:0"}));
}

// A held key is neither dropped nor sent round the tap: nothing arrives at first, and both events
// go through in order once the source is added.
TEST_F(KeyboardTest, TapWhoseSourceIsNotAddedHoldsTheKeysUntilItIs) {
    TestTap tap{"tap"};
    addTap(tap, et::CGEventTapPlacement::headInsertEventTap, et::CGEventTapOptions::defaultTap,
           false);
    keyboard().typeKey(keyA);
    harness.settle();
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(arrivals().empty());

    harness.queue.addSource(sources.back());
    harness.settle();
    EXPECT_EQ(journal, (Strings{"tap:down:0", "tap:up:0"}));
    EXPECT_EQ(arrivals(), (Strings{"down:0", "up:0"}));
}

// The press waits at a tap that cannot answer. Invalidating the port takes the tap out of its way,
// and the port can give no new source afterwards.
TEST_F(KeyboardTest, InvalidatedTapLetsTheKeyWaitingForItGoOn) {
    TestTap tap{"tap"};
    auto port = addTap(tap, et::CGEventTapPlacement::headInsertEventTap,
                       et::CGEventTapOptions::defaultTap, false);
    keyboard().press(keyA);
    harness.settle();
    eventTap().machPortInvalidate(port);
    harness.settle();
    EXPECT_EQ(arrivals(), Strings{"down:0"});
    EXPECT_FALSE(eventTap().machPortCreateRunLoopSource(port, 0));
}

class TapDisabling : public KeyboardTest, public ::testing::WithParamInterface<et::CGEventType> {};

// The notice is on its way before the keys, so it is the single journal entry, while both key
// events go round the tap to the app.
TEST_P(TapDisabling, TapHearsWhyThroughItsCallbackAndIsSkippedUntilEnabled) {
    TestTap tap{"tap"};
    // Swallows ordinary keys but returns the notices. If the tap were wrongly asked about the
    // first key, that key would be missing from the arrivals.
    tap.swallows = [](const et::CGEvent& event) {
        return event.type() != et::CGEventType::tapDisabledByTimeout &&
               event.type() != et::CGEventType::tapDisabledByUserInput;
    };
    auto port = addTap(tap);
    keyboard().disableTap(port, GetParam());
    keyboard().typeKey(keyA);
    harness.settle();
    EXPECT_EQ(journal, Strings{"tap:" + typeName(GetParam()) + ":0"});
    EXPECT_FALSE(eventTap().tapIsEnabled(port));
    EXPECT_EQ(arrivals(), (Strings{"down:0", "up:0"}));

    eventTap().tapEnable(port, true);
    keyboard().typeKey(keyA);
    harness.settle();
    // One notice from before, plus the press and release of the second key. The arrivals stay at
    // two because the tap works again and swallows both.
    EXPECT_EQ(journal.size(), 3u);
    EXPECT_EQ(arrivals().size(), 2u) << "swallowed again";
}

INSTANTIATE_TEST_SUITE_P(Reasons, TapDisabling,
                         ::testing::Values(et::CGEventType::tapDisabledByTimeout,
                                           et::CGEventType::tapDisabledByUserInput));

// The handler runs before the release is routed, so a tap it makes at the head already sees that
// release. The command flag and the press went by too early for it.
TEST_F(KeyboardTest, TapMadeByAHotKeyHandlerSeesTheKeysAfterTheHotKey) {
    TestTap tap{"tap"};
    TestHandler handler{"hotKey"};
    handler.onEvent = [&] { addTap(tap, et::CGEventTapPlacement::headInsertEventTap); };
    install(handler);
    ASSERT_EQ(registerHotKey(tab, hk::cmdKey, 0), hk::noErr);

    // Both on their way before the queue runs at all.
    keyboard().holdModifiers(command);
    keyboard().press(tab);
    keyboard().release(tab);
    harness.settle();
    EXPECT_EQ(journal, (Strings{"hotKey:0", "tap:up:48"}));
    // The release of a hot key is kept from the app as well, even though this handler asked for
    // presses alone.
    EXPECT_EQ(arrivals(), Strings{"flags:55"});
}

TEST_F(KeyboardTest, HotKeyReleaseReachesHandlersThatAskForIt) {
    TestHandler both{"both"};
    install(both, {pressed, released});
    ASSERT_EQ(registerHotKey(tab, hk::cmdKey | hk::shiftKey, 3), hk::noErr);
    // Typing with flags presses the modifiers first and lets them go afterwards, which gives four
    // modifier events around the key; the key itself goes to the hot key.
    keyboard().typeKey(tab, command | shift);
    harness.settle();
    EXPECT_EQ(journal, (Strings{"both:3", "both:3"}));
    // The modifiers reach the app even when the key between them is taken.
    EXPECT_EQ(arrivals(), (Strings{"flags:55", "flags:56", "flags:55", "flags:56"}));
}

// Handlers are called from the newest to the oldest until one answers something other than not
// handled.
TEST_F(KeyboardTest, NewestHandlerFirstAndNotHandledPassesOn) {
    TestHandler older{"older"}, newer{"newer"};
    install(older);
    auto newest = install(newer);
    newer.answer = hk::eventNotHandledErr;
    ASSERT_EQ(registerHotKey(tab, hk::cmdKey, 1), hk::noErr);
    keyboard().typeKey(tab, command);
    harness.settle();
    EXPECT_EQ(journal, (Strings{"newer:1", "older:1"}));

    newer.answer = hk::noErr;
    journal.clear();
    keyboard().typeKey(tab, command);
    harness.settle();
    EXPECT_EQ(journal, (Strings{"newer:1"}));

    // Removed with a press on its way: never called again.
    journal.clear();
    keyboard().typeKey(tab, command);
    // The handlers are looked up when the press is dispatched, not when it is typed, so the
    // removal takes effect for a key already queued.
    EXPECT_EQ(hotKeys().removeEventHandler(newest), hk::noErr);
    harness.settle();
    EXPECT_EQ(journal, (Strings{"older:1"}));
}

// A combination held by another process swallows its key without calling a handler here, so the
// app sees just command going down and up.
TEST_F(KeyboardTest, CombinationHeldElsewhereIsRefusedAndReachesNeitherHandlerNorApp) {
    TestHandler handler{"hotKey"};
    install(handler);
    keyboard().holdHotKeyElsewhere(tab, hk::cmdKey);
    EXPECT_EQ(registerHotKey(tab, hk::cmdKey, 0), hk::eventHotKeyExistsErr);
    // Caps lock does not count towards the combination, so this is the same one as above; shift
    // does count and makes a new one.
    EXPECT_EQ(registerHotKey(tab, hk::cmdKey | hk::alphaLock, 0), hk::eventHotKeyExistsErr);
    EXPECT_EQ(registerHotKey(tab, hk::cmdKey | hk::shiftKey, 0), hk::noErr);
    EXPECT_EQ(registerHotKey(tab, hk::cmdKey | hk::shiftKey, 1), hk::eventHotKeyExistsErr)
        << "a combination this process holds is taken too";

    keyboard().typeKey(tab, command);
    harness.settle();
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(arrivals(), (Strings{"flags:55", "flags:55"}));
}

// Goes through the failing answers: an unknown target, a missing callback, a forced installation
// failure, and references that were never given out.
TEST_F(KeyboardTest, HotKeyCallsAnswerThePlatformsStatuses) {
    hk::EventHandlerRef handler;
    const std::array types{pressed};
    EXPECT_EQ(hotKeys().installEventHandler({99}, &handlerCallback, types, nullptr, &handler),
              hk::paramErr);
    EXPECT_EQ(hotKeys().installEventHandler(hotKeys().getEventDispatcherTarget(), nullptr, types,
                                            nullptr, &handler),
              hk::paramErr);
    // From here the arguments are valid, so the -1 can only come from this setting.
    keyboard().setHandlerInstallFailure(-1);
    EXPECT_EQ(hotKeys().installEventHandler(hotKeys().getEventDispatcherTarget(), &handlerCallback,
                                            types, nullptr, &handler),
              -1);
    EXPECT_EQ(hotKeys().removeEventHandler({12345}), hk::paramErr);
    EXPECT_EQ(hotKeys().unregisterEventHotKey({12345}), hk::eventHotKeyInvalidErr);

    hk::EventHotKeyID id;
    EXPECT_EQ(hotKeys().getEventParameter({12345}, hk::kEventParamDirectObject,
                                          hk::typeEventHotKeyID, nullptr, sizeof id, nullptr, &id),
              hk::paramErr)
        << "an event lives only while its handlers run";
}

// An event sent directly reaches the handler even though no hot key with that signature and number
// was registered.
TEST_F(KeyboardTest, StrayHotKeyEventAndUnreadableParameter) {
    TestHandler handler{"hotKey"};
    install(handler);
    keyboard().sendHotKeyEvent({hk::fourCharCode("ABCD"), 42}, hk::kEventHotKeyPressed);
    harness.settle();
    keyboard().setHotKeyParameterUnreadable(true);
    keyboard().sendHotKeyEvent({hk::fourCharCode("ABCD"), 43}, hk::kEventHotKeyPressed);
    harness.settle();
    // The second event carries 43, but the failed read leaves 0 in the journal next to "unread:".
    EXPECT_EQ(journal, (Strings{"hotKey:42", "hotKey:unread:0"}));
}

// holdModifiers takes the full set to be held, not an addition. Going from command, shift and caps
// lock to shift alone lets go of 55 and 57 and leaves 56 untouched.
TEST_F(KeyboardTest, ModifierKeysChangeOneAtATimeAndTheFlagsStateAtOnce) {
    TestTap tap{"tap"};
    addTap(tap);
    keyboard().holdModifiers(command | shift | et::kCGEventFlagMaskAlphaShift);
    EXPECT_EQ(eventTap().eventSourceFlagsState(et::CGEventSourceStateID::combinedSessionState),
              command | shift | et::kCGEventFlagMaskAlphaShift)
        << "before any event has arrived";
    keyboard().holdModifiers(shift);
    harness.settle();
    EXPECT_EQ(journal, (Strings{"tap:flags:55", "tap:flags:56", "tap:flags:57", "tap:flags:55",
                                "tap:flags:57"}));
    auto inputs = keyboard().inputLog(frontPid);
    ASSERT_EQ(inputs.size(), 5u);
    // Each event carries the flags as they are after its own change: the second has command and
    // shift, and the last has shift alone.
    EXPECT_EQ(inputs[1].flags, command | shift);
    EXPECT_EQ(inputs[4].flags, shift);
}

// The log holds command going down, then press, repeat and release of 123, then press and release
// of 83: six entries.
TEST_F(KeyboardTest, KeysCarryTheirFlagsAndRepeatWhileHeld) {
    keyboard().press(123, command);
    // A second press without a release between them counts as a repeat. Command is still held from
    // the first press.
    keyboard().press(123);
    keyboard().release(123);
    keyboard().typeKey(83); // keypad 1
    harness.settle();
    auto inputs = keyboard().inputLog(frontPid);
    ASSERT_EQ(inputs.size(), 6u);
    EXPECT_EQ(inputs[1],
              (KeyInput{et::CGEventType::keyDown, 123,
                        command | et::kCGEventFlagMaskNumericPad | et::kCGEventFlagMaskSecondaryFn,
                        false}));
    EXPECT_TRUE(inputs[2].isRepeat);
    // Command was never let go, so it is still in the flags here. The keypad key adds the numeric
    // pad flag but not the function flag that 123 has.
    EXPECT_EQ(inputs[4].flags, command | et::kCGEventFlagMaskNumericPad);
}

// A key that is not down, a flag that no modifier key sets and a port that was never made each
// throw at once, so a mistaken test step cannot pass unnoticed.
TEST_F(KeyboardTest, StepsThatNoKeyboardCanTakeAreRefused) {
    EXPECT_THROW(keyboard().release(tab), std::logic_error);
    EXPECT_THROW(keyboard().holdModifiers(et::kCGEventFlagMaskNumericPad), std::logic_error);
    EXPECT_THROW(keyboard().disableTap({77}, et::CGEventType::tapDisabledByTimeout),
                 std::logic_error);
}

// Launching the second app does not bring it to the front: the first key still goes to 501, and
// the next one follows the activation.
TEST_F(KeyboardTest, KeysGoToTheAppInFrontWhenTheyArrive) {
    harness.desktop.launch({.pid = 502, .bundleIdentifier = "com.apple.Notes", .name = "Notes"});
    keyboard().typeKey(keyA);
    // Delivers the first key before the switch; left in the queue, it would go to whichever app is
    // in front when it arrives.
    harness.settle();
    harness.desktop.activate(502);
    keyboard().typeKey(tab);
    harness.settle();
    EXPECT_EQ(arrivals(), (Strings{"down:0", "up:0"}));
    EXPECT_EQ(keyboard().inputLog(502).size(), 2u);
}

} // namespace
} // namespace ferrow::platform::simulated
