#include "Models/AppRef.h"

namespace ferrow {

void to_json(nlohmann::json& json, const AppRef& app) {
    json = {{"bundleID", app.bundleID}, {"name", app.name}};
}

void from_json(const nlohmann::json& json, AppRef& app) {
    // at() throws for a missing key, get_to for a value that is no string.
    json.at("bundleID").get_to<std::string>(app.bundleID);
    json.at("name").get_to<std::string>(app.name);
}

} // namespace ferrow
