#include "Foundation/RunLoopSource.h"

#include "Foundation/MainQueue.h"

namespace ferrow::platform {

void RunLoopSource::signal() {
    // A burst wakes the queue once: the perform clears the signal before it runs.
    if (signalled_.exchange(true))
        return;
    MainQueue* queue = nullptr;
    std::shared_ptr<MainQueue::WakeUp> wakeUp;
    {
        // The queue unlinks its sources under this mutex before it goes, so it is alive here,
        // and from beginWake its destructor waits until the call has ended.
        std::lock_guard lock(mutex_);
        if (queue_ == nullptr)
            return;
        queue = queue_;
        queue->sourcesSignalled_.store(true);
        wakeUp = queue->beginWake();
    }
    queue->callWakeUp(std::move(wakeUp));
}

bool RunLoopSource::performIfSignalled() {
    if (!signalled_.exchange(false))
        return false;
    if (perform_)
        perform_();
    return true;
}

} // namespace ferrow::platform
