#pragma once

#include "Helpers/Palem/PalemShortcut.h"
#include "Helpers/Palem/PalemShortcutProblem.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>

namespace palem {

// Whether a key combination just typed into a recorder may be kept. Holds no state.
namespace PalemShortcutValidator {

using KeyLabel = std::function<std::string(std::uint16_t keyCode)>;
// The display name of whoever already uses the shortcut; none when it is free.
using UsedBy = std::function<std::optional<std::string>(const PalemShortcut&)>;

// First a real modifier (Ctrl, Alt or Super; Shift alone does not count) unless the key is a
// function key, then the reserved combinations, matched by the key's label so that a reserved
// letter follows the user's layout, unless `allowing` holds the shortcut, then `usedBy`. None:
// the shortcut is acceptable. The callbacks are called at once and not kept; an unset `usedBy`
// names nobody.
std::optional<PalemShortcutProblem> problem(const PalemShortcut& shortcut, const KeyLabel& keyLabel,
                                            const UsedBy& usedBy,
                                            const std::unordered_set<PalemShortcut>& allowing);

} // namespace PalemShortcutValidator
} // namespace palem
