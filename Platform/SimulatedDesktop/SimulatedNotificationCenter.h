#pragma once

#include "Workspace/Workspace.h"

#include <map>
#include <memory>
#include <mutex>

namespace ferrow::platform::simulated {

// The workspace's notification centre: a posted notification goes to the handlers observing its
// name when it was posted, skipping those removed before their turn.
class SimulatedNotificationCenter final : public workspace::NotificationCenter {
public:
    workspace::ObserverToken
    addObserver(const std::string& name,
                std::function<void(const workspace::Notification&)> handler) override;
    void removeObserver(workspace::ObserverToken token) override;

    // Posts the notification: the answer, run later on the main queue, calls the handlers.
    // Thread-safe.
    std::function<void()> posting(workspace::Notification notification);

private:
    struct Observer {
        std::string name;
        std::shared_ptr<std::function<void(const workspace::Notification&)>> handler;
    };
    // Shared with the jobs on the main queue, which may outlive the centre.
    struct State {
        std::mutex mutex;
        workspace::ObserverToken nextToken = 1;
        std::map<workspace::ObserverToken, Observer> observers;
    };

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace ferrow::platform::simulated
