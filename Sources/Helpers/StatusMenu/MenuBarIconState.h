#pragma once

#include <cstdint>

namespace ferrow {

// What the status item shows: whether the switcher answers its shortcuts, and if not, why.
enum class MenuBarIconState : std::uint8_t { on, paused, secureInput, needsAccessibility };

} // namespace ferrow
