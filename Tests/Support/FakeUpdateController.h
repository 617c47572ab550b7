#pragma once

#include "Foundation/UserDefaults.h"
#include "Helpers/Updater/FrameworkUpdaterService.h"
#include "Helpers/Updater/UpdateControlling.h"
#include "Helpers/Updater/UpdateDelegateBridge.h"

#include <memory>
#include <string>
#include <vector>

namespace ferrow::testing {

// Writes every stored value into a journal, as "defaults <key>=<value>" for Booleans.
class JournalUserDefaults final : public platform::InMemoryUserDefaults {
public:
    explicit JournalUserDefaults(std::vector<std::string>& journal) : journal_(journal) {}
    void setObject(const std::string& key, platform::DefaultsValue value) override {
        const auto* flag = std::get_if<bool>(&value);
        journal_.push_back("defaults " + key + "=" + (flag ? (*flag ? "true" : "false") : "?"));
        InMemoryUserDefaults::setObject(key, std::move(value));
    }

private:
    std::vector<std::string>& journal_;
};

// An update engine that journals what it is asked and reports, through the bridge it was made
// with, only what the test tells it to.
class FakeUpdateController final : public palem::UpdateControlling {
public:
    FakeUpdateController(std::shared_ptr<palem::UpdateDelegateBridge> bridge,
                         std::vector<std::string>& journal)
        : bridge(std::move(bridge)), journal_(journal) {}

    bool checksAutomatically() const override { return checks_; }
    void setChecksAutomatically(bool checks) override {
        checks_ = checks;
        journal_.push_back(std::string("checksAutomatically=") + (checks ? "true" : "false"));
    }
    bool downloadsAutomatically() const override { return downloads_; }
    void setDownloadsAutomatically(bool downloads) override {
        downloads_ = downloads;
        journal_.push_back(std::string("downloadsAutomatically=") + (downloads ? "true" : "false"));
    }
    double intervalBetweenChecks() const override { return interval_; }
    void setIntervalBetweenChecks(double seconds) override {
        interval_ = seconds;
        journal_.push_back("intervalBetweenChecks=" + std::to_string(static_cast<int>(seconds)));
    }
    void startUpdater() override {
        journal_.push_back("startUpdater");
        if (onStart)
            onStart(*bridge);
    }
    void checkForUpdates() override { journal_.push_back("checkForUpdates"); }
    void checkForUpdatesInBackground() override {
        journal_.push_back("checkForUpdatesInBackground");
    }

    // A check the engine runs: its start, the event that settles it, and its end.
    void begin() const { bridge->send({palem::UpdaterEvent::CheckStarted{}}); }
    void noUpdate(palem::UpdateCheckOrigin origin) const {
        bridge->send({palem::UpdaterEvent::CheckStarted{}});
        bridge->send({palem::UpdaterEvent::CheckFinishedNoUpdate{}});
        bridge->finishCheck({origin, true});
    }
    void found(palem::UpdateCheckOrigin origin, std::string version, bool isPhased = false) const {
        bridge->send({palem::UpdaterEvent::CheckStarted{}});
        bridge->send({palem::UpdaterEvent::UpdateFound{std::move(version), isPhased}});
        bridge->finishCheck({origin, true});
    }
    void networkFailure(palem::UpdateCheckOrigin origin, std::string description) const {
        bridge->send({palem::UpdaterEvent::CheckStarted{}});
        bridge->fail(palem::updateEngineErrorDomain, palem::UpdateEngineErrorCode::network,
                     std::move(description));
        bridge->finishCheck({origin, false});
    }

    std::shared_ptr<palem::UpdateDelegateBridge> bridge;
    // Run inside startUpdater, as an engine that fails to start would.
    std::function<void(const palem::UpdateDelegateBridge&)> onStart;

private:
    std::vector<std::string>& journal_;
    bool checks_ = false;
    bool downloads_ = false;
    double interval_ = 0;
};

// A factory that makes a FakeUpdateController journalling into `journal` and hands it to `made`.
inline palem::UpdateControllerFactory fakeControllerFactory(std::vector<std::string>& journal,
                                                            FakeUpdateController*& made) {
    return [&journal, &made](std::shared_ptr<palem::UpdateDelegateBridge> bridge) {
        auto controller = std::make_unique<FakeUpdateController>(std::move(bridge), journal);
        made = controller.get();
        return controller;
    };
}

} // namespace ferrow::testing
