/*
 * Keeps observers by token and turns a posting into a job that holds the tokens chosen at the
 * time, and looks each one up again when its turn comes.
 */
#include "SimulatedDesktop/SimulatedNotificationCenter.h"

#include <vector>

namespace ferrow::platform::simulated {

workspace::ObserverToken SimulatedNotificationCenter::addObserver(
    const std::string& name, std::function<void(const workspace::Notification&)> handler) {
    std::lock_guard lock(state_->mutex);
    auto token = state_->nextToken++;
    // The handler is shared so that a job can call it unlocked, and it survives even if it removes
    // its own observer.
    state_->observers.emplace(
        token, Observer{name, std::make_shared<decltype(handler)>(std::move(handler))});
    return token;
}

void SimulatedNotificationCenter::removeObserver(workspace::ObserverToken token) {
    std::lock_guard lock(state_->mutex);
    state_->observers.erase(token);
}

std::function<void()> SimulatedNotificationCenter::posting(workspace::Notification notification) {
    std::vector<workspace::ObserverToken> tokens;
    {
        std::lock_guard lock(state_->mutex);
        // The map is ordered by token, so handlers are called in the order they were added.
        for (const auto& [token, observer] : state_->observers)
            if (observer.name == notification.name)
                tokens.push_back(token);
    }
    return [state = state_, tokens = std::move(tokens), notification = std::move(notification)] {
        for (auto token : tokens) {
            std::shared_ptr<std::function<void(const workspace::Notification&)>> handler;
            {
                // Locked for the lookup only, which lets a handler add or remove observers.
                std::lock_guard lock(state->mutex);
                auto found = state->observers.find(token);
                if (found == state->observers.end())
                    continue;
                handler = found->second.handler;
            }
            (*handler)(notification);
        }
    };
}

} // namespace ferrow::platform::simulated
