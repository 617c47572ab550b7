/*
 * Converts a shortcut to and from a JSON object with a numeric key code and a raw modifier value;
 * from_json goes through the strict reader, so both ways of reading accept the same input.
 */
#include "Models/Shortcut.h"

#include "Models/JSONReading.h"

#include <limits>

namespace ferrow {

std::optional<Shortcut> Shortcut::fromJSON(const nlohmann::json& json) {
    auto keyCode = json_reading::member(json, "keyCode");
    auto modifiers = json_reading::member(json, "modifiers");
    if (!keyCode || !modifiers)
        return std::nullopt;
    auto code = json_reading::integer(*keyCode);
    auto raw = json_reading::integer(*modifiers);
    // Checked before the cast, which would wrap 65536 to key code 0.
    if (!code || !raw || *code < 0 || *code > std::numeric_limits<std::uint16_t>::max())
        return std::nullopt;
    return Shortcut{static_cast<std::uint16_t>(*code), ModifierSet(*raw)};
}

void to_json(nlohmann::json& json, const Shortcut& shortcut) {
    json = {{"keyCode", shortcut.keyCode}, {"modifiers", shortcut.modifiers.rawValue}};
}

void from_json(const nlohmann::json& json, Shortcut& shortcut) {
    json_reading::assignOrThrow(Shortcut::fromJSON(json), shortcut);
}

} // namespace ferrow
