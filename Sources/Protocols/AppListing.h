#pragma once

#include "Models/AppRef.h"

#include <functional>
#include <vector>

namespace ferrow {

struct InstalledApp {
    AppRef app;
    bool running = false;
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
