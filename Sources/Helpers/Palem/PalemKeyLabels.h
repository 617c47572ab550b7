#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace palem {

// What a keycap shows for a virtual key code, and what a screen reader says for it. Keys are
// named as a PC keyboard under Linux names them ("Tab", "Enter", "Esc"); the arrows stay arrows.
namespace PalemKeyLabels {

// A named key's word ("Tab", "Page Up") or arrow ("←"), else "F1" to "F20", else the upper-cased
// character the current keyboard layout types for the key, else "Key " and the code.
std::string label(std::uint16_t keyCode);
// The spoken name of a named key ("Tab", "Left Arrow"); none for other keys.
std::optional<std::string> spokenName(std::uint16_t keyCode);
// What a screen reader says for a keycap's text: a named key's spoken name, else the text.
std::string spokenCap(std::string_view cap);
bool isFunctionKey(std::uint16_t keyCode);

} // namespace PalemKeyLabels
} // namespace palem
