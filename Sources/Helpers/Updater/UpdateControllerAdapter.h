#pragma once

#include "Helpers/Updater/Engine/UpdateEngine.h"
#include "Helpers/Updater/UpdateCheckPresenting.h"
#include "Helpers/Updater/UpdateControlling.h"

#include <memory>
#include <string>

namespace palem {

class UpdateDelegateBridge;

// The update engine behind the updater service: owns the engine, is its delegate, and forwards
// each of its reports through the bridge, one notice per report, on the main thread. The
// outcome of a check the user asked for is shown through the presenter (when there is one).
class UpdateControllerAdapter final : public UpdateControlling,
                                      public engine::UpdateEngineDelegate {
public:
    UpdateControllerAdapter(const UpdaterConfiguration& configuration,
                            engine::UpdateEngineEnvironment environment,
                            std::shared_ptr<UpdateDelegateBridge> bridge,
                            std::shared_ptr<UpdateCheckPresenting> presenter = nullptr);
    UpdateControllerAdapter(const UpdateControllerAdapter&) = delete;
    UpdateControllerAdapter& operator=(const UpdateControllerAdapter&) = delete;
    ~UpdateControllerAdapter() override;

    // The service's factory for this adapter.
    static UpdateControllerFactory factory(UpdaterConfiguration configuration,
                                           engine::UpdateEngineEnvironment environment,
                                           std::shared_ptr<UpdateCheckPresenting> presenter);

    bool checksAutomatically() const override;
    void setChecksAutomatically(bool checks) override;
    bool downloadsAutomatically() const override;
    void setDownloadsAutomatically(bool downloads) override;
    double intervalBetweenChecks() const override;
    void setIntervalBetweenChecks(double seconds) override;
    void startUpdater() override;
    void checkForUpdates() override;
    void checkForUpdatesInBackground() override;

    engine::UpdateEngine& engine() { return *engine_; }

    // The engine's reports.
    void checkStarted(engine::CheckOrigin origin) override;
    void noUpdate(engine::CheckOrigin origin) override;
    void updateFound(const engine::AppcastItem& item, engine::CheckOrigin origin) override;
    void downloadStarted(const engine::AppcastItem& item, std::int64_t expectedBytes) override;
    void downloadProgressed(double fraction) override;
    void readyToInstall(const engine::AppcastItem& item, engine::CheckOrigin origin) override;
    void willInstallOnQuit(const engine::AppcastItem& item) override;
    void failed(const engine::EngineFailure& failure, engine::CheckOrigin origin,
                bool endedCheck) override;

private:
    void answer(UpdateCheckPresenting::Choice choice, const std::string& displayVersion);

    std::shared_ptr<UpdateDelegateBridge> bridge_;
    std::shared_ptr<UpdateCheckPresenting> presenter_;
    // Answers that come after the adapter has gone do nothing.
    std::shared_ptr<UpdateControllerAdapter*> self_;
    std::unique_ptr<engine::UpdateEngine> engine_;
};

} // namespace palem
