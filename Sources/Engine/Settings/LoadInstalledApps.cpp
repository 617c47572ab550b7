#include "Engine/Settings/LoadInstalledApps.h"

#include "Foundation/MainQueue.h"

#include <utility>

namespace ferrow {

void loadInstalledApps(const AppListing& listing, platform::MainQueue& mainQueue,
                       std::weak_ptr<const void> alive,
                       std::function<void(std::vector<InstalledApp>)> deliver) {
    // The answer comes on another thread and is moved to the main queue before it is read.
    listing.installedApps([queue = &mainQueue, alive = std::move(alive),
                           deliver = std::move(deliver)](std::vector<InstalledApp> apps) {
        queue->post([alive, deliver, apps = std::move(apps)]() mutable {
            if (alive.lock())
                deliver(std::move(apps));
        });
    });
}

} // namespace ferrow
