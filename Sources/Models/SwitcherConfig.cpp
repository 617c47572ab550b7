/*
 * Supplies the built-in switchers and converts configurations to and from JSON. The built-ins are
 * function-local statics made on first use: defaults() copies allWindows() and currentApp(), which
 * take their fixed IDs from the two ID functions. Reading goes through fromJSON, which gives up
 * when a part it needs is unreadable.
 */
#include "Models/SwitcherConfig.h"

#include "Models/JSONReading.h"

namespace ferrow {

const platform::UUID& SwitcherConfig::allWindowsID() {
    // The result is dereferenced unchecked, so the literal must stay a parseable UUID.
    // Configurations saved with this ID would stop matching the built-in if it changed.
    static const auto id = *platform::UUID::fromString("00000000-0000-4000-8000-000000000001");
    return id;
}

const platform::UUID& SwitcherConfig::currentAppID() {
    static const auto id = *platform::UUID::fromString("00000000-0000-4000-8000-000000000002");
    return id;
}

const SwitcherConfig& SwitcherConfig::allWindows() {
    static const SwitcherConfig config{allWindowsID(), SwitcherScope::allWindows,
                                       Shortcut{48, ModifierSet::command}};
    return config;
}

const SwitcherConfig& SwitcherConfig::currentApp() {
    static const SwitcherConfig config{currentAppID(), SwitcherScope::currentApp,
                                       Shortcut{50, ModifierSet::command}};
    return config;
}

const std::vector<SwitcherConfig>& SwitcherConfig::defaults() {
    static const std::vector<SwitcherConfig> list{allWindows(), currentApp()};
    return list;
}

std::optional<SwitcherConfig> SwitcherConfig::fromJSON(const nlohmann::json& json) {
    auto idValue = json_reading::member(json, "id");
    auto scopeValue = json_reading::member(json, "scope");
    if (!idValue || !scopeValue)
        return std::nullopt;
    auto id = json_reading::uuid(*idValue);
    auto scope = json_reading::enumeration<SwitcherScope>(*scopeValue);
    if (!id || !scope)
        return std::nullopt;
    SwitcherConfig config{*id, *scope, std::nullopt};
    auto shortcutValue = json_reading::member(json, "shortcut");
    if (!shortcutValue || shortcutValue->is_null())
        return config;
    config.shortcut = Shortcut::fromJSON(*shortcutValue);
    // An empty result here means unreadable, not absent; without this check a bad shortcut would
    // pass for none.
    if (!config.shortcut)
        return std::nullopt;
    return config;
}

void to_json(nlohmann::json& json, const SwitcherConfig& config) {
    json = {{"id", config.id.uuidString()}, {"scope", config.scope}};
    // fromJSON reads the missing member back as no shortcut, so a round trip keeps it.
    if (config.shortcut)
        json["shortcut"] = *config.shortcut;
}

void from_json(const nlohmann::json& json, SwitcherConfig& config) {
    json_reading::assignOrThrow(SwitcherConfig::fromJSON(json), config);
}

} // namespace ferrow
