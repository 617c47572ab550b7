#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ferrow::platform {

class DispatchWorkItem;

enum class QualityOfService { userInteractive, userInitiated, utility, background };

// Runs jobs off the main thread. A job must not throw: nobody waits to receive it.
class DispatchQueue {
public:
    using Work = std::function<void()>;

    virtual ~DispatchQueue() = default;
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

    // Thread-safe.
    virtual void async(Work work) = 0;
    void async(std::shared_ptr<DispatchWorkItem> item);
    const std::string& label() const { return label_; }

    // Concurrent: up to a few threads per quality, started as jobs come.
    static DispatchQueue& global(QualityOfService quality);

    // How long a thread with nothing to do waits for a job before it ends, so that an idle
    // process keeps no thread of a queue and nothing wakes it.
    static constexpr std::chrono::milliseconds idleThreadLifetime{2000};

protected:
    explicit DispatchQueue(std::string label) : label_(std::move(label)) {}

private:
    const std::string label_;
};

// Runs its jobs one at a time, in the order they were queued, on a thread of its own while it
// has work (started again for the next job once it has ended).
class SerialDispatchQueue final : public DispatchQueue {
public:
    explicit SerialDispatchQueue(std::string label,
                                 QualityOfService quality = QualityOfService::utility,
                                 std::chrono::milliseconds idleLifetime = idleThreadLifetime);
    // Runs what is queued, including what those jobs queue, then joins; not from a job of its own.
    ~SerialDispatchQueue() override;

    using DispatchQueue::async;
    void async(Work work) override;
    // Runs the work on the queue after what is queued and waits for it; an exception it throws
    // reaches the caller. Never from a job of this queue: it would wait for itself.
    void sync(Work work);
    bool isCurrent() const { return std::this_thread::get_id() == serving_.load(); }

private:
    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Work> jobs_;
    const std::chrono::milliseconds idleLifetime_;
    bool stopping_ = false;
    bool running_ = false; // a thread serves the jobs
    // The last thread started; one that has ended is joined before the next starts.
    std::thread thread_;
    std::atomic<std::thread::id> serving_;
};

} // namespace ferrow::platform
