/*
 * A mutex that the thread holding it may lock again; it opens to others after as many unlocks as
 * locks.
 */
#pragma once

#include <mutex>

namespace ferrow::platform {

class RecursiveLock {
public:
    void lock() { mutex_.lock(); }
    void unlock() { mutex_.unlock(); }
    bool try_lock() { return mutex_.try_lock(); }

    template <typename F> decltype(auto) withLock(F&& body) {
        std::lock_guard guard(mutex_);
        return body();
    }

private:
    std::recursive_mutex mutex_;
};

} // namespace ferrow::platform
