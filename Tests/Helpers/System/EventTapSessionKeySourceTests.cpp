/*
 * Runs EventTapSessionKeySource on a simulated desktop and compares two records: the inputs its
 * handler received and the events that still reached the app in front. The fixture's handler logs
 * what it is given and answers from switches that a test sets beforehand, so the test decides what
 * is swallowed. Simulated events wait until harness.settle() runs the queue; what a test changes
 * before that call applies to events already typed. Tables of rows cover swallowing, flag
 * filtering, tap creation failures and disabled taps, while the single tests cover lifetime and
 * re-entrancy.
 */
#include "Helpers/System/EventTapSessionKeySource.h"

#include "Foundation/Log.h"
#include "Tests/Helpers/System/FrontAppKeyboardTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ferrow {
namespace {

namespace et = platform::eventtap;
using platform::simulated::KeyInput;

constexpr std::uint16_t tab = 48;
constexpr std::uint16_t escape = 53;
constexpr std::uint16_t keyA = 0;
constexpr std::uint16_t leftArrow = 123;
constexpr et::CGEventFlags commandFlag = et::kCGEventFlagMaskCommand;

constexpr auto keyDown = et::CGEventType::keyDown;
constexpr auto keyUp = et::CGEventType::keyUp;
constexpr auto flagsChanged = et::CGEventType::flagsChanged;

// (type, key code) of what reached the app in front.
using Arrival = std::pair<et::CGEventType, std::int64_t>;

// Builds expected values. The defaults describe a first press without modifiers, so stroke(tab,
// {}, true) is the same key as an auto-repeat.
KeyStroke stroke(std::uint16_t keyCode, ModifierSet modifiers = {}, bool repeat = false) {
    return {keyCode, modifiers, repeat};
}

class SessionKeyTapTest : public ferrow::testing::FrontAppKeyboardTest {
protected:
    // Connects the source to the harness's event tap service and queue but does not start it, so a
    // test can set up faults or held keys first. The handler's answer decides an event's fate:
    // true swallows it, false lets it pass.
    SessionKeyTapTest() {
        keys = std::make_unique<EventTapSessionKeySource>(harness.desktop.services().eventTap,
                                                          harness.queue);
        keys->setOnInput([this](const SessionInput& input) {
            inputs.push_back(input);
            // This is null when the input is a modifier change, so such an input can be consumed
            // through consumesAll alone, never through the set of key codes.
            auto stroke = std::get_if<KeyStroke>(&input);
            const bool consumes = consumesAll || (stroke && consumed.contains(stroke->keyCode));
            // Stops the source from inside its own callback, before the answer is returned. The
            // source has to cope with losing its tap while the event is still being decided.
            if (consumes && stopsWhenConsuming)
                keys->stop();
            return consumes;
        });
    }
    // Destroys the source while the members its handler reaches through this, and the harness it
    // was built on, still exist.
    ~SessionKeyTapTest() override { keys.reset(); }

    // Keeps the type and key code of each logged event, in log order. Flags are dropped, so a
    // comparison with arrivals() says nothing about the modifiers an event carried.
    std::vector<Arrival> arrivals() {
        std::vector<Arrival> result;
        for (const auto& input : keyboard().inputLog(frontPid))
            result.emplace_back(input.type, input.keyCode);
        return result;
    }

    std::vector<SessionInput> inputs;
    // Key codes whose strokes the handler consumes, whatever modifiers they carry.
    std::set<std::uint16_t> consumed;
    // Also answers true for modifier changes, which shows that a consumed flag change still
    // passes.
    bool consumesAll = false;
    // Has an effect just for inputs that are consumed; a declined input leaves the source running.
    bool stopsWhenConsuming = false;
    std::unique_ptr<EventTapSessionKeySource> keys;
};

// One step of a row; the queue runs after each.
struct Step {
    // postKeyUp sends a key-up that no press step precedes. It probes whether the source still
    // expects a release: if it does, the event vanishes instead of reaching the app.
    enum Kind { start, stop, press, release, hold, consume, consumeAll, postKeyUp } kind;
    std::int64_t value = 0; // key code, flags or the one key to consume (-1: none)
};

// The steps to play, followed by the complete expected records. Both are compared in order, so an
// extra input or arrival fails the row as well.
struct SwallowRow {
    const char* name;
    std::vector<Step> steps;
    std::vector<SessionInput> inputs;
    std::vector<Arrival> arrivals;
};

class TapSwallowing : public SessionKeyTapTest, public ::testing::WithParamInterface<SwallowRow> {};

TEST_P(TapSwallowing, HandlerSeesEveryInputAndTheAppOnlyWhatItDeclines) {
    for (const auto& step : GetParam().steps) {
        // Meaningful for key codes only. A hold step reads the full step.value instead, since
        // flags do not fit in 16 bits, and a consume step tests for -1 before it uses the key.
        const auto key = static_cast<std::uint16_t>(step.value);
        switch (step.kind) {
        case Step::start:
            EXPECT_TRUE(keys->start());
            break;
        case Step::stop:
            keys->stop();
            break;
        case Step::press:
            keyboard().press(key);
            break;
        case Step::release:
            keyboard().release(key);
            break;
        case Step::hold:
            keyboard().holdModifiers(static_cast<et::CGEventFlags>(step.value));
            break;
        case Step::consumeAll:
            consumesAll = true;
            break;
        case Step::consume:
            // Each consume step replaces the previous choice, so at most one key is consumed at a
            // time and -1 leaves none.
            consumed.clear();
            if (step.value >= 0)
                consumed.insert(key);
            break;
        case Step::postKeyUp: {
            et::CGEvent event(keyUp);
            event.setIntegerValueField(et::kCGKeyboardEventKeycode, step.value);
            keyboard().post(event);
            break;
        }
        }
        // Delivers the step's events under the settings in force at that step. Without it a later
        // stop or consume step would apply to keys pressed earlier.
        harness.settle();
    }
    EXPECT_EQ(inputs, GetParam().inputs);
    EXPECT_EQ(arrivals(), GetParam().arrivals);
}

// In the repeat row two Tab presses give two inputs, the second marked as a repeat, and one
// release is swallowed. The posted key-up then arrives, so presses of a held key must not be
// counted: a count of two would swallow it too. In the row with a stop in the middle, the release
// comes while no tap runs and passes. The next session declines Tab, and both its press and its
// release arrive, so nothing is remembered across the stop.
INSTANTIATE_TEST_SUITE_P(
    Rows, TapSwallowing,
    ::testing::Values(
        SwallowRow{"ConsumedKeyDownAndItsKeyUpAreSwallowed",
                   {{Step::consume, tab},
                    {Step::start},
                    {Step::press, tab},
                    {Step::release, tab},
                    {Step::postKeyUp, tab}},
                   {stroke(tab)},
                   {{keyUp, tab}}},
        SwallowRow{"DeclinedKeyDownPassesAndSoDoesItsKeyUp",
                   {{Step::consume, -1}, {Step::start}, {Step::press, tab}, {Step::release, tab}},
                   {stroke(tab)},
                   {{keyDown, tab}, {keyUp, tab}}},
        SwallowRow{
            "KeyHeldBeforeTheStartIsReleasedToTheApp",
            {{Step::consume, keyA}, {Step::press, keyA}, {Step::start}, {Step::release, keyA}},
            {},
            {{keyDown, keyA}, {keyUp, keyA}}},
        SwallowRow{"RepeatedKeyDownsNeedOneKeyUp",
                   {{Step::consume, tab},
                    {Step::start},
                    {Step::press, tab},
                    {Step::press, tab},
                    {Step::release, tab},
                    {Step::postKeyUp, tab}},
                   {stroke(tab), stroke(tab, {}, true)},
                   {{keyUp, tab}}},
        SwallowRow{"FlagChangesAlwaysPass",
                   {{Step::consumeAll}, {Step::start}, {Step::hold, commandFlag}, {Step::hold, 0}},
                   {ModifierSet::command, ModifierSet{}},
                   {{flagsChanged, 55}, {flagsChanged, 55}}},
        SwallowRow{"AfterStopTheReleaseIsNotSeenAndPasses",
                   {{Step::consume, tab},
                    {Step::start},
                    {Step::press, tab},
                    {Step::stop},
                    {Step::release, tab},
                    {Step::consume, -1},
                    {Step::start},
                    {Step::press, tab},
                    {Step::release, tab}},
                   {stroke(tab), stroke(tab)},
                   {{keyUp, tab}, {keyDown, tab}, {keyUp, tab}}},
        SwallowRow{"CommandHeldWithTheKey",
                   {{Step::consume, tab},
                    {Step::start},
                    {Step::hold, commandFlag},
                    {Step::press, tab},
                    {Step::release, tab},
                    {Step::hold, 0}},
                   {ModifierSet::command, stroke(tab, ModifierSet::command), ModifierSet{}},
                   {{flagsChanged, 55}, {flagsChanged, 55}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The handler stops the source and then answers true, so the press is swallowed although the tap
// is gone by then. The source must not note Escape as awaiting a release after the stop has
// already ended the session.
TEST_F(SessionKeyTapTest, KeySwallowedAsTheHandlerStopsTheTapLeavesNoStaleKeyUp) {
    consumed = {escape};
    stopsWhenConsuming = true;
    ASSERT_TRUE(keys->start());
    keyboard().press(escape);
    harness.settle();
    EXPECT_FALSE(keys->isRunning());
    // No tap is running now, so this release goes straight to the app and becomes the first
    // arrival.
    keyboard().release(escape);
    harness.settle();

    // The next session declines Escape: the app must get its release as well as its press.
    stopsWhenConsuming = false;
    consumed.clear();
    ASSERT_TRUE(keys->start());
    keyboard().typeKey(escape);
    harness.settle();
    // The first key-up belongs to the stopped session and the pair after it to the new one. Had
    // the first session left Escape marked as swallowed, the last key-up would be missing.
    EXPECT_EQ(arrivals(),
              (std::vector<Arrival>{{keyUp, escape}, {keyDown, escape}, {keyUp, escape}}));
}

TEST_F(SessionKeyTapTest, HandlerMayReplaceItselfWhileItRuns) {
    std::vector<std::string> seen;
    // Captures big enough to live on the heap, gone once the handler is replaced.
    auto replacing = [&](std::string name) {
        return [this, &seen, name](const SessionInput&) {
            // Replaces the handler that is executing. The next line still reads the captured name,
            // which is valid only if the source keeps the running handler alive until it returns.
            keys->setOnInput({});
            seen.push_back(name);
            return true;
        };
    };
    ASSERT_TRUE(keys->start());
    keys->setOnInput(replacing("the handler of the first session, on a key"));
    keyboard().typeKey(tab);
    harness.settle();
    // The first handler removed itself, so a new one is needed to try the same replacement on a
    // modifier change.
    keys->setOnInput(replacing("the handler of the first session, on a modifier"));
    keyboard().holdModifiers(commandFlag);
    harness.settle();
    // One entry comes from the key and one from the modifier. The release of Tab adds none.
    EXPECT_EQ(seen.size(), 2u);
}

// The raw key code is 64 bits wide, as the event field delivers it, while the expected stroke
// holds the 16-bit result.
struct FlagsRow {
    const char* name;
    std::int64_t keyCode;
    et::CGEventFlags flags;
    KeyStroke stroke;
};

class TapKeyStrokes : public SessionKeyTapTest, public ::testing::WithParamInterface<FlagsRow> {};

TEST_P(TapKeyStrokes, KeyCodeIsClampedAndOnlyTheFourModifiersCount) {
    const auto& row = GetParam();
    consumesAll = true;
    ASSERT_TRUE(keys->start());
    // The events are built by hand so that they can carry key codes outside the 16-bit range and
    // arbitrary flag bits.
    et::CGEvent down(keyDown, row.flags);
    down.setIntegerValueField(et::kCGKeyboardEventKeycode, row.keyCode);
    keyboard().post(down);
    et::CGEvent up(keyUp, row.flags);
    up.setIntegerValueField(et::kCGKeyboardEventKeycode, row.keyCode);
    keyboard().post(up);
    harness.settle();

    // The single entry also shows that a key-up is never reported to the handler here.
    EXPECT_EQ(inputs, std::vector<SessionInput>{row.stroke});
    EXPECT_TRUE(arrivals().empty()) << "the release is swallowed under the same clamped code";
}

// Out-of-range codes go to the nearest limit instead of wrapping: 70000 becomes 65535, not 4464,
// and -3 becomes 0, not 65533. With all 64 flag bits set, the stroke still has just command,
// option, control and shift.
INSTANTIATE_TEST_SUITE_P(
    Rows, TapKeyStrokes,
    ::testing::Values(FlagsRow{"KeyCodeAbove65535", 70000, 0, {65535, {}, false}},
                      FlagsRow{"NegativeKeyCode", -3, 0, {0, {}, false}},
                      FlagsRow{"LockFnNumericPadAndStrayBitsAreIgnored",
                               tab,
                               et::kCGEventFlagMaskAlphaShift | et::kCGEventFlagMaskSecondaryFn |
                                   et::kCGEventFlagMaskNumericPad | et::kCGEventFlagMaskHelp |
                                   et::kCGEventFlagMaskNonCoalesced | 0x1 |
                                   (std::uint64_t{1} << 40),
                               {tab, {}, false}},
                      FlagsRow{"EveryFlagBitSet",
                               tab,
                               ~et::CGEventFlags{0},
                               {tab,
                                {ModifierSet::command, ModifierSet::option, ModifierSet::control,
                                 ModifierSet::shift},
                                false}},
                      FlagsRow{"OptionAndControl",
                               tab,
                               et::kCGEventFlagMaskAlternate | et::kCGEventFlagMaskControl,
                               {tab, {ModifierSet::option, ModifierSet::control}, false}}),
    [](const auto& info) { return std::string(info.param.name); });

// On macOS, arrow key events also carry the numeric pad and Fn flags. Neither may show up in the
// stroke, or a comparison with plain command would fail.
TEST_F(SessionKeyTapTest, ArrowKeyCarriesCommandOnly) {
    consumesAll = true;
    ASSERT_TRUE(keys->start());
    keyboard().holdModifiers(commandFlag);
    keyboard().typeKey(leftArrow);
    harness.settle();
    EXPECT_EQ(inputs, (std::vector<SessionInput>{ModifierSet::command,
                                                 stroke(leftArrow, ModifierSet::command)}));
}

class TapDisabled : public SessionKeyTapTest,
                    public ::testing::WithParamInterface<et::CGEventType> {};

// macOS switches off a tap that answers too slowly, or on certain user input, and reports this
// through the tap's own callback as a special event type. The source has to enable the tap again
// there, or it would stay deaf for the rest of the session.
TEST_P(TapDisabled, NotificationReenablesTheTap) {
    consumed = {tab};
    ASSERT_TRUE(keys->start());
    auto port = keyboard().taps().at(0).port;
    keyboard().disableTap(port, GetParam());
    harness.settle();

    EXPECT_TRUE(harness.desktop.services().eventTap.tapIsEnabled(port));
    keyboard().typeKey(tab);
    harness.settle();
    // Tab is the sole input, so the notification itself was not passed on as a key or modifier
    // change.
    EXPECT_EQ(inputs, std::vector<SessionInput>{stroke(tab)});
    EXPECT_TRUE(arrivals().empty());
}

INSTANTIATE_TEST_SUITE_P(Reasons, TapDisabled,
                         ::testing::Values(et::CGEventType::tapDisabledByTimeout,
                                           et::CGEventType::tapDisabledByUserInput));

TEST_F(SessionKeyTapTest, StartAndStopAreIdempotent) {
    // The harness may have sources of its own on the queue, so the later checks compare with this
    // starting count.
    const auto sources = harness.queue.sourceCount();
    EXPECT_TRUE(keys->start());
    EXPECT_TRUE(keys->start());
    EXPECT_EQ(harness.desktop.log().count("CGEventTapCreate"), 1u);
    ASSERT_EQ(keyboard().taps().size(), 1u);
    const auto tap = keyboard().taps()[0];
    // An event mask has one bit per event type: 10 is key down, 11 key up and 12 flags changed,
    // which together make 7168.
    EXPECT_EQ(tap.mask, (1u << 10) | (1u << 11) | (1u << 12));
    // A listen-only tap would see the same events but could not swallow them.
    EXPECT_EQ(tap.options, et::CGEventTapOptions::defaultTap);
    EXPECT_EQ(harness.queue.sourceCount(), sources + 1);

    keys->stop();
    keys->stop();
    // The second stop must not invalidate the port again.
    EXPECT_EQ(harness.desktop.log().count("CFMachPortInvalidate"), 1u);
    EXPECT_TRUE(keyboard().taps().empty());
    EXPECT_EQ(harness.queue.sourceCount(), sources);
    EXPECT_FALSE(keys->isRunning());
}

struct FailureRow {
    const char* name;
    std::function<void(platform::simulated::SimulatedDesktop&)> fault;
};

class TapFailure : public SessionKeyTapTest, public ::testing::WithParamInterface<FailureRow> {};

// Whatever the cause, the caller sees the same result: false, one log entry and no remains. In the
// NoRunLoopSource row the tap already exists when the failure occurs, so the empty tap list means
// that the source removed it again.
TEST_P(TapFailure, StartAnswersFalseLogsAndLeavesTheKeyboardAlone) {
    GetParam().fault(harness.desktop);
    consumesAll = true;
    const auto sources = harness.queue.sourceCount();

    EXPECT_FALSE(keys->start());
    EXPECT_FALSE(keys->isRunning());
    EXPECT_EQ(logs, (std::vector<platform::LogEntry>{
                        {platform::LogLevel::error, "com.ferrow.app", "Session",
                         "The session key tap could not be created"}}));
    EXPECT_TRUE(keyboard().taps().empty());
    EXPECT_EQ(harness.queue.sourceCount(), sources);

    // Even with a handler that would consume everything, the key must reach the app and leave the
    // handler uncalled.
    keyboard().typeKey(tab);
    harness.settle();
    EXPECT_TRUE(inputs.empty());
    EXPECT_EQ(arrivals(), (std::vector<Arrival>{{keyDown, tab}, {keyUp, tab}}));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TapFailure,
    ::testing::Values(
        FailureRow{"TapRefused",
                   [](auto& desktop) { desktop.keyboard().setTapCreationFails(true); }},
        FailureRow{"NotTrusted", [](auto& desktop) { desktop.setTrusted(false); }},
        FailureRow{"NoRunLoopSource",
                   [](auto& desktop) { desktop.keyboard().setTapSourceCreationFails(true); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionKeyTapTest, GoneSourceTakesItsTapAlong) {
    consumesAll = true;
    ASSERT_TRUE(keys->start());
    keyboard().typeKey(tab);
    // Tab is typed but not yet delivered, since the queue has not run. Destroying the source here
    // must withdraw the tap, so that the waiting events go to the app and no callback reaches a
    // dead object.
    keys.reset();
    harness.settle();
    EXPECT_TRUE(keyboard().taps().empty());
    EXPECT_TRUE(inputs.empty());
    EXPECT_EQ(arrivals(), (std::vector<Arrival>{{keyDown, tab}, {keyUp, tab}}));
}

// Neither start() nor settle() is called, so the answer has to come from the keyboard's present
// state and not from flag events seen earlier. Caps lock and Fn are held too and must be left out.
TEST_F(SessionKeyTapTest, CurrentModifiersAskTheKeyboardAtOnceWithoutATap) {
    keyboard().holdModifiers(commandFlag | et::kCGEventFlagMaskShift |
                             et::kCGEventFlagMaskAlphaShift | et::kCGEventFlagMaskSecondaryFn);
    EXPECT_EQ(keys->currentModifiers(), (ModifierSet{ModifierSet::command, ModifierSet::shift}));
    keyboard().holdModifiers(0);
    EXPECT_EQ(keys->currentModifiers(), ModifierSet{});
}

} // namespace
} // namespace ferrow
