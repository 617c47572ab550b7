#include "Engine/Settings/AboutSettingsModel.h"

#include "Bundles/Bundles.h"
#include "Foundation/CivilDays.h"
#include "Protocols/SystemStateReading.h"

namespace ferrow {

namespace {

// A value that is missing or not text gives the default.
std::string text(const std::optional<platform::cf::Dictionary>& info, std::string_view key,
                 const char* fallback) {
    if (!info)
        return fallback;
    const auto* value = platform::cf::lookup(*info, key);
    const auto* string = value ? platform::cf::stringValue(*value) : nullptr;
    return string ? *string : fallback;
}

} // namespace

AboutSettingsModel::AboutSettingsModel(Dependencies dependencies)
    : dependencies_(std::move(dependencies)) {
    // Reads the member, because the parameter has already been moved from.
    const auto& info = dependencies_.info;
    // Each key falls back on its own: no dictionary gives "Version 1.0.0 (1)", and one holding
    // only the short version "2.3" gives "Version 2.3 (1)".
    versionLine_ = "Version " + text(info, platform::bundles::CFBundleShortVersionString, "1.0.0") +
                   " (" + text(info, platform::bundles::CFBundleVersion, "1") + ")";
    const auto today = dependencies_.dateProvider.now();
    // The calendar decides on which day, and so in which year, the instant falls.
    const auto year = platform::civilFromDays(dependencies_.calendar.daysSince1970(today)).year;
    copyright_ =
        "\u00a9 " + std::to_string(year) + " " + std::string(makerName) + ". All rights reserved.";
}

const std::optional<std::string>& AboutSettingsModel::feedbackURL() {
    static const std::optional<std::string> url = "mailto:support@palem.app";
    return url;
}

const std::optional<std::string>& AboutSettingsModel::allAppsURL() {
    static const std::optional<std::string> url = "https://palem.app";
    return url;
}

std::vector<AboutSettingsModel::Link> AboutSettingsModel::links() {
    std::vector<Link> shown;
    // Tests whether the optional holds a value, not whether the text is empty.
    if (const auto& url = feedbackURL())
        shown.push_back({"settings.about.feedback", "Send Feedback", "envelope", *url});
    if (const auto& url = allAppsURL())
        shown.push_back({"settings.about.allApps", "All Apps", "square.grid.2x2", *url});
    return shown;
}

bool AboutSettingsModel::reduceMotion() const {
    return dependencies_.displayAccessibility && dependencies_.displayAccessibility->reduceMotion();
}

void AboutSettingsModel::open(const std::string& url) const {
    if (dependencies_.openURL)
        dependencies_.openURL(url);
}

} // namespace ferrow
