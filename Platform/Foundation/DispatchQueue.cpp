#include "Foundation/DispatchQueue.h"

#include "Foundation/DispatchWorkItem.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <exception>
#include <future>
#include <pthread.h>
#include <utility>

namespace ferrow::platform {

namespace {

const char* qualityName(QualityOfService quality) {
    switch (quality) {
    case QualityOfService::userInteractive:
        return "userInteractive";
    case QualityOfService::userInitiated:
        return "userInitiated";
    case QualityOfService::utility:
        return "utility";
    case QualityOfService::background:
        return "background";
    }
    return "unknown";
}

// Linux keeps 15 characters of a thread's name; enough to tell the queues apart in a debugger.
void nameThread(const std::string& label) {
    pthread_setname_np(pthread_self(), label.substr(0, 15).c_str());
}

// Takes and runs jobs until none has come for `lifetime`, or none is queued while `ending`
// holds. The lock is held on entry and on return, never while a job runs; `waiting` counts the
// threads waiting for a job.
template <typename Ending>
void serve(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
           std::deque<DispatchQueue::Work>& jobs, std::chrono::milliseconds lifetime,
           unsigned& waiting, Ending ending) {
    for (;;) {
        while (jobs.empty()) {
            if (ending())
                return;
            ++waiting;
            const auto waited = changed.wait_for(lock, lifetime);
            --waiting;
            if (waited == std::cv_status::timeout && jobs.empty())
                return;
        }
        auto next = std::move(jobs.front());
        jobs.pop_front();
        lock.unlock();
        // Released before the lock is taken again: its captures may do anything.
        std::exchange(next, nullptr)();
        lock.lock();
    }
}

class ConcurrentDispatchQueue final : public DispatchQueue {
public:
    ConcurrentDispatchQueue(std::string label, unsigned threads)
        : DispatchQueue(std::move(label)), maxThreads_(threads) {}

    void async(Work work) override {
        bool start = false;
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(work));
            // A thread counts as idle until it wakes, so an idle thread already woken for an
            // earlier job must not be counted on for this one: start a thread whenever more
            // jobs wait than threads do.
            start = jobs_.size() > idle_ && threads_ < maxThreads_;
            if (start)
                ++threads_;
        }
        // Detached: the queue lives for the process, and no one joins at exit.
        if (start)
            std::thread([this] { run(); }).detach();
        changed_.notify_one();
    }

private:
    void run() {
        nameThread(label());
        std::unique_lock lock(mutex_);
        serve(lock, changed_, jobs_, idleThreadLifetime, idle_, [] { return false; });
        --threads_;
    }

    const unsigned maxThreads_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Work> jobs_;
    unsigned threads_ = 0; // running, under mutex_
    unsigned idle_ = 0;    // of them waiting for a job, under mutex_
};

} // namespace

void DispatchQueue::async(std::shared_ptr<DispatchWorkItem> item) {
    if (item)
        async([item = std::move(item)] { item->perform(); });
}

DispatchQueue& DispatchQueue::global(QualityOfService quality) {
    static std::mutex mutex;
    static std::array<DispatchQueue*, 4> queues{};
    std::lock_guard lock(mutex);
    auto& queue = queues[static_cast<std::size_t>(quality)];
    if (queue == nullptr) {
        auto threads = std::clamp(std::thread::hardware_concurrency(), 2u, 4u);
        // Never destroyed: its threads may still be running jobs while the process exits.
        queue = new ConcurrentDispatchQueue(std::string("global.") + qualityName(quality), threads);
    }
    return *queue;
}

SerialDispatchQueue::SerialDispatchQueue(std::string label, QualityOfService /*quality*/,
                                         std::chrono::milliseconds idleLifetime)
    : DispatchQueue(std::move(label)), idleLifetime_(idleLifetime) {}

SerialDispatchQueue::~SerialDispatchQueue() {
    assert(!isCurrent() && "a serial queue cannot join its own thread");
    std::thread last;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        last = std::move(thread_);
    }
    changed_.notify_one();
    if (last.joinable())
        last.join();
}

void SerialDispatchQueue::async(Work work) {
    std::unique_lock lock(mutex_);
    jobs_.push_back(std::move(work));
    if (running_) {
        lock.unlock();
        changed_.notify_one();
        return;
    }
    // The thread that ended has released the lock for the last time; joining it is quick.
    if (thread_.joinable())
        thread_.join();
    running_ = true;
    thread_ = std::thread([this] { run(); });
}

void SerialDispatchQueue::sync(Work work) {
    assert(!isCurrent() && "sync from a job of the same serial queue waits for itself");
    std::promise<void> done;
    auto finished = done.get_future();
    async([&] {
        try {
            work();
            done.set_value();
        } catch (...) {
            done.set_exception(std::current_exception());
        }
    });
    finished.get();
}

void SerialDispatchQueue::run() {
    nameThread(label());
    serving_ = std::this_thread::get_id();
    std::unique_lock lock(mutex_);
    unsigned waiting = 0;
    serve(lock, changed_, jobs_, idleLifetime_, waiting, [this] { return stopping_; });
    serving_ = std::thread::id();
    running_ = false;
}

} // namespace ferrow::platform
