#pragma once

#include "Models/KeyStroke.h"
#include "Models/ModifierSet.h"

#include <variant>

namespace ferrow {

// What a running session receives from its key source: a `KeyStroke` when a key went down, or
// a `ModifierSet` holding the new set of held modifiers when that set changed.
using SessionInput = std::variant<KeyStroke, ModifierSet>;

} // namespace ferrow
