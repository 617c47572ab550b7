#pragma once

#include <array>
#include <string_view>

namespace palem {

class DynamicColor;

// The closed set of kinds of status the library shows, each with a default symbol and a colour
// that stays legible as text.
enum class PalemStatusTone { success, warning, danger, neutral };

namespace PalemStatusTones {

inline constexpr std::array<PalemStatusTone, 4> allCases{
    PalemStatusTone::success, PalemStatusTone::warning, PalemStatusTone::danger,
    PalemStatusTone::neutral};

std::string_view defaultSystemImage(PalemStatusTone tone);
const DynamicColor& color(PalemStatusTone tone);

} // namespace PalemStatusTones
} // namespace palem
