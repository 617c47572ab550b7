#pragma once

#include "Models/AppRef.h"
#include "Models/TabInfo.h"

#include <string>
#include <vector>

namespace ferrow {

// The apps whose tabs the settings can offer, and the browsers that share the Chromium scripts.
class TabCatalog {
public:
    TabCatalog() = delete;

    struct Entry {
        AppRef app;
        TabAvailability availability = TabAvailability::available;

        const std::string& id() const { return app.bundleID; }
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    // The available apps first, then those shown to the user whose tabs cannot be listed.
    static const std::vector<Entry>& entries();
    static const std::vector<std::string>& chromiumBundleIDs();
};

} // namespace ferrow
