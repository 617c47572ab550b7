/*
 * Stands between the updater service and the engine, passing commands down and reports up. Each
 * engine report becomes an event on the bridge; one that settles a check is followed by
 * finishCheck, and only then is the presenter told, if the user asked. A ready update goes the
 * other way once more: the presenter's answer returns through answer to the engine.
 */
#include "Helpers/Updater/UpdateControllerAdapter.h"

#include "Helpers/Updater/UpdateDelegateBridge.h"
#include "Helpers/Updater/UpdaterErrorMessage.h"

namespace palem {

namespace {

using E = UpdaterEvent;

UpdateCheckOrigin originOf(engine::CheckOrigin origin) {
    switch (origin) {
    case engine::CheckOrigin::user:
        return UpdateCheckOrigin::user;
    case engine::CheckOrigin::background:
        return UpdateCheckOrigin::background;
    case engine::CheckOrigin::scheduled:
        // Handled after the switch, so every path returns a value.
        break;
    }
    return UpdateCheckOrigin::scheduled;
}

} // namespace

// The engine receives this object as its delegate while it is still being built. It is the last
// member initialised, so the bridge, the presenter and the self pointer already exist if it
// reports at once.
UpdateControllerAdapter::UpdateControllerAdapter(const UpdaterConfiguration& configuration,
                                                 engine::UpdateEngineEnvironment environment,
                                                 std::shared_ptr<UpdateDelegateBridge> bridge,
                                                 std::shared_ptr<UpdateCheckPresenting> presenter)
    : bridge_(std::move(bridge)), presenter_(std::move(presenter)),
      self_(std::make_shared<UpdateControllerAdapter*>(this)),
      engine_(
          std::make_unique<engine::UpdateEngine>(configuration, std::move(environment), *this)) {}

// The pointer is cleared first, so an answer arriving during the engine's teardown finds no
// adapter. The engine is then destroyed while the bridge and presenter are still alive to take its
// last reports.
UpdateControllerAdapter::~UpdateControllerAdapter() {
    *self_ = nullptr;
    engine_.reset();
}

UpdateControllerFactory
UpdateControllerAdapter::factory(UpdaterConfiguration configuration,
                                 engine::UpdateEngineEnvironment environment,
                                 std::shared_ptr<UpdateCheckPresenting> presenter) {
    // The configuration and environment are copied into each adapter rather than moved, so the
    // returned factory stays usable after a call.
    return [configuration = std::move(configuration), environment = std::move(environment),
            presenter = std::move(presenter)](
               std::shared_ptr<UpdateDelegateBridge> bridge) -> std::unique_ptr<UpdateControlling> {
        return std::make_unique<UpdateControllerAdapter>(configuration, environment,
                                                         std::move(bridge), presenter);
    };
}

bool UpdateControllerAdapter::checksAutomatically() const {
    return engine_->checksAutomatically();
}

void UpdateControllerAdapter::setChecksAutomatically(bool checks) {
    engine_->setChecksAutomatically(checks);
}

bool UpdateControllerAdapter::downloadsAutomatically() const {
    return engine_->downloadsAutomatically();
}

void UpdateControllerAdapter::setDownloadsAutomatically(bool downloads) {
    engine_->setDownloadsAutomatically(downloads);
}

double UpdateControllerAdapter::intervalBetweenChecks() const {
    return engine_->intervalBetweenChecks();
}

void UpdateControllerAdapter::setIntervalBetweenChecks(double seconds) {
    engine_->setIntervalBetweenChecks(seconds);
}

void UpdateControllerAdapter::startUpdater() {
    engine_->start();
}

void UpdateControllerAdapter::checkForUpdates() {
    engine_->check(engine::CheckOrigin::user);
}

void UpdateControllerAdapter::checkForUpdatesInBackground() {
    engine_->check(engine::CheckOrigin::background);
}

void UpdateControllerAdapter::checkStarted(engine::CheckOrigin) {
    bridge_->send({E::CheckStarted{}});
}

void UpdateControllerAdapter::noUpdate(engine::CheckOrigin origin) {
    // The event goes before the end of the check, so the service's state already shows the result
    // when its last check time moves.
    bridge_->send({E::CheckFinishedNoUpdate{}});
    bridge_->finishCheck({originOf(origin), true});
    if (origin == engine::CheckOrigin::user && presenter_)
        presenter_->showUpToDate();
}

void UpdateControllerAdapter::updateFound(const engine::AppcastItem& item,
                                          engine::CheckOrigin origin) {
    bridge_->send({E::UpdateFound{item.displayVersion, item.phasedRolloutInterval.has_value()}});
    // The check succeeded once an update was found, whatever its download does later. The
    // presenter stays silent until the update is ready.
    bridge_->finishCheck({originOf(origin), true});
}

void UpdateControllerAdapter::downloadStarted(const engine::AppcastItem&,
                                              std::int64_t expectedBytes) {
    bridge_->send({E::DownloadStarted{expectedBytes}});
}

void UpdateControllerAdapter::downloadProgressed(double fraction) {
    bridge_->send({E::DownloadProgress{fraction}});
}

void UpdateControllerAdapter::readyToInstall(const engine::AppcastItem& item,
                                             engine::CheckOrigin origin) {
    bridge_->send({E::ReadyToInstall{item.displayVersion}});
    // Only a check the user asked for leads to a question; for other origins the event is all that
    // is sent from here.
    if (origin != engine::CheckOrigin::user)
        return;
    // With nobody to ask, the user's request itself is taken as consent to install on quit.
    if (!presenter_) {
        engine_->installOnQuit();
        return;
    }
    // The answer may come much later, so the version is copied instead of keeping a reference to
    // the item. The weak pointer fails to lock once the adapter is destroyed, and the inner
    // pointer is null while it is being destroyed.
    presenter_->showUpdate(item.displayVersion,
                           [self = std::weak_ptr<UpdateControllerAdapter*>(self_),
                            version = item.displayVersion](UpdateCheckPresenting::Choice choice) {
                               if (auto adapter = self.lock(); adapter && *adapter)
                                   (*adapter)->answer(choice, version);
                           });
}

void UpdateControllerAdapter::answer(UpdateCheckPresenting::Choice choice,
                                     const std::string& displayVersion) {
    using Choice = UpdateCheckPresenting::Choice;
    switch (choice) {
    // No event is sent here, unlike the other two answers: WillInstallOnQuit goes out when the
    // engine reports it through willInstallOnQuit.
    case Choice::installOnQuit:
        engine_->installOnQuit();
        break;
    case Choice::skipThisVersion:
        engine_->skipVersion();
        bridge_->send({E::UserSkipped{displayVersion}});
        break;
    case Choice::remindLater:
        engine_->remindLater();
        bridge_->send({E::UserDeferred{}});
        break;
    }
}

void UpdateControllerAdapter::willInstallOnQuit(const engine::AppcastItem& item) {
    bridge_->send({E::WillInstallOnQuit{item.displayVersion}});
}

void UpdateControllerAdapter::failed(const engine::EngineFailure& failure,
                                     engine::CheckOrigin origin, bool endedCheck) {
    bridge_->fail(updateEngineErrorDomain, failure.code, failure.description);
    // A download that fails after updateFound comes with endedCheck false, since that check was
    // already finished as a success; finishing it again would count one check twice.
    if (endedCheck)
        bridge_->finishCheck({originOf(origin), false});
    // Shown whether or not the check had already ended, so a user who asked also hears of a later
    // failure. The message is made from the same domain, code and description as the event above.
    if (origin == engine::CheckOrigin::user && presenter_)
        presenter_->showError(userMessage(UpdateDelegateBridge::translate(
            updateEngineErrorDomain, failure.code, failure.description)));
}

} // namespace palem
