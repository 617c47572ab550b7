#pragma once

#include "Accessibility/Accessibility.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace ferrow::platform::simulated {

// One accessibility observer of the simulated desktop: its registrations and the notifications
// waiting for its run-loop source. The source performs on the main thread and calls the callback
// for each waiting notification that is still registered when its turn comes.
class SimulatedObserver : public std::enable_shared_from_this<SimulatedObserver> {
public:
    struct Delivery {
        std::uint64_t registeredOn = 0; // the identifier of the element the registration names
        ax::AXUIElement element;        // the element the notification is about
        std::string notification;
    };

    static std::shared_ptr<SimulatedObserver> make(ax::ProcessID pid,
                                                   ax::AXObserverCallback callback);

    const ax::AXObserver& handle() const { return handle_; }

    ax::AXError add(std::uint64_t element, const std::string& notification, std::uint64_t refcon);
    ax::AXError remove(std::uint64_t element, const std::string& notification);
    bool isRegistered(std::uint64_t element, const std::string& notification) const;

    // Queues the notification and signals the source; call it on the main queue, so that it
    // keeps its place among the workspace's notifications.
    void deliver(Delivery delivery);

private:
    SimulatedObserver(ax::AXObserverCallback callback) : callback_(callback) {}
    void perform();

    ax::AXObserverCallback callback_;
    ax::AXObserver handle_;
    mutable std::mutex mutex_;
    std::map<std::pair<std::uint64_t, std::string>, std::uint64_t> refcons_;
    std::deque<Delivery> waiting_;
};

} // namespace ferrow::platform::simulated
