#pragma once

#include "Foundation/MainQueue.h"
#include "SimulatedDesktop/SimulatedObserver.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace ferrow::platform::simulated {

// Hands a desktop's notifications to the main thread in the order they were sent. A workspace
// notification is delivered by a main-queue job; an accessibility one is queued on its observer,
// whose run-loop source the main queue performs after the jobs of the same pass. So that the
// workspace notification sent after it does not overtake it, the pipeline stops behind each
// observer it signalled and goes on in the next pass.
class DeliveryPipeline : public std::enable_shared_from_this<DeliveryPipeline> {
public:
    struct Item {
        std::function<void()> workspace; // empty for an accessibility notification
        std::shared_ptr<SimulatedObserver> observer;
        SimulatedObserver::Delivery delivery;
    };

    static std::shared_ptr<DeliveryPipeline> make(MainQueue& queue);

    // Thread-safe.
    void send(std::vector<Item> items);

private:
    explicit DeliveryPipeline(MainQueue& queue) : queue_(queue) {}
    void schedule();
    void pump();

    MainQueue& queue_;
    std::mutex mutex_;
    std::deque<Item> items_;
    bool scheduled_ = false;
};

} // namespace ferrow::platform::simulated
