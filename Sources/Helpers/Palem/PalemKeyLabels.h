#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace palem {

// What a keycap shows for a virtual key code, and what a screen reader says for it.
namespace PalemKeyLabels {

// A named key's glyph ("⇥", "Space"), else "F1" to "F20", else the upper-cased character the
// current keyboard layout types for the key, else "Key " and the code.
std::string label(std::uint16_t keyCode);
// The spoken name of a named key ("Tab", "Left Arrow"); none for other keys.
std::optional<std::string> spokenName(std::uint16_t keyCode);
bool isFunctionKey(std::uint16_t keyCode);

} // namespace PalemKeyLabels
} // namespace palem
