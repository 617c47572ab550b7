/*
 * Converts an app reference to and from a JSON object of two strings; fromJSON holds the checks,
 * and from_json hands its result to assignOrThrow.
 */
#include "Models/AppRef.h"

#include "Models/JSONReading.h"

namespace ferrow {

std::optional<AppRef> AppRef::fromJSON(const nlohmann::json& json) {
    auto bundleID = json_reading::member(json, "bundleID");
    auto name = json_reading::member(json, "name");
    // Types are tested first because get throws on a value that is not a string. Empty strings
    // pass.
    if (!bundleID || !bundleID->is_string() || !name || !name->is_string())
        return std::nullopt;
    return AppRef{bundleID->get<std::string>(), name->get<std::string>()};
}

void to_json(nlohmann::json& json, const AppRef& app) {
    json = nlohmann::json::object();
    json["bundleID"] = app.bundleID;
    json["name"] = app.name;
}

void from_json(const nlohmann::json& json, AppRef& app) {
    json_reading::assignOrThrow(AppRef::fromJSON(json), app);
}

} // namespace ferrow
