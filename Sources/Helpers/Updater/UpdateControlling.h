#pragma once

#include <functional>
#include <memory>

namespace palem {

class UpdateDelegateBridge;

// The seam between the updater service and the update engine: the few settings the service
// hands over, and the two kinds of check. Main thread only.
//
// What travels back goes through the UpdateDelegateBridge the controller was made with, on the
// main thread, at most one notice per engine callback:
// - events, through UpdateDelegateBridge::send (errors through fail, which translates them);
//   checkStarted is sent when a check actually begins (its feed request goes out), never when
//   one is merely scheduled;
// - the end of every check, whatever asked for it, through UpdateDelegateBridge::finishCheck,
//   right after the event that settled it: succeeded once the feed was read and judged (the
//   checkFinishedNoUpdate or updateFound event), failed when the check ended in a failed event
//   before that. What a found update's download or installation does afterwards is no part of
//   the check. A check that never began sends neither checkStarted nor its end.
class UpdateControlling {
public:
    virtual ~UpdateControlling() = default;

    virtual bool checksAutomatically() const = 0;
    virtual void setChecksAutomatically(bool checks) = 0;
    virtual bool downloadsAutomatically() const = 0;
    virtual void setDownloadsAutomatically(bool downloads) = 0;
    // Seconds between automatic checks.
    virtual double intervalBetweenChecks() const = 0;
    virtual void setIntervalBetweenChecks(double seconds) = 0;

    // Once, after the three settings above. A failure to start arrives as a failed event.
    virtual void startUpdater() = 0;
    // Asked for by the user: the engine shows this check's outcome to the user itself.
    virtual void checkForUpdates() = 0;
    // A quiet check.
    virtual void checkForUpdatesInBackground() = 0;
};

// Called once while the service is built, with the bridge the controller reports through. The
// bridge is shared so that work the engine still has queued can outlive the service safely:
// once the service is gone the bridge reports into nothing.
using UpdateControllerFactory =
    std::function<std::unique_ptr<UpdateControlling>(std::shared_ptr<UpdateDelegateBridge>)>;

} // namespace palem
