/*
 * Drives CarbonTriggerSource with a simulated keyboard and hot key service, and checks the hot
 * keys it registers, the switchers a press triggers, the failures it returns and the errors it
 * logs. The fixture gives the source the simulated service and collects triggered ids in a list.
 * Presses are delivered later, so a test types, calls harness.settle() and then looks at the list.
 * One table covers numbering and refused combinations, another the handler's answers to single
 * events. The last tests change or destroy the source while a press is being handled or is still
 * on its way.
 */
#include "Helpers/System/CarbonTriggerSource.h"

#include "Foundation/Log.h"
#include "Tests/Helpers/System/FrontAppKeyboardTest.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ferrow {
namespace {

namespace et = platform::eventtap;
namespace hk = platform::hotkeys;
using platform::simulated::KeyInput;

constexpr std::uint16_t tab = 48;
constexpr std::uint16_t backtick = 50;
constexpr std::uint16_t space = 49;
constexpr ModifierSet command = ModifierSet::command;
constexpr ModifierSet shift = ModifierSet::shift;
constexpr ModifierSet option = ModifierSet::option;
constexpr ModifierSet control = ModifierSet::control;

// The number must be a single digit, because the text leaves room for exactly one more character
// in the last group of the UUID.
platform::UUID switcherID(int number) {
    return *platform::UUID::fromString("00000000-0000-4000-8000-00000000000" +
                                       std::to_string(number));
}

// Without a shortcut the switcher is still valid but asks for no hot key.
SwitcherConfig switcher(int number, std::optional<Shortcut> shortcut) {
    return {switcherID(number), SwitcherScope::allWindows, shortcut};
}

// A key with its Carbon mask that is already taken before the source registers anything.
struct Combination {
    std::uint32_t keyCode;
    std::uint32_t carbonModifiers;
};

class CarbonTriggerSourceTest : public ferrow::testing::FrontAppKeyboardTest {
protected:
    CarbonTriggerSourceTest() {
        source = std::make_unique<CarbonTriggerSource>(harness.desktop.services().hotKeys);
        source->setOnTrigger([this](const platform::UUID& id) { triggered.push_back(id); });
    }

    // (key code, Carbon modifiers, number) of every hot key, in registration order.
    std::vector<std::array<std::uint32_t, 3>> hotKeys() {
        std::vector<std::array<std::uint32_t, 3>> result;
        for (const auto& hotKey : keyboard().hotKeys()) {
            // The signature is checked here for each hot key, so the expected lists need just key
            // code, modifiers and number.
            EXPECT_EQ(hotKey.id.signature, hk::fourCharCode("FRRW"));
            result.push_back({hotKey.keyCode, hotKey.modifiers, hotKey.id.id});
        }
        return result;
    }

    // Whole log entries are compared, so level, subsystem and category must match as well as the
    // message.
    static platform::LogEntry triggerError(std::string message) {
        return {platform::LogLevel::error, "com.ferrow.app", "Trigger", std::move(message)};
    }

    // Declared before the source, so it is destroyed after it: the source's callback writes into
    // this list through the captured fixture.
    std::vector<platform::UUID> triggered;
    std::unique_ptr<CarbonTriggerSource> source;
};

// The Carbon masks: cmdKey 0x100, shiftKey 0x200, optionKey 0x800, controlKey 0x1000.
struct NumberingRow {
    const char* name;
    std::vector<SwitcherConfig> switchers;
    std::vector<Combination> heldElsewhere;
    std::vector<std::array<std::uint32_t, 3>> hotKeys;
    // Holds the switchers whose own shortcut was refused. A refused Shift variant adds to the
    // refusals below but not to this set.
    std::set<platform::UUID> failed;
    int refusals = 0; // each logged with -9878
};

class HotKeyNumbering : public CarbonTriggerSourceTest,
                        public ::testing::WithParamInterface<NumberingRow> {};

TEST_P(HotKeyNumbering, RegistersShortcutsAndShiftVariantsNumberedInOrder) {
    const auto& row = GetParam();
    // The combinations must be taken before registerSwitchers runs, or the source would get them
    // itself.
    for (auto combination : row.heldElsewhere)
        keyboard().holdHotKeyElsewhere(combination.keyCode, combination.carbonModifiers);

    EXPECT_EQ(source->registerSwitchers(row.switchers), row.failed);
    EXPECT_EQ(hotKeys(), row.hotKeys);
    // Builds as many copies of the message as there are refusals; zero gives an empty list, so
    // unexpected errors fail the row too.
    EXPECT_EQ(logs, std::vector(static_cast<std::size_t>(row.refusals),
                                triggerError("A shortcut could not be registered (status -9878)")));
}

// Each shortcut without Shift also gets a variant with 0x200 added: Control-Option is 0x1800 and
// its variant 0x1A00. Numbers count successful registrations, so when Command-Tab is refused its
// variant takes 0 and the next switcher starts at 1. In the row with extra bits, 16 and 64 are
// dropped and 8 remains, which is Command, 0x100. In the last row the second switcher wants 0x300,
// which the first one's variant already holds, so it fails; as it includes Shift, it has no
// variant to fall back on.
INSTANTIATE_TEST_SUITE_P(
    Rows, HotKeyNumbering,
    ::testing::Values(
        NumberingRow{"CommandTabAndItsShiftVariant",
                     {switcher(1, Shortcut{tab, command})},
                     {},
                     {{tab, 0x100, 0}, {tab, 0x300, 1}},
                     {}},
        NumberingRow{
            "SecondSwitcherGoesOnCounting",
            {switcher(1, Shortcut{tab, command}), switcher(2, Shortcut{backtick, command})},
            {},
            {{tab, 0x100, 0}, {tab, 0x300, 1}, {backtick, 0x100, 2}, {backtick, 0x300, 3}},
            {}},
        NumberingRow{"ShortcutWithShiftGetsOneHotKey",
                     {switcher(1, Shortcut{tab, {shift, option}})},
                     {},
                     {{tab, 0xA00, 0}},
                     {}},
        NumberingRow{"ControlOptionAndItsShiftVariant",
                     {switcher(1, Shortcut{space, {control, option}})},
                     {},
                     {{space, 0x1800, 0}, {space, 0x1A00, 1}},
                     {}},
        NumberingRow{"BitsBeyondTheFourModifiersAreDropped",
                     {switcher(1, Shortcut{tab, ModifierSet(8 | 16 | 64)})},
                     {},
                     {{tab, 0x100, 0}, {tab, 0x300, 1}},
                     {}},
        NumberingRow{"SwitcherWithoutShortcutGetsNothingAndNeverFails",
                     {switcher(1, std::nullopt), switcher(2, Shortcut{backtick, command})},
                     {},
                     {{backtick, 0x100, 0}, {backtick, 0x300, 1}},
                     {}},
        NumberingRow{
            "RefusedShortcutUsesNoNumberAndItsVariantTakesZero",
            {switcher(1, Shortcut{tab, command}), switcher(2, Shortcut{backtick, command})},
            {{tab, 0x100}},
            {{tab, 0x300, 0}, {backtick, 0x100, 1}, {backtick, 0x300, 2}},
            {switcherID(1)},
            1},
        NumberingRow{"RefusedShiftVariantIsOnlyLogged",
                     {switcher(1, Shortcut{tab, command})},
                     {{tab, 0x300}},
                     {{tab, 0x100, 0}},
                     {},
                     1},
        NumberingRow{
            "ShiftCommandTabMeetsTheFirstSwitchersVariant",
            {switcher(1, Shortcut{tab, command}), switcher(2, Shortcut{tab, {command, shift}})},
            {},
            {{tab, 0x100, 0}, {tab, 0x300, 1}},
            {switcherID(2)},
            1}),
    [](const auto& info) { return std::string(info.param.name); });

// The shortcut and its Shift variant have different numbers but lead to the same switcher, so
// switcher 1 is expected twice, in the order typed.
TEST_F(CarbonTriggerSourceTest, EitherHotKeyFiresItsSwitcherAndNeverReachesTheAppInFront) {
    source->registerSwitchers(
        {switcher(1, Shortcut{tab, command}), switcher(2, Shortcut{backtick, command})});

    keyboard().typeKey(tab, et::kCGEventFlagMaskCommand);
    keyboard().typeKey(tab, et::kCGEventFlagMaskCommand | et::kCGEventFlagMaskShift);
    // Caps Lock does not keep a hot key from firing.
    keyboard().typeKey(backtick, et::kCGEventFlagMaskCommand | et::kCGEventFlagMaskAlphaShift);
    EXPECT_TRUE(triggered.empty()) << "presses arrive on the main queue";
    harness.settle();

    EXPECT_EQ(triggered, (std::vector{switcherID(1), switcherID(1), switcherID(2)}));
    // The app in front still sees the modifier keys change. A key down or key up here would mean
    // that a hot key press had leaked through.
    for (const auto& input : keyboard().inputLog(frontPid))
        EXPECT_EQ(input.type, et::CGEventType::flagsChanged) << "key " << input.keyCode;
}

TEST_F(CarbonTriggerSourceTest, EveryRegisterReplacesTheLastAndNumbersFromZeroAgain) {
    const std::vector switchers{switcher(1, Shortcut{tab, command})};
    source->registerSwitchers(switchers);
    // The same combinations can be registered again because the earlier hot keys are removed
    // first; otherwise they would be refused as taken.
    source->registerSwitchers(switchers);
    EXPECT_EQ(hotKeys(),
              (std::vector<std::array<std::uint32_t, 3>>{{tab, 0x100, 0}, {tab, 0x300, 1}}));
    // The event handler outlives a change of switchers, so two registrations install it once.
    EXPECT_EQ(harness.desktop.log().count("InstallEventHandler"), 1u);

    // An empty list is how all hot keys are taken away. After that Command-Tab goes to the app in
    // front and triggers nothing.
    EXPECT_EQ(source->registerSwitchers({}), std::set<platform::UUID>{});
    EXPECT_TRUE(keyboard().hotKeys().empty());
    keyboard().typeKey(tab, et::kCGEventFlagMaskCommand);
    harness.settle();
    EXPECT_TRUE(triggered.empty());
    EXPECT_EQ(keyboard().inputLog(frontPid).size(), 4u) << "Command and Tab, down and up";
}

TEST_F(CarbonTriggerSourceTest, HandlerThatCannotBeInstalledFailsEverySwitcherUntilItCan) {
    keyboard().setHandlerInstallFailure(hk::memFullErr);
    const std::vector switchers{switcher(1, Shortcut{tab, command}), switcher(2, std::nullopt),
                                switcher(3, Shortcut{backtick, command})};

    // Switcher 2 has no shortcut, so it does not count as failed even when nothing can be
    // registered.
    EXPECT_EQ(source->registerSwitchers(switchers), (std::set{switcherID(1), switcherID(3)}));
    EXPECT_TRUE(keyboard().hotKeys().empty());
    // The handler's failure is logged once, not once for each switcher.
    EXPECT_EQ(logs, std::vector{triggerError("The hot key handler could not be installed "
                                             "(status -108)")});

    keyboard().setHandlerInstallFailure(std::nullopt);
    // A failed installation is not remembered: the next registration tries again. Two shortcuts
    // with their Shift variants then make four hot keys, served by one handler.
    EXPECT_EQ(source->registerSwitchers(switchers), std::set<platform::UUID>{});
    EXPECT_EQ(keyboard().hotKeys().size(), 4u);
    EXPECT_EQ(keyboard().handlers().size(), 1u);
}

// Calls the source's handler as the platform would, and keeps its answer.
struct Relay {
    // The handler and user data that the source installed, to be called from relay().
    hk::EventHandlerUPP handler = nullptr;
    void* userData = nullptr;
    bool withoutEvent = false;
    // Stays empty until the relay has run, which keeps "not called" apart from an answer of noErr.
    std::optional<hk::OSStatus> answer;
};

// Passes the event, or an empty one, to the source's handler and stores what it returns. The relay
// itself returns noErr whatever the answer, which marks the event as handled, so it does not go on
// to the source's own handler and trigger a second time.
hk::OSStatus relay(hk::EventHandlerCallRef next, hk::EventRef event, void* userData) {
    auto& relay = *static_cast<Relay*>(userData);
    relay.answer = relay.handler(next, relay.withoutEvent ? hk::EventRef{} : event, relay.userData);
    return hk::noErr;
}

// The defaults describe an intact event that is answered with noErr and triggers nothing, so a row
// names just what differs.
struct EventRow {
    const char* name;
    hk::EventHotKeyID id;
    bool unreadable = false;
    bool withoutEvent = false;
    bool withoutUserData = false;
    bool withoutCallback = false;
    hk::OSStatus answer = hk::noErr;
    std::optional<int> fires{}; // the switcher
};

class HotKeyEvents : public CarbonTriggerSourceTest,
                     public ::testing::WithParamInterface<EventRow> {};

TEST_P(HotKeyEvents, AnswerAndTrigger) {
    const auto& row = GetParam();
    source->registerSwitchers({switcher(1, Shortcut{tab, command})});
    // Read before the relay is installed, while the source's handler is the one there.
    auto installed = keyboard().handlers().at(0);
    Relay relayed;
    relayed.handler = installed.handler;
    relayed.userData = row.withoutUserData ? nullptr : installed.userData;
    relayed.withoutEvent = row.withoutEvent;
    // Installed last, so called first; it answers for the source.
    const std::array<hk::EventTypeSpec, 1> pressed{
        {{hk::kEventClassKeyboard, hk::kEventHotKeyPressed}}};
    auto& hotKeys = harness.desktop.services().hotKeys;
    hk::EventHandlerRef reference;
    ASSERT_EQ(hotKeys.installEventHandler(hotKeys.getEventDispatcherTarget(), &relay, pressed,
                                          &relayed, &reference),
              hk::noErr);
    keyboard().setHotKeyParameterUnreadable(row.unreadable);
    // Cleared after registering, so the hot keys exist but there is nobody to tell.
    if (row.withoutCallback)
        source->setOnTrigger({});

    // Sends the id directly instead of typing a key, which allows numbers that no hot key has.
    keyboard().sendHotKeyEvent(row.id, hk::kEventHotKeyPressed);
    harness.settle();

    EXPECT_EQ(relayed.answer, row.answer);
    EXPECT_EQ(triggered,
              row.fires ? std::vector{switcherID(*row.fires)} : std::vector<platform::UUID>{});
    // The installed handler points to the local relayed, so it must be removed before the test
    // returns.
    hotKeys.removeEventHandler(reference);
}

constexpr auto frrw = hk::fourCharCode("FRRW");

// One switcher without Shift gives the numbers 0 and 1, so 2 is the first one out of range.
// 0xFFFFFFFF would turn into -1 in a signed 32-bit integer and slip past a check of the upper
// bound alone. Numbers out of range and a missing callback are still answered with noErr, while a
// missing event or missing user data gives eventNotHandledErr.
INSTANTIATE_TEST_SUITE_P(
    Rows, HotKeyEvents,
    ::testing::Values(
        EventRow{.name = "Shortcut", .id = {frrw, 0}, .fires = 1},
        EventRow{.name = "ShiftVariant", .id = {frrw, 1}, .fires = 1},
        EventRow{.name = "SignatureIsNotCompared", .id = {hk::fourCharCode("ABCD"), 0}, .fires = 1},
        EventRow{.name = "NumberEqualToTheCountIsIgnored", .id = {frrw, 2}},
        EventRow{.name = "LargestNumberIsIgnored", .id = {frrw, 0xFFFFFFFF}},
        EventRow{.name = "WithoutCallbackNothingHappens", .id = {frrw, 0}, .withoutCallback = true},
        EventRow{.name = "UnreadableParameterAnswersItsStatus",
                 .id = {frrw, 0},
                 .unreadable = true,
                 .answer = hk::eventParameterNotFoundErr},
        EventRow{.name = "WithoutEvent",
                 .id = {frrw, 0},
                 .withoutEvent = true,
                 .answer = hk::eventNotHandledErr},
        EventRow{.name = "WithoutUserData",
                 .id = {frrw, 0},
                 .withoutUserData = true,
                 .answer = hk::eventNotHandledErr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CarbonTriggerSourceTest, CallbackMayRegisterAnewWhileItRuns) {
    std::vector<std::string> seen;
    source->setOnTrigger([&](const platform::UUID& id) {
        // Replaces the switcher list that the running trigger came from. The id is read
        // afterwards, so it must stay valid through the change and still name switcher 1.
        source->registerSwitchers({switcher(2, Shortcut{backtick, command}),
                                   switcher(3, Shortcut{space, command}),
                                   switcher(4, Shortcut{space, control})});
        seen.push_back(id.uuidString());
    });
    source->registerSwitchers({switcher(1, Shortcut{tab, command})});
    keyboard().typeKey(tab, et::kCGEventFlagMaskCommand);
    harness.settle();
    EXPECT_EQ(seen, std::vector{switcherID(1).uuidString()});
}

TEST_F(CarbonTriggerSourceTest, CallbackMayReplaceItselfWhileItRuns) {
    std::vector<std::string> seen;
    // A capture big enough to live on the heap, gone once the callback is replaced.
    source->setOnTrigger(
        [&, name = std::string("the callback that replaces itself")](const platform::UUID&) {
            // Drops the stored callback while it is running. The captured name is read after that,
            // so the source has to keep the callable alive until the call returns.
            source->setOnTrigger({});
            seen.push_back(name);
        });
    source->registerSwitchers({switcher(1, Shortcut{tab, command})});
    keyboard().typeKey(tab, et::kCGEventFlagMaskCommand);
    harness.settle();
    EXPECT_EQ(seen, std::vector<std::string>{"the callback that replaces itself"});
}

// The press is typed while the hot keys exist but is delivered in settle(), when the source is
// gone. It must not reach the destroyed source, and with no hot key left, all four key events go
// to the app in front.
TEST_F(CarbonTriggerSourceTest, GoneSourceLeavesNoHandlerNorHotKeyBehind) {
    source->registerSwitchers({switcher(1, Shortcut{tab, command})});
    // On its way when the source goes.
    keyboard().typeKey(tab, et::kCGEventFlagMaskCommand);
    source.reset();
    harness.settle();

    EXPECT_TRUE(keyboard().handlers().empty());
    EXPECT_TRUE(keyboard().hotKeys().empty());
    EXPECT_TRUE(triggered.empty());
    auto inputs = keyboard().inputLog(frontPid);
    EXPECT_EQ(inputs.size(), 4u) << "Command-Tab reaches the app in front again";
}

} // namespace
} // namespace ferrow
