// Every (state, event) pair of a switch session: the state it leads to, the callbacks made on
// the way, and whether a key was consumed.

#include "Tests/Support/SessionHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace ferrow;
using namespace ferrow::testing;
using State = SwitchSession::State;

namespace {

// These are the codes the rows pass to the session as key presses. aKey is 0, which is a real code
// here and not a mark for no key. digit5 serves as a number past the end of the harness's list,
// which runs from w1 to w3.
constexpr std::uint16_t tabKey = 48, slashKey = 44, returnKey = 36, keypadEnter = 76,
                        escapeKey = 53, downKey = 125, upKey = 126, wKey = 13, mKey = 46, aKey = 0,
                        qKey = 12, digit3 = 20, digit5 = 23;

// A key step answers whether the key was consumed; other steps answer nothing.
using Step = std::function<std::optional<bool>(SessionHarness&)>;
using Steps = std::vector<Step>;

// Changes only what the key source reports as held and sends no event, so the session notices when
// it next reads the modifiers. Captures are by value because the step runs long after this
// function has returned.
Step hold(ModifierSet held) {
    return [=](SessionHarness& h) {
        h.keys.modifiers = held;
        return std::nullopt;
    };
}
// The capture copies the configuration out of the reference. The default argument is a temporary
// that is gone by the time the step runs, so holding on to the reference would leave it dangling.
Step trigger(const SwitcherConfig& switcher = SwitcherConfig::allWindows()) {
    return [=](SessionHarness& h) {
        h.session->trigger(switcher);
        return std::nullopt;
    };
}
// Presses the key with command held, as during a switch, and hands back the answer from the press.
// isRepeat marks a press produced by holding the key down, which the action keys ignore.
Step key(std::uint16_t code, bool isRepeat = false) {
    return [=](SessionHarness& h) { return h.press(code, command, isRepeat); };
}
// Delivers the change to the session as an event and returns its answer, unlike hold, which only
// alters the state that can be read.
Step modifiersEvent(ModifierSet held) {
    return [=](SessionHarness& h) { return h.changeModifiers(held); };
}
// Moves the harness through time. From armed, 0.15 is enough for the show delay to pass and the
// session to become showing.
Step wait(double seconds) {
    return [=](SessionHarness& h) {
        h.wait(seconds);
        return std::nullopt;
    };
}
// Let go without any event reaching the session: only the poll can see it.
Step releaseSeenByPoll(double seconds) {
    // The modifiers are cleared before the wait, since polls during the wait must already find
    // them released. The rows use 0.03, shorter than the 0.15 that shows the panel, so an armed
    // session ends without first reporting a selection of w1.
    return [=](SessionHarness& h) {
        h.keys.modifiers = {};
        h.wait(seconds);
        return std::nullopt;
    };
}
// For operations that have no answer about a key. The step returns nothing, so its row leaves
// consumed unset.
Step call(std::function<void(SwitchSession&)> operation) {
    return [=](SessionHarness& h) {
        operation(*h.session);
        return std::nullopt;
    };
}
// Hands the key straight to stickyKey with no modifiers, bypassing the path that key uses. The
// answer tells whether the session took the key: false outside sticky, and false for a letter that
// belongs to the search field.
Step panelKey(std::uint16_t code) {
    return [=](SessionHarness& h) { return h.session->stickyKey(KeyStroke{code, {}, false}); };
}
// Gives access to the whole harness, so a step can alter settings, layouts or fakes. Such a step
// has to run before the trigger whose outcome it is meant to influence.
Step setUp(std::function<void(SessionHarness&)> change) {
    return [=](SessionHarness& h) {
        change(h);
        return std::nullopt;
    };
}

// Enters sticky without a held modifier and without starting the key source, so its row expects
// only a layout and a selection.
Step openSticky() {
    return call([](SwitchSession& s) { s.openSticky(SwitcherConfig::allWindows()); });
}
Step cancel() {
    return call([](SwitchSession& s) { s.cancel(); });
}

// No steps, so the session is still idle when the event comes.
const Steps none;
// The modifier must be held before the trigger. With nothing held the trigger counts as a quick
// tap, and the session switches and returns to idle at once.
const Steps armed{hold(command), trigger()};
const Steps showing{hold(command), trigger(), wait(0.15)};
const Steps sticky{openSticky()};
// Reaches sticky from a held shortcut, with command still down. That gives the release rows
// something to release, which the sticky prefix above would not.
const Steps stickyFromKeys{hold(command), trigger(), key(slashKey)};

// Puts one step in front of a prefix. It goes first because the trigger already acts on the
// settings and the layout: with(emptyLayout, armed) gives emptyLayout, hold, trigger. The prefix
// arrives by value, so the shared constant is left unchanged.
Steps with(Step first, Steps rest) {
    rest.insert(rest.begin(), std::move(first));
    return rest;
}

const Step secureInputOn = setUp([](SessionHarness& h) { h.secureInput.enabled = true; });
// Starting the key source reports failure. The session then stops the source again and switches
// directly, because it could not follow the keys of a longer session.
const Step keySourceFails = setUp([](SessionHarness& h) { h.keys.startResult = false; });
// Replaces the layout served for a normal trigger, so there is no item to select, act on or switch
// to.
const Step emptyLayout = setUp([](SessionHarness& h) { h.normal = SwitcherLayout::empty(); });
const Step showImmediately =
    setUp([](SessionHarness& h) { h.settings.value.showDelay = ShowDelay::immediately; });
const Step numberKeysOff =
    setUp([](SessionHarness& h) { h.settings.value.showNumberKeys = false; });

using Calls = std::vector<std::string>;
// The full ending of a session that switches to w1, in the order the journal must show: keys
// stopped, selection cleared, then the switch. The stop is expected even from a sticky session
// that never started the keys.
const Calls switchToFirst{"keys.stop", "selection:-", "switchTo:w1", "switched:w1"};
// Shares the first two calls of a switch, but reports the cancellation in place of a target.
const Calls cancelled{"keys.stop", "selection:-", "cancelled"};

// One case of the table. The steps in before only bring the session to its starting state, and the
// calls they cause are thrown away; event is the single step under test, and to, calls and
// consumed describe its outcome.
struct Row {
    const char* name;
    Steps before;
    Step event;
    State to;
    Calls calls;
    // Unset is a third value beside true and false. It compares unequal to false, so a row must
    // say false when a key was offered and passed on.
    std::optional<bool> consumed = std::nullopt;
};

// GoogleTest finds this through the namespace of Row and prints the name in place of the raw bytes
// of the struct.
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

class SessionTransition : public ::testing::TestWithParam<Row> {};

// Each row gets a new harness, so no state passes from one row to the next.
TEST_P(SessionTransition, LeadsToStateWithCallbacks) {
    const auto& row = GetParam();
    SessionHarness h;
    // Must be in place before the steps run. The query b then leads to w7, a number outside the w1
    // to w3 of the normal list, so a selection from the search cannot be mistaken for one from
    // that list.
    h.results["b"] = layoutOf({{Lane::results, 2}}, 7);
    for (const auto& step : row.before)
        step(h);
    // Drops what the preparation recorded. Without this, an armed row would also see the layout
    // and keys.start of its own trigger.
    h.journal.clear();

    const auto consumed = row.event(h);

    EXPECT_EQ(h.state(), row.to);
    EXPECT_EQ(h.journal, row.calls);
    EXPECT_EQ(consumed, row.consumed);
}

// Grouped by starting state. The list has three windows and starts at w1: a second trigger moves
// to w2, Up wraps to w3, and digit 5 finds no item but is still consumed. Empty calls assert that
// the event caused no callback at all. An action key while armed performs on w1, rebuilds the
// layout and then shows, in that order. The table copies the prefixes above, so it must stay below
// them: constants in a file are initialised from top to bottom.
const Row rows[] = {
    // From idle.
    {"IdleTriggerArms", {hold(command)}, trigger(), State::armed, {"layout", "keys.start"}},
    {"IdleTriggerImmediatelyShows",
     {hold(command), showImmediately},
     trigger(),
     State::showing,
     {"layout", "keys.start", "selection:w1"}},
    {"IdleQuickTapSwitchesToFirst",
     none,
     trigger(),
     State::idle,
     {"layout", "keys.start", "keys.stop", "selection:-", "switchTo:w1", "switched:w1"}},
    {"IdleQuickTapOnEmptyLayoutCancels",
     {emptyLayout},
     trigger(),
     State::idle,
     {"layout", "keys.start", "keys.stop", "selection:-", "cancelled"}},
    {"IdleTriggerUnderSecureInputSwitchesWithoutSession",
     {hold(command), secureInputOn},
     trigger(),
     State::idle,
     {"layout", "switchTo:w1", "switched:w1"}},
    {"IdleTriggerWithKeySourceDownSwitchesWithoutSession",
     {hold(command), keySourceFails},
     trigger(),
     State::idle,
     {"layout", "keys.start", "keys.stop", "switchTo:w1", "switched:w1"}},
    {"IdleOpenStickySelectsFirst", none, openSticky(), State::sticky, {"layout", "selection:w1"}},
    {"IdleCancelDoesNothing", none, cancel(), State::idle, {}},
    {"IdlePerformDoesNothing",
     none,
     call([](SwitchSession& s) { s.perform(WindowAction::close, window(1)); }),
     State::idle,
     {}},
    {"EndedSessionPassesKeys",
     with(hold(command), {trigger(), key(escapeKey)}),
     key(qKey),
     State::idle,
     {},
     false},

    // From armed.
    {"ArmedShowDelayElapsedShows", armed, wait(0.15), State::showing, {"selection:w1"}},
    {"ArmedSameShortcutMovesAndShows", armed, trigger(), State::showing, {"selection:w2"}},
    {"ArmedOtherSwitchersShortcutIgnored",
     armed,
     trigger(SwitcherConfig::currentApp()),
     State::armed,
     {}},
    {"ArmedShortcutKeyMovesAndShows", armed, key(tabKey), State::showing, {"selection:w2"}, true},
    {"ArmedNumberKeyJumps", armed, key(digit3), State::showing, {"selection:w3"}, true},
    {"ArmedNumberKeyBeyondListStaysHidden", armed, key(digit5), State::armed, {}, true},
    {"ArmedNumberKeyWithBadgesOffConsumed",
     with(numberKeysOff, armed),
     key(digit3),
     State::armed,
     {},
     true},
    {"ArmedActionKeyActsRebuildsAndShows",
     armed,
     key(wKey),
     State::showing,
     {"perform:close:w1", "layout", "selection:w1"},
     true},
    {"ArmedRepeatedActionKeyIgnored", armed, key(mKey, true), State::armed, {}, true},
    {"ArmedActionOnEmptyLayoutIgnored",
     with(emptyLayout, armed),
     key(wKey),
     State::armed,
     {},
     true},
    {"ArmedMoveOnEmptyLayoutStillShows",
     with(emptyLayout, armed),
     key(downKey),
     State::showing,
     {"selection:-"},
     true},
    {"ArmedUnmappedLetterConsumed", armed, key(aKey), State::armed, {}, true},
    {"ArmedSearchKeyTurnsSticky",
     armed,
     key(slashKey),
     State::sticky,
     {"keys.stop", "selection:w1"},
     true},
    {"ArmedReleaseEventSwitches", armed, modifiersEvent({}), State::idle, switchToFirst, false},
    {"ArmedReleaseOnEmptyLayoutCancels", with(emptyLayout, armed), modifiersEvent({}), State::idle,
     cancelled, false},
    {"ArmedReleaseSeenByPollSwitches", armed, releaseSeenByPoll(0.03), State::idle, switchToFirst},
    {"ArmedConfirmSwitches", armed, key(returnKey), State::idle, switchToFirst, true},
    {"ArmedEscapeCancels", armed, key(escapeKey), State::idle, cancelled, true},
    {"ArmedHoverIgnored",
     armed,
     call([](SwitchSession& s) { s.hover(window(2)); }),
     State::armed,
     {}},
    {"ArmedCancelCancels", armed, cancel(), State::idle, cancelled},

    // From showing.
    {"ShowingSearchKeyTurnsSticky", showing, key(slashKey), State::sticky, {"keys.stop"}, true},
    {"ShowingModifierChangeKeepsSession",
     showing,
     modifiersEvent(commandShift),
     State::showing,
     {},
     false},
    {"ShowingReleaseEventSwitches", showing, modifiersEvent({}), State::idle, switchToFirst, false},
    {"ShowingReleaseSeenByPollSwitches", showing, releaseSeenByPoll(0.03), State::idle,
     switchToFirst},
    {"ShowingReturnSwitches", showing, key(returnKey), State::idle, switchToFirst, true},
    {"ShowingKeypadEnterSwitches", showing, key(keypadEnter), State::idle, switchToFirst, true},
    {"ShowingEscapeCancels", showing, key(escapeKey), State::idle, cancelled, true},
    {"ShowingClickSwitchesToItem",
     showing,
     call([](SwitchSession& s) { s.choose(window(2)); }),
     State::idle,
     {"keys.stop", "selection:-", "switchTo:w2", "switched:w2"}},
    {"ShowingClickOnUnlistedTargetIgnored",
     showing,
     call([](SwitchSession& s) { s.choose(window(9)); }),
     State::showing,
     {}},
    {"ShowingHoverSelects",
     showing,
     call([](SwitchSession& s) { s.hover(window(2)); }),
     State::showing,
     {"selection:w2"}},
    {"ShowingHoverOnSelectedReportsNothing",
     showing,
     call([](SwitchSession& s) { s.hover(window(1)); }),
     State::showing,
     {}},
    {"ShowingMenuActionRebuildsWithoutStateChange",
     showing,
     call([](SwitchSession& s) { s.perform(WindowAction::minimize, window(2)); }),
     State::showing,
     {"perform:minimize:w2", "layout"}},
    {"ShowingPanelKeyNotTaken", showing, panelKey(returnKey), State::showing, {}, false},
    {"ShowingQueryIgnored",
     showing,
     call([](SwitchSession& s) { s.setQuery("b"); }),
     State::showing,
     {}},
    {"ShowingOpenStickyIgnored", showing, openSticky(), State::showing, {}},
    {"ShowingLostKeyIgnored",
     showing,
     call([](SwitchSession& s) { s.panelLostKey(); }),
     State::showing,
     {}},
    {"ShowingCancelCancels", showing, cancel(), State::idle, cancelled},

    // From sticky.
    {"StickyTriggerIgnored", sticky, trigger(), State::sticky, {}},
    {"StickyReleaseEventIgnored", stickyFromKeys, modifiersEvent({}), State::sticky, {}, false},
    {"StickyReleaseNotPolled", stickyFromKeys, releaseSeenByPoll(1.0), State::sticky, {}},
    {"StickyClickSwitchesToItem",
     sticky,
     call([](SwitchSession& s) { s.choose(window(3)); }),
     State::idle,
     {"keys.stop", "selection:-", "switchTo:w3", "switched:w3"}},
    {"StickyReturnSwitches", sticky, panelKey(returnKey), State::idle, switchToFirst, true},
    {"StickyKeypadEnterSwitches", sticky, panelKey(keypadEnter), State::idle, switchToFirst, true},
    {"StickyEscapeCancels", sticky, panelKey(escapeKey), State::idle, cancelled, true},
    {"StickyDownMoves", sticky, panelKey(downKey), State::sticky, {"selection:w2"}, true},
    {"StickyUpWraps", sticky, panelKey(upKey), State::sticky, {"selection:w3"}, true},
    {"StickyLetterGoesToSearchField", sticky, panelKey(aKey), State::sticky, {}, false},
    {"StickyQuerySearches",
     sticky,
     call([](SwitchSession& s) { s.setQuery("b"); }),
     State::sticky,
     {"search:b", "selection:w7"}},
    {"StickyLostKeyCancels", sticky, call([](SwitchSession& s) { s.panelLostKey(); }), State::idle,
     cancelled},
    {"StickyCancelCancels", sticky, cancel(), State::idle, cancelled},
};

// Uses the row names as test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Rows, SessionTransition, ::testing::ValuesIn(rows),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
