#include "Helpers/Updater/FrameworkUpdaterService.h"

#include "Helpers/Updater/UpdateDelegateBridge.h"
#include "Helpers/Updater/UpdaterDefaultsKeys.h"

#include <utility>

namespace palem {

using ferrow::platform::Date;

// What the engine's reports change. The bridge's sinks hold it weakly, not the service, so no
// cycle arises and a bridge kept by queued engine work reports into nothing once the service
// is gone.
struct FrameworkUpdaterService::Reports {
    Now now;
    StateBox stateBox;
    std::optional<Date> lastCheckedAt;
    std::shared_ptr<UpdaterEventStream> events = std::make_shared<UpdaterEventStream>();
    ferrow::platform::PassthroughSubject<void> changes;

    // The box first, so a consumer reading the state while handling the event sees its result.
    void receive(const UpdaterEvent& event) {
        stateBox.apply(event);
        events->yield(event);
        changes.send();
    }

    // Checks the engine schedules by itself say nothing about the checks asked for here.
    void checkFinished(const UpdateCheckFinished& finished) {
        if (finished.origin == UpdateCheckOrigin::scheduled || !finished.succeeded)
            return;
        lastCheckedAt = now();
        changes.send();
    }
};

FrameworkUpdaterService::FrameworkUpdaterService(UpdaterConfiguration configuration,
                                                 ferrow::platform::UserDefaults& defaults,
                                                 const UpdateControllerFactory& controllerFactory,
                                                 Now now)
    : configuration_(std::move(configuration)), defaults_(defaults),
      reports_(std::make_shared<Reports>()) {
    reports_->now = std::move(now);
    std::weak_ptr<Reports> reports = reports_;
    bridge_ = std::make_shared<UpdateDelegateBridge>(
        [reports](const UpdaterEvent& event) {
            if (auto alive = reports.lock())
                alive->receive(event);
        },
        [reports](const UpdateCheckFinished& finished) {
            if (auto alive = reports.lock())
                alive->checkFinished(finished);
        });
    controller_ = controllerFactory(bridge_);
}

FrameworkUpdaterService::~FrameworkUpdaterService() {
    // What the engine reports while it stops still reaches the consumer.
    controller_.reset();
    reports_->events->finish();
}

UpdaterState FrameworkUpdaterService::state() const {
    return reports_->stateBox.current();
}

bool FrameworkUpdaterService::automaticallyChecks() const {
    return defaults_.boolean(UpdaterDefaultsKey::automaticallyChecks).value_or(false);
}

void FrameworkUpdaterService::setAutomaticallyChecks(bool checks) {
    // The stored choice is what the engine starts from next time, so it goes first.
    defaults_.setObject(UpdaterDefaultsKey::automaticallyChecks, checks);
    if (controller_)
        controller_->setChecksAutomatically(checks);
}

std::optional<Date> FrameworkUpdaterService::lastCheckedAt() const {
    return reports_->lastCheckedAt;
}

void FrameworkUpdaterService::start() {
    if (started_ || !controller_)
        return;
    started_ = true;
    controller_->setChecksAutomatically(automaticallyChecks());
    controller_->setDownloadsAutomatically(configuration_.automaticDownload);
    controller_->setIntervalBetweenChecks(configuration_.checkInterval);
    controller_->startUpdater();
}

void FrameworkUpdaterService::checkForUpdates() {
    if (controller_)
        controller_->checkForUpdates();
}

void FrameworkUpdaterService::checkForUpdatesInBackground() {
    if (controller_)
        controller_->checkForUpdatesInBackground();
}

std::shared_ptr<UpdaterEventStream> FrameworkUpdaterService::events() const {
    return reports_->events;
}

ferrow::platform::PassthroughSubject<void>& FrameworkUpdaterService::changes() {
    return reports_->changes;
}

} // namespace palem
