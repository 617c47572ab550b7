/*
 * Items pass from the sending threads through a deque guarded by a mutex to a pump job on the main
 * queue. The scheduled flag stays true from the first send until a pump finds the deque empty, so
 * one pump at most is pending or running and the order holds.
 */
#include "SimulatedDesktop/DeliveryPipeline.h"

namespace ferrow::platform::simulated {

std::shared_ptr<DeliveryPipeline> DeliveryPipeline::make(MainQueue& queue) {
    return std::shared_ptr<DeliveryPipeline>(new DeliveryPipeline(queue));
}

void DeliveryPipeline::send(std::vector<Item> items) {
    if (items.empty())
        return;
    {
        std::lock_guard lock(mutex_);
        for (auto& item : items)
            items_.push_back(std::move(item));
        if (scheduled_)
            return;
        scheduled_ = true;
    }
    schedule();
}

void DeliveryPipeline::schedule() {
    // The job shares ownership, so the pipeline lives until it has run.
    queue_.post([self = shared_from_this()] { self->pump(); });
}

void DeliveryPipeline::pump() {
    bool signalled = false;
    for (;;) {
        Item item;
        {
            std::lock_guard lock(mutex_);
            if (items_.empty()) {
                // Cleared under the lock that saw the deque empty, so the next send posts a new
                // pump.
                scheduled_ = false;
                return;
            }
            if (signalled && items_.front().workspace)
                break;
            item = std::move(items_.front());
            items_.pop_front();
        }
        // No lock is held: a handler may take a step that sends more.
        if (item.workspace) {
            item.workspace();
        } else {
            item.observer->deliver(std::move(item.delivery));
            signalled = true;
        }
    }
    schedule();
}

} // namespace ferrow::platform::simulated
