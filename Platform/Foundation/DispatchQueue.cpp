#include "Foundation/DispatchQueue.h"

#include "Foundation/DispatchWorkItem.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <exception>
#include <future>
#include <pthread.h>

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

class ConcurrentDispatchQueue final : public DispatchQueue {
public:
    ConcurrentDispatchQueue(std::string label, unsigned threads) : DispatchQueue(std::move(label)) {
        // Detached: the queue lives for the process, and no one joins at exit.
        for (unsigned i = 0; i < threads; ++i)
            std::thread([this] { run(); }).detach();
    }

    void async(Work work) override {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(work));
        }
        changed_.notify_one();
    }

private:
    [[noreturn]] void run() {
        nameThread(label());
        for (;;) {
            Work next;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return !jobs_.empty(); });
                next = std::move(jobs_.front());
                jobs_.pop_front();
            }
            next();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Work> jobs_;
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

SerialDispatchQueue::SerialDispatchQueue(std::string label, QualityOfService /*quality*/)
    : DispatchQueue(std::move(label)), thread_([this] { run(); }) {}

SerialDispatchQueue::~SerialDispatchQueue() {
    assert(!isCurrent() && "a serial queue cannot join its own thread");
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_one();
    thread_.join();
}

void SerialDispatchQueue::async(Work work) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(work));
    }
    changed_.notify_one();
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
    for (;;) {
        Work next;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty())
                return;
            next = std::move(jobs_.front());
            jobs_.pop_front();
        }
        next();
    }
}

} // namespace ferrow::platform
