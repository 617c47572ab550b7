#pragma once

#include "Foundation/Date.h"
#include "Foundation/Subject.h"
#include "Helpers/Updater/UpdaterEventStream.h"
#include "Helpers/Updater/UpdaterTypes.h"

#include <memory>
#include <optional>

namespace palem {

// Automatic software updates as the application sees them. Main thread. Nothing here fails:
// failures arrive as failed events and as the error state.
class UpdaterService {
public:
    virtual ~UpdaterService() = default;

    virtual UpdaterState state() const = 0;
    // Whether the service checks on its own schedule.
    virtual bool automaticallyChecks() const = 0;
    virtual void setAutomaticallyChecks(bool checks) = 0;
    // Prereleases are never offered: reads false whatever was written.
    virtual bool includePrereleases() const = 0;
    virtual void setIncludePrereleases(bool include) = 0;
    // When a check was last asked for through one of the two checks below; in memory only.
    virtual std::optional<ferrow::platform::Date> lastCheckedAt() const = 0;
    // Once, after construction.
    virtual void start() = 0;
    // Asked for by the user.
    virtual void checkForUpdates() = 0;
    virtual void checkForUpdatesInBackground() = 0;
    // The same stream on every call, for one consumer; finished when the service goes away.
    virtual std::shared_ptr<UpdaterEventStream> events() const = 0;
    // Sent on the main thread after the state or lastCheckedAt changed, for the views that show
    // them; the one consumer of the events need not share them.
    virtual ferrow::platform::PassthroughSubject<void>& changes() = 0;
};

} // namespace palem
