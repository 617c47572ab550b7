/*
 * Lets a thread wait until others have left a hold, unless that wait would close a circle. One
 * process-wide mutex guards the holds and the table of who waits for what, so the search in
 * waitUntil and the entry it then makes are one step to other threads. Whoever changes a hold
 * calls holdChanged under the same lock, and each waiter tests its own condition again.
 */
#include "Foundation/Subject.h"

#include <condition_variable>
#include <unordered_map>

namespace ferrow::platform::detail {

namespace {

struct Deliveries {
    std::mutex mutex;
    std::condition_variable changed;
    // What each waiting thread waits for.
    std::unordered_map<std::thread::id, const Hold*> waiting;
};

Deliveries& deliveries() {
    // Never destroyed: a subject may still deliver while the statics are torn down at exit.
    static auto* shared = new Deliveries;
    return *shared;
}

// Whether a thread in `hold` waits, through any chain of waits, for `self`.
bool waitsFor(const Deliveries& state, const Hold& hold, std::thread::id self) {
    std::vector<std::thread::id> pending;
    // The caller's own place in the hold is no circle: a handler may cancel its own subscription.
    for (auto thread : hold.threads)
        if (thread != self)
            pending.push_back(thread);
    std::vector<std::thread::id> seen;
    while (!pending.empty()) {
        auto thread = pending.back();
        pending.pop_back();
        if (thread == self)
            return true;
        if (std::find(seen.begin(), seen.end(), thread) != seen.end())
            continue;
        seen.push_back(thread);
        auto waiting = state.waiting.find(thread);
        if (waiting != state.waiting.end())
            pending.insert(pending.end(), waiting->second->threads.begin(),
                           waiting->second->threads.end());
    }
    return false;
}

} // namespace

bool Hold::isHeldBy(std::thread::id thread) const {
    return std::find(threads.begin(), threads.end(), thread) != threads.end();
}

bool Hold::isHeldByAnotherThread() const {
    auto self = std::this_thread::get_id();
    return std::any_of(threads.begin(), threads.end(), [&](auto thread) { return thread != self; });
}

void Hold::enter() {
    threads.push_back(std::this_thread::get_id());
}

// Takes out one entry only, since a thread that re-enters a handler is listed once per entry.
void Hold::leave() {
    auto found = std::find(threads.begin(), threads.end(), std::this_thread::get_id());
    if (found != threads.end())
        threads.erase(found);
}

std::unique_lock<std::mutex> lockDeliveries() {
    return std::unique_lock(deliveries().mutex);
}

bool waitUntil(std::unique_lock<std::mutex>& lock, const Hold& hold,
               const std::function<bool()>& done) {
    auto& state = deliveries();
    if (done())
        return true;
    auto self = std::this_thread::get_id();
    if (waitsFor(state, hold, self))
        return false;
    // Entered before the wait releases the lock, so a thread that would close the circle later
    // finds it and is refused.
    state.waiting[self] = &hold;
    state.changed.wait(lock, done);
    state.waiting.erase(self);
    return true;
}

void holdChanged() {
    auto& state = deliveries();
    if (!state.waiting.empty())
        state.changed.notify_all();
}

} // namespace ferrow::platform::detail
