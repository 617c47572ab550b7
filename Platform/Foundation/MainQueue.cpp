/*
 * Keeps timed jobs in a map ordered by due time and posting number, and runs the due ones,
 * together with signalled sources, on the thread that calls runPending. Posting a job, or adding a
 * source already signalled, wakes the queue. mutex_ guards the jobs and the source list,
 * wakeMutex_ the wake-up callback and its count of calls under way; where a source's own mutex is
 * needed along with mutex_, it is taken second. Jobs, source callbacks and the wake-up callback
 * are called with neither queue mutex held.
 */
#include "Foundation/MainQueue.h"

#include "Foundation/DispatchWorkItem.h"
#include "Foundation/RunLoopSource.h"

#include <algorithm>
#include <cassert>
#include <limits>

namespace ferrow::platform {

bool MainQueue::Entry::isCancelled() const {
    return item && item->isCancelled();
}

void MainQueue::Entry::run() {
    if (item)
        item->perform();
    else
        work();
}

MainQueue::~MainQueue() {
    std::vector<std::shared_ptr<RunLoopSource>> sources;
    {
        std::lock_guard lock(mutex_);
        sources = std::move(sources_);
        for (auto& source : sources) {
            std::lock_guard sourceLock(source->mutex_);
            source->queue_ = nullptr;
        }
    }
    // No source reaches the queue any more; a wake-up already under way may still use it.
    std::unique_lock lock(wakeMutex_);
    waitForCalls(lock, wakeUp_);
}

void MainQueue::postAfter(Duration delay, Work work) {
    enqueue(delay, Entry{std::move(work), nullptr});
}

void MainQueue::post(std::shared_ptr<DispatchWorkItem> item) {
    postAfter(Duration::zero(), std::move(item));
}

void MainQueue::postAfter(Duration delay, std::shared_ptr<DispatchWorkItem> item) {
    if (item)
        enqueue(delay, Entry{nullptr, std::move(item)});
}

void MainQueue::enqueue(Duration delay, Entry entry) {
    if (delay < Duration::zero())
        delay = Duration::zero();
    auto due = clock_.now() + delay;
    {
        std::lock_guard lock(mutex_);
        // The posting number keeps jobs due at the same instant in order, and makes each key
        // distinct, so the emplace does not meet an existing entry.
        work_.emplace(std::pair{due, sequence_++}, std::move(entry));
    }
    wake();
}

std::size_t MainQueue::runPending() {
    auto now = clock_.now();
    std::uint64_t postedBefore;
    {
        std::lock_guard lock(mutex_);
        // Jobs posted from here on wait for the next call, so that a job that posts itself again
        // cannot keep this one running: with sequence_ at 5, jobs 0 to 4 may run, and one posted
        // meanwhile gets 5.
        postedBefore = sequence_;
    }
    Sources deferred;
    // Cleared before the sources are looked at: a flag set during the pass must survive until the
    // exchange below.
    sourcesSignalled_.store(false);
    std::size_t ran = performSignalledSources(deferred);
    for (;;) {
        // Released outside the lock: a job's captures may do anything when destroyed.
        Entry next;
        {
            std::lock_guard lock(mutex_);
            // The largest posting number puts the bound after the jobs due exactly now.
            auto due = work_.upper_bound({now, std::numeric_limits<std::uint64_t>::max()});
            auto found = std::find_if(work_.begin(), due, [&](const auto& entry) {
                return entry.first.second < postedBefore;
            });
            if (found == due)
                return ran;
            next = std::move(found->second);
            work_.erase(found);
        }
        if (next.isCancelled())
            continue;
        next.run();
        ++ran;
        // What the job signalled is answered before the next job, in the order it happened.
        if (sourcesSignalled_.exchange(false))
            ran += performSignalledSources(deferred);
    }
}

std::size_t MainQueue::performSignalledSources(Sources& deferred) {
    // A copy, since performing may add or remove sources; the shared pointers keep them alive
    // meanwhile.
    Sources sources;
    {
        std::lock_guard lock(mutex_);
        sources = sources_;
    }
    std::size_t performed = 0;
    for (auto& source : sources) {
        // A perform may remove a source that comes later in the list.
        if (!isAdded(*source) ||
            std::find(deferred.begin(), deferred.end(), source) != deferred.end())
            continue;
        if (!source->performIfSignalled())
            continue;
        ++performed;
        // Signalled while it performed: the next call answers, so that it cannot hold the loop.
        if (source->isSignalled())
            deferred.push_back(source);
    }
    return performed;
}

void MainQueue::beforeWaiting() {
    Sources sources;
    {
        std::lock_guard lock(mutex_);
        sources = sources_;
    }
    for (auto& source : sources)
        if (source->check_ && isAdded(*source))
            source->check_();
}

bool MainQueue::isAdded(RunLoopSource& source) const {
    std::lock_guard lock(source.mutex_);
    return source.queue_ == this;
}

// The caller holds mutex_. Cancelled jobs stay in the map until runPending reaches them, so they
// are skipped here: a queue with nothing else left counts as empty and has no due time.
std::map<std::pair<Instant, std::uint64_t>, MainQueue::Entry>::const_iterator
MainQueue::firstLive() const {
    return std::find_if(work_.begin(), work_.end(),
                        [](const auto& entry) { return !entry.second.isCancelled(); });
}

std::optional<Instant> MainQueue::nextDue() const {
    std::lock_guard lock(mutex_);
    auto found = firstLive();
    if (found == work_.end())
        return std::nullopt;
    return found->first.first;
}

bool MainQueue::isEmpty() const {
    std::lock_guard lock(mutex_);
    return firstLive() == work_.end();
}

void MainQueue::addSource(std::shared_ptr<RunLoopSource> source) {
    if (!source)
        return;
    {
        std::lock_guard lock(mutex_);
        std::lock_guard sourceLock(source->mutex_);
        if (source->queue_ == this)
            return;
        assert(source->queue_ == nullptr && "a source is added to one queue at a time");
        // Where assertions are compiled out, a source that belongs to another queue is left there.
        if (source->queue_ != nullptr)
            return;
        source->queue_ = this;
        sources_.push_back(source);
    }
    // A signal that came while the source was not added wakes the queue now.
    if (source->isSignalled()) {
        sourcesSignalled_.store(true);
        wake();
    }
}

void MainQueue::removeSource(const std::shared_ptr<RunLoopSource>& source) {
    if (!source)
        return;
    std::lock_guard lock(mutex_);
    auto found = std::find(sources_.begin(), sources_.end(), source);
    if (found == sources_.end())
        return;
    {
        std::lock_guard sourceLock(source->mutex_);
        source->queue_ = nullptr;
    }
    // The caller still holds the source, so it is not destroyed under the lock.
    sources_.erase(found);
}

bool MainQueue::containsSource(const std::shared_ptr<RunLoopSource>& source) const {
    std::lock_guard lock(mutex_);
    return std::find(sources_.begin(), sources_.end(), source) != sources_.end();
}

std::size_t MainQueue::sourceCount() const {
    std::lock_guard lock(mutex_);
    return sources_.size();
}

// Returns only once no call of the replaced callback is under way, so the caller may then destroy
// what it uses. Must not be called from the wake-up callback, which would wait for itself.
void MainQueue::setWakeUp(Work wakeUp) {
    auto replacement = wakeUp ? std::make_shared<WakeUp>(WakeUp{std::move(wakeUp)}) : nullptr;
    std::unique_lock lock(wakeMutex_);
    // Destroyed once the lock is released: its captures may do anything.
    auto replaced = std::exchange(wakeUp_, std::move(replacement));
    waitForCalls(lock, replaced);
    // replaced is declared after lock and would otherwise be destroyed while the mutex is still
    // held.
    lock.unlock();
}

// Counts the call under the same mutex that setWakeUp swaps under, so a replacement waits for it.
// The result must go to callWakeUp, or the count does not fall again.
std::shared_ptr<MainQueue::WakeUp> MainQueue::beginWake() {
    std::lock_guard lock(wakeMutex_);
    if (wakeUp_)
        ++wakeUp_->underWay;
    return wakeUp_;
}

void MainQueue::callWakeUp(std::shared_ptr<WakeUp> wakeUp) {
    if (!wakeUp)
        return;
    // Lowers the count even when the callback throws. It notifies with the mutex held, so that a
    // waiting destructor cannot destroy the condition variable before notify_all returns.
    struct End {
        MainQueue& queue;
        WakeUp& wakeUp;
        ~End() {
            std::lock_guard lock(queue.wakeMutex_);
            if (--wakeUp.underWay == 0)
                queue.wakeCallEnded_.notify_all();
        }
    } end{*this, *wakeUp};
    wakeUp->call();
}

void MainQueue::waitForCalls(std::unique_lock<std::mutex>& lock,
                             const std::shared_ptr<WakeUp>& wakeUp) {
    if (wakeUp)
        wakeCallEnded_.wait(lock, [&] { return wakeUp->underWay == 0; });
}

} // namespace ferrow::platform
