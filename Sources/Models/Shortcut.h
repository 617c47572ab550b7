#pragma once

#include "Foundation/Hash.h"

#include "Models/ModifierSet.h"

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace ferrow {

// One key combination: a virtual key code (48 is Tab, 50 the key left of 1) and the modifiers
// that must be held.
struct Shortcut {
    std::uint16_t keyCode = 0;
    ModifierSet modifiers;

    // Strict: "keyCode" (0 to 65535) and "modifiers" (any integer) are both required.
    static std::optional<Shortcut> fromJSON(const nlohmann::json& json);

    friend bool operator==(const Shortcut&, const Shortcut&) = default;
};

void to_json(nlohmann::json& json, const Shortcut& shortcut);
void from_json(const nlohmann::json& json, Shortcut& shortcut);

} // namespace ferrow

template <> struct std::hash<ferrow::Shortcut> {
    std::size_t operator()(const ferrow::Shortcut& shortcut) const noexcept {
        return ferrow::platform::hashFields(shortcut.keyCode, shortcut.modifiers);
    }
};
