/*
 * Translates key strokes into session commands through two separate maps. While a shortcut is
 * held, command() tries the shortcut's own key first and then the fixed table; a sticky session
 * uses the much smaller stickyCommand(). Both return nothing for a key they do not know, and the
 * caller decides what becomes of it.
 */
#include "Engine/Session/SessionKeyMap.h"

#include "Models/KeyCode.h"

namespace ferrow::SessionKeyMap {

namespace {

constexpr std::uint16_t returnKey = 36;
constexpr std::uint16_t keypadEnter = 76;
constexpr std::uint16_t escape = 53;
constexpr std::uint16_t downArrow = 125;
constexpr std::uint16_t upArrow = 126;

// Digits are added last, each jumping to its own place in KeyCode::digits: the first entry gives
// jump(0), the first item.
std::unordered_map<std::uint16_t, SessionCommand> makeFixed() {
    std::unordered_map<std::uint16_t, SessionCommand> table{
        {124, SessionCommand::next()},
        {downArrow, SessionCommand::next()},
        {123, SessionCommand::previous()},
        {upArrow, SessionCommand::previous()},
        {13, SessionCommand::action(WindowAction::close)},
        {46, SessionCommand::action(WindowAction::minimize)},
        {4, SessionCommand::action(WindowAction::hideApp)},
        {12, SessionCommand::action(WindowAction::quitApp)},
        {44, SessionCommand::search()},
        {escape, SessionCommand::cancel()},
        {returnKey, SessionCommand::confirm()},
        {keypadEnter, SessionCommand::confirm()},
    };
    // The digits win over any entry with the same code.
    for (int i = 0; i < static_cast<int>(KeyCode::digits.size()); ++i)
        table.insert_or_assign(KeyCode::digits[static_cast<std::size_t>(i)],
                               SessionCommand::jump(i));
    return table;
}

} // namespace

const std::unordered_map<std::uint16_t, SessionCommand>& fixed() {
    // Built on the first call and shared from then on, so the returned reference stays valid.
    static const auto table = makeFixed();
    return table;
}

std::optional<SessionCommand> command(const KeyStroke& stroke, const Shortcut& shortcut) {
    // Comes before the table, so a shortcut on key code 13 steps through the items instead of
    // closing one. If the shortcut itself includes Shift, pressing it with Shift goes forwards and
    // without Shift backwards.
    if (stroke.keyCode == shortcut.keyCode) {
        const bool shiftDiffers = stroke.modifiers.contains(ModifierSet::shift) !=
                                  shortcut.modifiers.contains(ModifierSet::shift);
        return shiftDiffers ? SessionCommand::previous() : SessionCommand::next();
    }
    const auto& table = fixed();
    if (auto found = table.find(stroke.keyCode); found != table.end())
        return found->second;
    return std::nullopt;
}

// Digits, letters and the sideways arrows are left out, so they remain usable for typing and
// moving in the query.
std::optional<SessionCommand> stickyCommand(const KeyStroke& stroke) {
    switch (stroke.keyCode) {
    case returnKey:
    case keypadEnter:
        return SessionCommand::confirm();
    case escape:
        return SessionCommand::cancel();
    case downArrow:
        return SessionCommand::next();
    case upArrow:
        return SessionCommand::previous();
    default:
        return std::nullopt;
    }
}

} // namespace ferrow::SessionKeyMap
