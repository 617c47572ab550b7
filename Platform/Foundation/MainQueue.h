#pragma once

#include "Foundation/Clock.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace ferrow::platform {

class DispatchWorkItem;
class RunLoopSource;

// The main thread's queue. Any thread may post; the owner of the main thread drains it (the
// application from its event loop, tests by hand). Work runs in order of due time, then of posting.
// Run-loop sources, added and removed on the main thread, are performed by runPending when
// signalled.
class MainQueue {
public:
    using Work = std::function<void()>;

    explicit MainQueue(const Clock& clock) : clock_(clock) {}

    // The clock that paces the delayed jobs.
    const Clock& clock() const { return clock_; }
    MainQueue(const MainQueue&) = delete;
    MainQueue& operator=(const MainQueue&) = delete;
    // Sources still added stay alive if others hold them; they no longer wake this queue.
    ~MainQueue();

    void post(Work work) { postAfter(Duration::zero(), std::move(work)); }
    void postAfter(Duration delay, Work work);
    // A cancelled item is dropped when it falls due; nextDue() and isEmpty() ignore it already.
    void post(std::shared_ptr<DispatchWorkItem> item);
    void postAfter(Duration delay, std::shared_ptr<DispatchWorkItem> item);

    // Runs the work that was posted before the call and is due at its start; work posted while
    // it runs waits for the next call, so that work posting itself cannot hold the loop. Added
    // sources that are signalled are performed first and after each job, so that what a job
    // signals is answered before the next job runs; a source signalled again while it performs
    // waits for the next call. Answers how many jobs and performs ran.
    std::size_t runPending();
    std::optional<Instant> nextDue() const;
    // The owner calls it on the main thread before it waits for a wake-up: added sources with a
    // check look for work that came without a signal, and signal themselves if there is some.
    void beforeWaiting();
    bool isEmpty() const;

    // The queue holds an added source until it is removed. Adding one twice does nothing; a
    // source belongs to one queue at a time.
    void addSource(std::shared_ptr<RunLoopSource> source);
    void removeSource(const std::shared_ptr<RunLoopSource>& source);
    bool containsSource(const std::shared_ptr<RunLoopSource>& source) const;
    std::size_t sourceCount() const;

    // Called on the posting or signalling thread, with no lock of the queue held, whenever work
    // is posted or an added source is signalled: the owner then runs the queue and looks at
    // nextDue() again. It must not wait for the main thread. Replacing it (or destroying the
    // queue) waits for the calls under way, so call neither from inside it.
    void setWakeUp(Work wakeUp);

private:
    friend class RunLoopSource;

    struct Entry {
        Work work;
        std::shared_ptr<DispatchWorkItem> item;
        bool isCancelled() const;
        void run();
    };

    void enqueue(Duration delay, Entry entry);
    // The first entry that is not cancelled; under mutex_.
    std::map<std::pair<Instant, std::uint64_t>, Entry>::const_iterator firstLive() const;
    using Sources = std::vector<std::shared_ptr<RunLoopSource>>;
    // Skips the sources deferred to the next call, and adds to them.
    std::size_t performSignalledSources(Sources& deferred);
    bool isAdded(RunLoopSource& source) const;

    struct WakeUp {
        Work call;
        int underWay = 0; // under wakeMutex_
    };
    // From beginWake to the end of callWakeUp, the function cannot be replaced nor the queue go.
    std::shared_ptr<WakeUp> beginWake();
    void callWakeUp(std::shared_ptr<WakeUp> wakeUp);
    void waitForCalls(std::unique_lock<std::mutex>& lock, const std::shared_ptr<WakeUp>& wakeUp);
    void wake() { callWakeUp(beginWake()); }

    const Clock& clock_;
    mutable std::mutex mutex_;
    std::uint64_t sequence_ = 0;
    std::map<std::pair<Instant, std::uint64_t>, Entry> work_;
    std::vector<std::shared_ptr<RunLoopSource>> sources_;
    // Set when an added source is signalled; spares a look at every source after every job.
    std::atomic<bool> sourcesSignalled_{false};

    // Taken after a source's mutex, never with mutex_.
    std::mutex wakeMutex_;
    std::condition_variable wakeCallEnded_;
    std::shared_ptr<WakeUp> wakeUp_;
};

} // namespace ferrow::platform
