#pragma once

#include <array>
#include <cstdint>

namespace ferrow::KeyCode {

// Virtual key codes of the number keys "1" to "9", in the order of the digit; the physical
// layout makes 5 and 6, and 8 and 9, come out of numeric order.
inline constexpr std::array<std::uint16_t, 9> digits{18, 19, 20, 21, 23, 22, 26, 28, 25};

} // namespace ferrow::KeyCode
