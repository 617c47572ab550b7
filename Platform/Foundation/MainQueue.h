#pragma once

#include "Foundation/Clock.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace ferrow::platform {

// The main thread's queue. Any thread may post; the owner of the main thread drains it (the
// application from its event loop, tests by hand). Work runs in order of due time, then of posting.
class MainQueue {
public:
    using Work = std::function<void()>;

    explicit MainQueue(const Clock& clock) : clock_(clock) {}

    void post(Work work) { postAfter(Duration::zero(), std::move(work)); }
    void postAfter(Duration delay, Work work);

    // Runs the work that was posted before the call and is due at its start; work posted while
    // it runs waits for the next call, so that work posting itself cannot hold the loop.
    // Answers how many ran.
    std::size_t runPending();
    std::optional<Instant> nextDue() const;
    bool isEmpty() const;

private:
    const Clock& clock_;
    mutable std::mutex mutex_;
    std::uint64_t sequence_ = 0;
    std::map<std::pair<Instant, std::uint64_t>, Work> work_;
};

} // namespace ferrow::platform
