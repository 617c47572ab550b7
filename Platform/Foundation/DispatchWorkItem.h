#pragma once

#include <atomic>
#include <functional>
#include <utility>

namespace ferrow::platform {

// A job that can be cancelled until it starts; shared between whoever schedules it and whoever
// may cancel it. Cancelling does not stop a perform already under way.
class DispatchWorkItem {
public:
    using Work = std::function<void()>;

    explicit DispatchWorkItem(Work work) : work_(std::move(work)) {}
    DispatchWorkItem(const DispatchWorkItem&) = delete;
    DispatchWorkItem& operator=(const DispatchWorkItem&) = delete;

    // Thread-safe.
    void cancel() { cancelled_.store(true); }
    bool isCancelled() const { return cancelled_.load(); }

    void perform() {
        if (!isCancelled() && work_)
            work_();
    }

private:
    // Kept until the item goes: a perform on another thread may be calling it.
    const Work work_;
    std::atomic<bool> cancelled_{false};
};

} // namespace ferrow::platform
