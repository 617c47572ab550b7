// The session's key table, its selection moves and the explain modifier.

#include "Engine/Session/SessionKeyMap.h"
#include "Tests/Support/SessionHarness.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace ferrow {

// Lets GoogleTest print a command readably, for example "jump(3)", when an expectation fails. It
// is found by argument-dependent lookup, so it must live in the namespace of SessionCommand,
// outside the anonymous one below.
void PrintTo(const SessionCommand& command, std::ostream* out) {
    // Indexed by the variant's index, so the order here must follow the order of its alternatives.
    // An alternative added there without a name here would read past the end.
    constexpr const char* names[] = {"jump",   "action", "next",   "previous",
                                     "search", "cancel", "confirm"};
    *out << names[command.value.index()];
    if (const auto* jump = std::get_if<SessionCommand::Jump>(&command.value))
        *out << "(" << jump->index << ")";
    if (const auto* action = std::get_if<SessionCommand::Action>(&command.value))
        *out << "(" << rawValue(action->action) << ")";
}

} // namespace ferrow

using namespace ferrow;
using namespace ferrow::testing;
using State = SwitchSession::State;

namespace {

const Shortcut commandTab{48, ModifierSet::command};
const Shortcut commandShiftTab{48, {ModifierSet::command, ModifierSet::shift}};
// This shortcut and the next one sit on keys that also have an entry of their own in the key
// table, which shows which of the two meanings wins.
const Shortcut commandSlash{44, ModifierSet::command};
const Shortcut commandOne{18, ModifierSet::command};
const ModifierSet shift = ModifierSet::shift;
const ModifierSet noModifiers;

struct KeyRow {
    const char* name;
    std::uint16_t keyCode;
    ModifierSet held;
    // The shortcut that the session was opened with. The same stroke can mean different things
    // under different shortcuts.
    Shortcut shortcut;
    // Empty when the stroke has no meaning for the session.
    std::optional<SessionCommand> command;
};

// Prints the row's name in place of GoogleTest's dump of the bytes.
void PrintTo(const KeyRow& row, std::ostream* out) {
    *out << row.name;
}

class SessionKeyMapCommand : public ::testing::TestWithParam<KeyRow> {};

TEST_P(SessionKeyMapCommand, MapsStrokeForShortcut) {
    const auto& row = GetParam();
    EXPECT_EQ(SessionKeyMap::command(KeyStroke{row.keyCode, row.held, false}, row.shortcut),
              row.command);
}

const auto close = SessionCommand::action(WindowAction::close);

// The shortcut's own key is matched before the fixed entries, so Slash steps under commandSlash
// and 1 steps under commandOne. The direction depends on whether Shift is held exactly as the
// shortcut has it: equal means next, different means previous. That is why Tab without Shift goes
// back under commandShiftTab. Jumps count from 0, and the digit codes do not run in order: 5 is
// 23, 6 is 22, 9 is 25 and 7 is 26.
const KeyRow keyRows[] = {
    {"RightArrowNext", 124, command, commandTab, SessionCommand::next()},
    {"DownArrowNext", 125, command, commandTab, SessionCommand::next()},
    {"LeftArrowPrevious", 123, command, commandTab, SessionCommand::previous()},
    {"UpArrowPrevious", 126, command, commandTab, SessionCommand::previous()},
    {"WCloses", 13, command, commandTab, close},
    {"WClosesWithoutCommand", 13, noModifiers, commandTab, close},
    {"MMinimizes", 46, command, commandTab, SessionCommand::action(WindowAction::minimize)},
    {"HHidesApp", 4, command, commandTab, SessionCommand::action(WindowAction::hideApp)},
    {"QQuitsApp", 12, command, commandTab, SessionCommand::action(WindowAction::quitApp)},
    {"SlashSearches", 44, command, commandTab, SessionCommand::search()},
    {"EscapeCancels", 53, command, commandTab, SessionCommand::cancel()},
    {"ReturnConfirms", 36, command, commandTab, SessionCommand::confirm()},
    {"KeypadEnterConfirms", 76, command, commandTab, SessionCommand::confirm()},
    {"Key1JumpsToFirst", 18, command, commandTab, SessionCommand::jump(0)},
    {"Key4", 21, command, commandTab, SessionCommand::jump(3)},
    {"Key5IsCode23", 23, command, commandTab, SessionCommand::jump(4)},
    {"Key6IsCode22", 22, command, commandTab, SessionCommand::jump(5)},
    {"Key7", 26, command, commandTab, SessionCommand::jump(6)},
    {"Key8IsCode28", 28, command, commandTab, SessionCommand::jump(7)},
    {"Key9IsCode25", 25, command, commandTab, SessionCommand::jump(8)},
    {"Key0HasNoEntry", 29, command, commandTab, std::nullopt},
    {"LetterAHasNoEntry", 0, command, commandTab, std::nullopt},
    {"LargestKeyCodeHasNoEntry", 65535, command, commandTab, std::nullopt},
    {"TabStepsForward", 48, command, commandTab, SessionCommand::next()},
    {"ShiftTabStepsBack", 48, commandShift, commandTab, SessionCommand::previous()},
    {"TabOnShiftShortcutWithShiftForward", 48, commandShift, commandShiftTab,
     SessionCommand::next()},
    {"TabOnShiftShortcutWithoutShiftBack", 48, command, commandShiftTab,
     SessionCommand::previous()},
    {"ShortcutOnSlashStepsInsteadOfSearching", 44, command, commandSlash, SessionCommand::next()},
    {"ShortcutOnDigitStepsInsteadOfJumping", 18, shift, commandOne, SessionCommand::previous()},
    {"TabOnOtherShortcutHasNoEntry", 48, command, commandSlash, std::nullopt},
};

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, SessionKeyMapCommand, ::testing::ValuesIn(keyRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SessionKeyMapSticky, TakesOnlyTheKeysOfAStickyPanel) {
    struct Row {
        std::uint16_t keyCode;
        std::optional<SessionCommand> command;
    };
    // Rows without a command are keys the search text needs. W, Slash and 1 have an entry in the
    // normal table, but none here.
    const Row rows[] = {
        {36, SessionCommand::confirm()},
        {76, SessionCommand::confirm()},
        {53, SessionCommand::cancel()},
        {125, SessionCommand::next()},
        {126, SessionCommand::previous()},
        {124, std::nullopt}, // Right arrow moves the caret
        {123, std::nullopt},
        {44, std::nullopt},
        {13, std::nullopt},
        {18, std::nullopt},
        {0, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.keyCode);
        // Command is held in all rows, so W stays without a command even in the combination that
        // closes a window in the normal table.
        EXPECT_EQ(SessionKeyMap::stickyCommand(KeyStroke{row.keyCode, command, false}),
                  row.command);
    }
}

struct MoveRow {
    const char* name;
    int count;
    // Absent: no selection (a session that has ended keeps its layout).
    std::optional<int> start;
    // Signed number of steps, over the whole range of int.
    int offset;
    std::optional<int> selected;
};

void PrintTo(const MoveRow& row, std::ostream* out) {
    *out << row.name;
}

class SessionMove : public ::testing::TestWithParam<MoveRow> {};

TEST_P(SessionMove, WrapsAtBothEnds) {
    const auto& row = GetParam();
    SessionHarness h;
    // Two lanes, so that moves also cross the border between sections: of three items, 0 is in the
    // first lane, 1 and 2 in the second.
    h.normal = layoutOf({{Lane::previous, 1}, {Lane::recent, row.count - 1}});
    if (row.count == 0)
        h.normal = SwitcherLayout::empty();
    // Has to be set before the trigger. With no modifier held the trigger would switch and end the
    // session at once.
    h.keys.modifiers = command;
    h.session->trigger(SwitcherConfig::allWindows());
    if (row.start)
        h.session->jump(*row.start);
    else if (row.count > 0)
        h.session->cancel();
    // The expected state depends on this one, because moving in a cancelled session changes the
    // selection without opening the session again.
    const auto before = h.state();

    h.session->move(row.offset);

    EXPECT_EQ(h.session->selectedIndex(), row.selected);
    // Moving shows the panel of an armed session, also on an empty list.
    EXPECT_EQ(h.state(), before == State::armed ? State::showing : before);
}

// The result is the start plus the offset, modulo the count and never negative: 1 + 4 gives 5,
// which wraps to 2, and 0 - 7 wraps to 2. Without a selection, a forward or zero move lands on the
// first item and a backward one on the last. In the huge rows, 2 + 2147483647 does not fit an int,
// yet must come out as 0. The lowest int is written as a difference because 2147483648 is no int
// literal.
const MoveRow moveRows[] = {
    {"ForwardOne", 3, 0, 1, 1},
    {"ForwardPastEndWraps", 3, 2, 1, 0},
    {"BackPastStartWraps", 3, 0, -1, 2},
    {"ForwardMoreThanCount", 3, 1, 4, 2},
    {"BackMoreThanCount", 3, 0, -7, 2},
    {"SingleItemStays", 1, 0, 1, 0},
    {"ZeroOffsetStays", 3, 1, 0, 1},
    {"ForwardFromNoneSelectsFirst", 3, std::nullopt, 1, 0},
    {"BackFromNoneSelectsLast", 3, std::nullopt, -1, 2},
    {"ZeroFromNoneSelectsFirst", 3, std::nullopt, 0, 0},
    {"EmptyListSelectsNothing", 0, std::nullopt, 1, std::nullopt},
    {"HugeOffsetWraps", 3, 2, 2147483647, 0},
    {"HugeNegativeOffsetWraps", 3, 0, -2147483647 - 1, 1},
};

INSTANTIATE_TEST_SUITE_P(Rows, SessionMove, ::testing::ValuesIn(moveRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SessionJump, IgnoresPositionsOutsideTheList) {
    // One before the start, one past the end of the three items, and one far outside.
    for (int index : {-1, 3, 9}) {
        SCOPED_TRACE(index);
        SessionHarness h;
        h.keys.modifiers = command;
        h.session->trigger(SwitcherConfig::allWindows());
        h.session->jump(index);
        EXPECT_EQ(h.session->selectedIndex(), 0);
        // A rejected jump does not show the panel either.
        EXPECT_EQ(h.state(), State::armed);
    }
}

struct ExplainRow {
    const char* name;
    // Held when the session opens, and also the modifiers of its shortcut.
    ModifierSet shortcutModifiers;
    ModifierSet held;
    int selected; // item 0 is suggested, item 1 is not
    bool explaining;
};

void PrintTo(const ExplainRow& row, std::ostream* out) {
    *out << row.name;
}

class SessionExplain : public ::testing::TestWithParam<ExplainRow> {};

TEST_P(SessionExplain, FollowsTheExplainModifierOverSuggestedItems) {
    const auto& row = GetParam();
    SessionHarness h;
    h.normal = layoutOf({{Lane::likelyNext, 1}, {Lane::recent, 1}});
    h.keys.modifiers = row.shortcutModifiers;
    // The modifiers held match the shortcut, so the session stays open and does not switch like a
    // quick tap.
    h.session->trigger(switcherWith(1, Shortcut{48, row.shortcutModifiers}));
    h.session->jump(row.selected);

    // False means that the session does not take the modifier change for itself.
    EXPECT_FALSE(h.changeModifiers(row.held));

    EXPECT_EQ(h.session->isExplaining(), row.explaining);
    // Every row still holds the shortcut's modifier, so the change does not count as a release.
    EXPECT_EQ(h.state(), State::showing);
}

const ModifierSet option = ModifierSet::option;
const ModifierSet control = ModifierSet::control;

// Option asks for the explanation, unless the shortcut itself uses Option; then Control takes
// over, since Option is down all the time. In both cases the selected item must be a suggested
// one.
const ExplainRow explainRows[] = {
    {"OptionOverSuggestion", command, command | option, 0, true},
    {"OptionOverPlainItem", command, command | option, 1, false},
    {"NoOptionOverSuggestion", command, command, 0, false},
    {"ControlOnCommandTab", command, command | control, 0, false},
    {"ControlOnOptionTab", option, option | control, 0, true},
    {"OptionAloneOnOptionTab", option, option, 0, false},
    {"ControlOnOptionTabOverPlainItem", option, option | control, 1, false},
};

INSTANTIATE_TEST_SUITE_P(Rows, SessionExplain, ::testing::ValuesIn(explainRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SessionExplainMoves, MovingToAnItemWithoutReasonClearsIt) {
    SessionHarness h;
    h.normal = layoutOf({{Lane::likelyNext, 1}, {Lane::recent, 1}});
    h.keys.modifiers = command;
    h.session->trigger(SwitcherConfig::allWindows());
    h.changeModifiers(command | option);
    ASSERT_TRUE(h.session->isExplaining());

    // Option stays down during both moves, so the flag has to be worked out again from the new
    // selection. With two items, the second move wraps back to the suggested one.
    h.session->move(1);
    EXPECT_FALSE(h.session->isExplaining());
    h.session->move(1);
    EXPECT_TRUE(h.session->isExplaining());
    // Command is still held, so letting go of Option ends the explanation but not the session.
    h.changeModifiers(command);
    EXPECT_FALSE(h.session->isExplaining());
}

} // namespace
