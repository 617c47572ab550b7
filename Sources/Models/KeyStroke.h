#pragma once

#include "Models/ModifierSet.h"

#include <cstdint>

namespace ferrow {

// One key press seen during a session.
struct KeyStroke {
    std::uint16_t keyCode = 0;
    ModifierSet modifiers;
    bool isRepeat = false;

    friend bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

} // namespace ferrow
