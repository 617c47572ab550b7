/*
 * Runs one thread that sleeps on a condition variable until the deadline of a waiting key passes,
 * then calls the callback given to arm and ends. Arrivals and servings are counted under one mutex
 * and move the deadline. After an expiry they change nothing until a disarm and a fresh arm.
 */
#include "X11/X11KeyboardWatchdog.h"

#include <pthread.h>

#include <algorithm>

namespace ferrow::platform::x11 {

void X11KeyboardWatchdog::arm(Expired expired) {
    std::lock_guard lock(mutex_);
    if (armed_)
        return;
    armed_ = true;
    stopping_ = false;
    expired_ = false;
    arrived_ = served_ = 0;
    deadline_.reset();
    thread_ = std::thread([this, expired = std::move(expired)] { watch(expired); });
    pthread_setname_np(thread_.native_handle(), threadName);
}

void X11KeyboardWatchdog::disarm() {
    {
        std::lock_guard lock(mutex_);
        if (!armed_)
            return;
        armed_ = false;
        stopping_ = true;
    }
    changed_.notify_all();
    // Joined without the mutex, as the thread must take it to see stopping_. The callback must not
    // call this, since a thread cannot join itself.
    thread_.join();
}

bool X11KeyboardWatchdog::hasExpired() const {
    std::lock_guard lock(mutex_);
    return armed_ && expired_;
}

void X11KeyboardWatchdog::keyArrived() {
    {
        std::lock_guard lock(mutex_);
        if (!armed_ || expired_)
            return;
        ++arrived_;
        // A key that is already waiting keeps its deadline, so a stream of new arrivals cannot put
        // the expiry off.
        if (deadline_)
            return;
        deadline_ = SteadyClock::now() + limit_;
    }
    changed_.notify_all();
}

void X11KeyboardWatchdog::keyServed() {
    std::lock_guard lock(mutex_);
    if (!armed_ || expired_)
        return;
    served_ = std::min(served_ + 1, arrived_);
    // A later deadline needs no wake-up: the thread looks again when the earlier one is due.
    if (served_ == arrived_)
        deadline_.reset();
    else
        deadline_ = SteadyClock::now() + limit_;
}

void X11KeyboardWatchdog::watch(const Expired& expired) {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (!deadline_) {
            changed_.wait(lock);
            continue;
        }
        const auto due = *deadline_;
        if (SteadyClock::now() < due) {
            changed_.wait_until(lock, due);
            continue;
        }
        expired_ = true;
        deadline_.reset();
        lock.unlock();
        expired();
        return;
    }
}

} // namespace ferrow::platform::x11
