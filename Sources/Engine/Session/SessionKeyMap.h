#pragma once

#include "Engine/Session/SessionCommand.h"
#include "Models/KeyStroke.h"
#include "Models/Shortcut.h"

#include <cstdint>
#include <optional>
#include <unordered_map>

// The keys of a switch session. Virtual key codes are the system's; the fixed table ignores the
// modifiers held with a key, so W closes with or without Command.
namespace ferrow::SessionKeyMap {

// Arrows, W M H Q, slash, Escape, Return, keypad Enter and the number keys 1 to 9.
const std::unordered_map<std::uint16_t, SessionCommand>& fixed();

// The shortcut's own key always steps: backwards when Shift differs from the shortcut's Shift.
std::optional<SessionCommand> command(const KeyStroke& stroke, const Shortcut& shortcut);

// The keys a sticky panel takes from its search field: Return, keypad Enter, Escape, Up, Down.
std::optional<SessionCommand> stickyCommand(const KeyStroke& stroke);

} // namespace ferrow::SessionKeyMap
