#pragma once

#include "Models/AppRef.h"

#include <functional>
#include <string>
#include <vector>

namespace ferrow {

// One installed app; its identity is the bundle identifier.
struct InstalledApp {
    AppRef app;
    // When the listing was read; never for an app known from a stored list alone.
    bool running = false;
    const std::string& id() const { return app.bundleID; }
    friend bool operator==(const InstalledApp&, const InstalledApp&) = default;
};

// The apps installed on the machine, each marked as running or not.
class AppListing {
public:
    using Completion = std::function<void(std::vector<InstalledApp>)>;

    virtual ~AppListing() = default;
    // Returns at once; `completion` is called exactly once, off the main thread, with the apps
    // sorted by name. Never fails: what cannot be read is left out.
    virtual void installedApps(Completion completion) const = 0;
};

} // namespace ferrow
