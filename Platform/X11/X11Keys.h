#pragma once

#include "EventTap/EventTap.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace ferrow::platform::x11 {

// The system speaks the platform's virtual key codes, Carbon modifier masks and event flags; X
// speaks key names, key symbols and modifier masks. Modifiers map by position on a PC keyboard:
// command is Alt (Mod1), option is Super (Mod4), control is Control, shift is Shift.
namespace keys {

inline constexpr std::uint16_t shiftMask = 1 << 0;
inline constexpr std::uint16_t lockMask = 1 << 1;
inline constexpr std::uint16_t controlMask = 1 << 2;
inline constexpr std::uint16_t altMask = 1 << 3;     // Mod1
inline constexpr std::uint16_t numLockMask = 1 << 4; // Mod2
inline constexpr std::uint16_t superMask = 1 << 6;   // Mod4
// Held or not, these must not change which hot key a press is.
inline constexpr std::uint16_t lockMasks = lockMask | numLockMask;

// The key symbol of a virtual key code on a US PC keyboard; nothing for a code without a key on
// a PC keyboard.
std::optional<std::uint32_t> keysym(std::uint16_t keyCode);
// The XKB name of the key of a virtual key code ("TLDE", "AC01" ...): the physical key, which
// the server's keymap finds under that name in every layout.
std::optional<std::string_view> keyName(std::uint16_t keyCode);
// The virtual key code of a key symbol.
std::optional<std::uint16_t> keyCode(std::uint32_t keysym);

// Carbon modifier masks (cmdKey, shiftKey, optionKey, controlKey) as X modifiers; others drop.
std::uint16_t xModifiers(std::uint32_t carbonModifiers);
// The X modifier state as event flags: the four modifiers and Caps Lock.
eventtap::CGEventFlags eventFlags(std::uint16_t state);
// The flag that a modifier key holds, for a key symbol that is one.
std::optional<eventtap::CGEventFlags> modifierFlag(std::uint32_t keysym);

} // namespace keys
} // namespace ferrow::platform::x11
