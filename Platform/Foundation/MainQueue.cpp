#include "Foundation/MainQueue.h"

#include <algorithm>
#include <limits>

namespace ferrow::platform {

void MainQueue::postAfter(Duration delay, Work work) {
    if (delay < Duration::zero())
        delay = Duration::zero();
    auto due = clock_.now() + delay;
    std::lock_guard lock(mutex_);
    work_.emplace(std::pair{due, sequence_++}, std::move(work));
}

std::size_t MainQueue::runPending() {
    auto now = clock_.now();
    std::uint64_t postedBefore;
    {
        std::lock_guard lock(mutex_);
        postedBefore = sequence_;
    }
    std::size_t ran = 0;
    for (;;) {
        Work next;
        {
            std::lock_guard lock(mutex_);
            auto due = work_.upper_bound({now, std::numeric_limits<std::uint64_t>::max()});
            auto found = std::find_if(work_.begin(), due, [&](const auto& entry) {
                return entry.first.second < postedBefore;
            });
            if (found == due)
                return ran;
            next = std::move(found->second);
            work_.erase(found);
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
