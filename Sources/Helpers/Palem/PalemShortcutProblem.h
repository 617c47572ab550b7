#pragma once

#include <string>
#include <variant>

namespace palem {

// Why a shortcut typed into a recorder cannot be kept.
struct PalemShortcutProblem {
    // One of the system's or the common applications' own shortcuts; carries the whole message.
    struct Reserved {
        std::string message;
        friend bool operator==(const Reserved&, const Reserved&) = default;
    };
    // Another part of the application uses it; carries the owner's display name.
    struct Taken {
        std::string owner;
        friend bool operator==(const Taken&, const Taken&) = default;
    };
    // No Ctrl, Alt or Super held (and not a function key).
    struct NeedsModifier {
        friend bool operator==(const NeedsModifier&, const NeedsModifier&) = default;
    };

    std::variant<Reserved, Taken, NeedsModifier> kind;

    static PalemShortcutProblem reserved(std::string message) {
        return {Reserved{std::move(message)}};
    }
    static PalemShortcutProblem taken(std::string owner) { return {Taken{std::move(owner)}}; }
    static PalemShortcutProblem needsModifier() { return {NeedsModifier{}}; }

    std::string message() const;
    // Only a missing modifier is a warning; the others are refusals.
    bool isWarning() const { return std::holds_alternative<NeedsModifier>(kind); }

    friend bool operator==(const PalemShortcutProblem&, const PalemShortcutProblem&) = default;
};

} // namespace palem
