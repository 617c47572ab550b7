#include "Foundation/MainQueue.h"

namespace ferrow::platform {

void MainQueue::postAfter(Duration delay, Work work) {
    if (delay < Duration::zero())
        delay = Duration::zero();
    auto due = clock_.now() + delay;
    std::lock_guard lock(mutex_);
    work_.emplace(std::pair{due, sequence_++}, std::move(work));
}

std::size_t MainQueue::runPending() {
    std::size_t ran = 0;
    for (;;) {
        Work next;
        {
            std::lock_guard lock(mutex_);
            if (work_.empty() || work_.begin()->first.first > clock_.now())
                return ran;
            next = std::move(work_.begin()->second);
            work_.erase(work_.begin());
        }
        next();
        ++ran;
    }
}

std::optional<Instant> MainQueue::nextDue() const {
    std::lock_guard lock(mutex_);
    if (work_.empty())
        return std::nullopt;
    return work_.begin()->first.first;
}

bool MainQueue::isEmpty() const {
    std::lock_guard lock(mutex_);
    return work_.empty();
}

} // namespace ferrow::platform
