#pragma once

#include "CoreFoundation/Value.h"

#include <functional>
#include <optional>

namespace ferrow::platform::simulated {

// Rewrites the answer of CGSCopyManagedDisplaySpaces; nothing stands for no answer at all.
using SpaceDamage = std::function<std::optional<cf::Value>(cf::Value)>;

namespace damage {
SpaceDamage answerNothing();
// One dictionary where the list of displays belongs.
SpaceDamage notAList();
SpaceDamage withoutDisplayIdentifier();
// Every "id64" and "ManagedSpaceID" as text instead of a number.
SpaceDamage spaceIDsAsText();
} // namespace damage

} // namespace ferrow::platform::simulated
