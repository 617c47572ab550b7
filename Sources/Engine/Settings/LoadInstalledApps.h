#pragma once

#include "Protocols/AppListing.h"

#include <functional>
#include <memory>
#include <vector>

namespace ferrow {

namespace platform {
class MainQueue;
}

// Starts a scan of the installed apps and hands its answer to `deliver` on `mainQueue`, unless
// `alive` has expired by then: the settings models that keep a catalogue drop the answers that
// arrive after them. `listing` and `mainQueue` must outlive the scan.
void loadInstalledApps(const AppListing& listing, platform::MainQueue& mainQueue,
                       std::weak_ptr<const void> alive,
                       std::function<void(std::vector<InstalledApp>)> deliver);

} // namespace ferrow
