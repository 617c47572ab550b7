#pragma once

#include "Foundation/UserDefaults.h"
#include "Helpers/Updater/UpdateControlling.h"
#include "Helpers/Updater/UpdaterService.h"

#include <functional>
#include <memory>

namespace palem {

class UpdateDelegateBridge;

// The updater of team-signed builds: drives the update engine through an UpdateControlling,
// keeps the user's choice of automatic checks in the user defaults, and turns what the engine
// reports into the state and the event stream. "Last checked" moves when a check asked for
// here ends with the feed read, never when it is asked for, and not when it fails. Main thread
// only; the engine reports on the main thread too.
class FrameworkUpdaterService final : public UpdaterService {
public:
    using Now = std::function<ferrow::platform::Date()>;

    // The factory is called once, here, with the bridge the controller reports through. The
    // defaults must outlive the service.
    FrameworkUpdaterService(UpdaterConfiguration configuration,
                            ferrow::platform::UserDefaults& defaults,
                            const UpdateControllerFactory& controllerFactory,
                            Now now = &ferrow::platform::Date::now);
    FrameworkUpdaterService(const FrameworkUpdaterService&) = delete;
    FrameworkUpdaterService& operator=(const FrameworkUpdaterService&) = delete;
    // Stops the controller, then finishes the event stream.
    ~FrameworkUpdaterService() override;

    UpdaterState state() const override;
    bool automaticallyChecks() const override;
    // Writes the defaults key first, then the engine's flag.
    void setAutomaticallyChecks(bool checks) override;
    bool includePrereleases() const override { return false; }
    void setIncludePrereleases(bool) override {}
    std::optional<ferrow::platform::Date> lastCheckedAt() const override;
    // Hands the engine the stored choice and the configuration's download flag and interval,
    // then starts it; later calls do nothing.
    void start() override;
    void checkForUpdates() override;
    void checkForUpdatesInBackground() override;
    std::shared_ptr<UpdaterEventStream> events() const override;
    ferrow::platform::PassthroughSubject<void>& changes() override;

    const UpdaterConfiguration& configuration() const { return configuration_; }

private:
    struct Reports;

    UpdaterConfiguration configuration_;
    ferrow::platform::UserDefaults& defaults_;
    std::shared_ptr<Reports> reports_;
    std::shared_ptr<UpdateDelegateBridge> bridge_;
    bool started_ = false;
    std::unique_ptr<UpdateControlling> controller_;
};

} // namespace palem
