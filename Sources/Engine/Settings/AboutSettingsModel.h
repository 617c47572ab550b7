#pragma once

#include "CoreFoundation/Value.h"
#include "Foundation/Calendar.h"
#include "Protocols/DateProviding.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferrow {

class DisplayAccessibilityReading;

// The About section's texts and links. Unlike the other pane models it never reads or writes the
// settings, and its texts are fixed when it is made: the year is the one of the date read then.
class AboutSettingsModel {
public:
    struct Dependencies {
        // The application's information dictionary; none where the program has none.
        std::optional<platform::cf::Dictionary> info;
        const DateProviding& dateProvider;
        platform::Calendar calendar;
        // Read when the header comes on screen; none: motion is not reduced.
        const DisplayAccessibilityReading* displayAccessibility = nullptr;
        // Hands an address to the desktop (mail client, browser); none: links open nothing.
        std::function<void(const std::string&)> openURL = nullptr;
    };

    // One link tile, in the order the row shows them.
    struct Link {
        std::string id;
        std::string title;
        std::string symbol;
        std::string url;
        friend bool operator==(const Link&, const Link&) = default;
    };

    static constexpr std::string_view makerName = "Palem";

    explicit AboutSettingsModel(Dependencies dependencies);

    // "Version " + short version + " (" + build number + ")".
    const std::string& versionLine() const { return versionLine_; }
    const std::string& copyright() const { return copyright_; }

    // A mail link to the maker's support address, and the maker's web page.
    static const std::optional<std::string>& feedbackURL();
    static const std::optional<std::string>& allAppsURL();
    // The tiles whose address exists.
    static std::vector<Link> links();

    bool reduceMotion() const;
    void open(const std::string& url) const;

private:
    Dependencies dependencies_;
    std::string versionLine_;
    std::string copyright_;
};

} // namespace ferrow
