/*
 * Keeps registrations and a queue of deliveries under one mutex. deliver() adds to the queue and
 * signals the run-loop source, whose perform() empties it and calls the callback with the refcon
 * found at that moment.
 */
#include "SimulatedDesktop/SimulatedObserver.h"

#include "Foundation/RunLoopSource.h"

namespace ferrow::platform::simulated {

std::shared_ptr<SimulatedObserver> SimulatedObserver::make(ax::ProcessID pid,
                                                           ax::AXObserverCallback callback) {
    // Created before its source, which needs a weak pointer to it; the handle is filled in last.
    std::shared_ptr<SimulatedObserver> observer(new SimulatedObserver(callback));
    // The source reaches the observer weakly: the observer holds the source through its handle.
    auto source =
        std::make_shared<RunLoopSource>([weak = std::weak_ptr<SimulatedObserver>(observer)] {
            if (auto strong = weak.lock())
                strong->perform();
        });
    observer->handle_ = ax::AXObserver(pid, std::move(source));
    return observer;
}

ax::AXError SimulatedObserver::add(std::uint64_t element, const std::string& notification,
                                   std::uint64_t refcon) {
    std::lock_guard lock(mutex_);
    // try_emplace() leaves an existing entry alone, so a second registration fails and the first
    // refcon stays.
    if (!refcons_.try_emplace({element, notification}, refcon).second)
        return ax::AXError::notificationAlreadyRegistered;
    return ax::AXError::success;
}

ax::AXError SimulatedObserver::remove(std::uint64_t element, const std::string& notification) {
    std::lock_guard lock(mutex_);
    if (refcons_.erase({element, notification}) == 0)
        return ax::AXError::notificationNotRegistered;
    return ax::AXError::success;
}

bool SimulatedObserver::isRegistered(std::uint64_t element, const std::string& notification) const {
    std::lock_guard lock(mutex_);
    return refcons_.contains({element, notification});
}

void SimulatedObserver::deliver(Delivery delivery) {
    {
        std::lock_guard lock(mutex_);
        waiting_.push_back(std::move(delivery));
    }
    // Signalled after the delivery is queued, so that perform() finds it.
    handle_.runLoopSource()->signal();
}

void SimulatedObserver::perform() {
    // The callback may register or remove notifications, so no lock is held while it runs.
    for (;;) {
        Delivery next;
        std::optional<std::uint64_t> refcon;
        {
            std::lock_guard lock(mutex_);
            if (waiting_.empty())
                return;
            next = std::move(waiting_.front());
            waiting_.pop_front();
            // Looked up by the registered element, while the callback gets the element concerned.
            // A delivery whose registration is gone has already left the queue and is dropped.
            auto found = refcons_.find({next.registeredOn, next.notification});
            if (found != refcons_.end())
                refcon = found->second;
        }
        // Tests for a registration, not for a value: a refcon of 0 is still delivered.
        if (refcon)
            callback_(handle_, next.element, next.notification, *refcon);
    }
}

} // namespace ferrow::platform::simulated
