/*
 * Describes a per-app rule in one line and converts it to and from JSON. Reading collects each
 * required field as an optional and builds the rule only when all are present, so no half-read
 * rule gets out. The arrangement is the one optional key: writing leaves it out when unset, and
 * reading accepts its absence.
 */
#include "Models/AppRule.h"

#include "Models/JSONReading.h"

namespace ferrow {

namespace {

std::string joinedNames(const std::vector<AppRef>& apps) {
    std::string text;
    for (std::size_t i = 0; i < apps.size(); ++i) {
        if (i > 0)
            text += ", ";
        text += apps[i].name;
    }
    return text;
}

std::string arrangeTitle(ArrangeMode mode) {
    switch (mode) {
    case ArrangeMode::adaptive:
        return "Adaptive";
    case ArrangeMode::recent:
        return "Recent";
    case ArrangeMode::mostUsed:
        return "Most used";
    }
    // Reached only by a value outside the named cases.
    return {};
}

std::optional<bool> boolean(const nlohmann::json* json) {
    // No conversion is attempted: 1 or "true" counts as unreadable, just like a missing key.
    if (!json || !json->is_boolean())
        return std::nullopt;
    return json->get<bool>();
}

} // namespace

// Phrases keep a fixed order. isEnabled is not mentioned, so a disabled rule reads the same as an
// enabled one.
std::string AppRule::summary() const {
    std::vector<std::string> phrases;
    if (tabsFirst)
        phrases.push_back("Its tabs come first");
    // A single app takes exactly the second place; with several, only the first could, so the
    // wording changes to "always next".
    if (alwaysNext.size() == 1)
        phrases.push_back(alwaysNext.front().name + " always second");
    if (alwaysNext.size() > 1)
        phrases.push_back(joinedNames(alwaysNext) + " always next");
    if (arrange)
        phrases.push_back("Arranged: " + arrangeTitle(*arrange));
    if (!hidden.empty())
        phrases.push_back("Hides " + joinedNames(hidden));
    if (phrases.empty())
        return "Changes nothing yet";
    std::string text = phrases.front();
    // Separators go between phrases only: tabs first plus one hidden app Mail gives "Its tabs come
    // first · Hides Mail".
    for (std::size_t i = 1; i < phrases.size(); ++i)
        text += " \u00B7 " + phrases[i];
    return text;
}

std::optional<AppRule> AppRule::fromJSON(const nlohmann::json& json) {
    using namespace json_reading;
    auto idValue = member(json, "id");
    auto appValue = member(json, "app");
    auto id = idValue ? uuid(*idValue) : std::nullopt;
    auto app = appValue ? AppRef::fromJSON(*appValue) : std::nullopt;
    auto alwaysNext = strictArray<AppRef>(member(json, "alwaysNext"));
    auto tabsFirst = boolean(member(json, "tabsFirst"));
    auto hidden = strictArray<AppRef>(member(json, "hidden"));
    auto isEnabled = boolean(member(json, "isEnabled"));
    // For the two flags this tests presence, not value: a stored false is a full optional and
    // passes.
    if (!id || !app || !alwaysNext || !tabsFirst || !hidden || !isEnabled)
        return std::nullopt;

    // Values are matched to fields by position, so this list must follow the order of declaration
    // in AppRule.
    AppRule rule{*id,        std::move(*app),    std::nullopt, std::move(*alwaysNext),
                 *tabsFirst, std::move(*hidden), *isEnabled};
    auto arrangeValue = member(json, "arrange");
    if (!arrangeValue || arrangeValue->is_null())
        return rule;
    // A missing or null arrangement means none, but one that names no known mode fails the whole
    // rule instead of being dropped.
    rule.arrange = enumeration<ArrangeMode>(*arrangeValue);
    if (!rule.arrange)
        return std::nullopt;
    return rule;
}

void to_json(nlohmann::json& json, const AppRule& rule) {
    json = nlohmann::json::object();
    json["id"] = rule.id.uuidString();
    json["app"] = rule.app;
    if (rule.arrange)
        json["arrange"] = *rule.arrange;
    json["alwaysNext"] = rule.alwaysNext;
    json["tabsFirst"] = rule.tabsFirst;
    json["hidden"] = rule.hidden;
    json["isEnabled"] = rule.isEnabled;
}

void from_json(const nlohmann::json& json, AppRule& rule) {
    json_reading::assignOrThrow(AppRule::fromJSON(json), rule);
}

} // namespace ferrow
