#include "Helpers/Palem/PalemShortcutValidator.h"

#include "Helpers/Palem/PalemKeyLabels.h"

#include <array>
#include <string_view>

namespace palem::PalemShortcutValidator {

namespace {

using Modifiers = PalemShortcut::Modifiers;

struct ReservedRow {
    Modifiers modifiers;
    std::string_view keyLabel;
    std::string_view reason;
};

constexpr Modifiers alt = Modifiers::command;
constexpr Modifiers ctrlAlt{Modifiers::control, Modifiers::command};
constexpr Modifiers altShift{Modifiers::command, Modifiers::shift};

// Searched in order; the labels are those the key labels give. Only functions this desktop has:
// an EWMH window manager hides no apps and there is no Spotlight or Force Quit window, so those
// keys stay free. Screen locking and screenshots exist here, so their rows stay, like copy and
// paste, under the mapped keys.
constexpr std::array<ReservedRow, 15> reserved{{
    {alt, "Q", "quits apps"},
    {alt, "W", "closes windows"},
    {alt, "M", "minimises windows"},
    {alt, ",", "opens settings"},
    {alt, "`", "switches windows"},
    {alt, "Tab", "switches apps"},
    {alt, "C", "copies"},
    {alt, "V", "pastes"},
    {alt, "X", "cuts"},
    {alt, "Z", "undoes"},
    {alt, "A", "selects all"},
    {ctrlAlt, "Q", "locks the screen"},
    {altShift, "3", "takes a screenshot"},
    {altShift, "4", "takes a screenshot"},
    {altShift, "5", "opens Screenshot"},
}};

// Shift alone does not make a shortcut: it only changes what a key types.
constexpr Modifiers realModifiers{Modifiers::control, Modifiers::option, Modifiers::command};

} // namespace

std::optional<PalemShortcutProblem> problem(const PalemShortcut& shortcut, const KeyLabel& keyLabel,
                                            const UsedBy& usedBy,
                                            const std::unordered_set<PalemShortcut>& allowing) {
    if (shortcut.modifiers.isDisjoint(realModifiers) &&
        !PalemKeyLabels::isFunctionKey(shortcut.keyCode))
        return PalemShortcutProblem::needsModifier();
    const std::string label = keyLabel ? keyLabel(shortcut.keyCode) : std::string();
    if (!allowing.contains(shortcut)) {
        for (const auto& row : reserved) {
            if (row.modifiers != shortcut.modifiers || row.keyLabel != label)
                continue;
            return PalemShortcutProblem::reserved(shortcut.compactDescription(label) + " " +
                                                  std::string(row.reason) + ". Try another.");
        }
    }
    if (usedBy) {
        if (auto owner = usedBy(shortcut))
            return PalemShortcutProblem::taken(std::move(*owner));
    }
    return std::nullopt;
}

} // namespace palem::PalemShortcutValidator
