#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace ferrow::platform {

class MainQueue;

// Work that a platform service hands to the main run loop: the service signals the source from
// any thread, and while the source is added to a MainQueue the queue performs it on the main
// thread, once per signal burst. A source that is not added is never performed (its signal
// waits until it is added).
class RunLoopSource {
public:
    // `check`, if given, runs on the main thread whenever the queue's owner is about to wait
    // (MainQueue::beforeWaiting), for work that arrives without anyone to signal it.
    explicit RunLoopSource(std::function<void()> perform, std::function<void()> check = {})
        : perform_(std::move(perform)), check_(std::move(check)) {}
    RunLoopSource(const RunLoopSource&) = delete;
    RunLoopSource& operator=(const RunLoopSource&) = delete;

    // Thread-safe; wakes the queue the source is added to.
    void signal();
    bool isSignalled() const { return signalled_.load(); }

private:
    friend class MainQueue;
    // Clears the signal, then performs; answers whether it performed.
    bool performIfSignalled();

    std::function<void()> perform_;
    std::function<void()> check_;
    std::atomic<bool> signalled_{false};
    // The queue the source is added to, if any. A signal holds the mutex while it announces
    // itself to the queue, so a queue that unlinks its sources cannot be woken after it is gone.
    std::mutex mutex_;
    MainQueue* queue_ = nullptr;
};

} // namespace ferrow::platform
