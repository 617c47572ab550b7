/*
 * Keeps, per process, the time until which it should not be read, as set by didNotAnswer() and
 * checked by mayRead().
 */
#include "Helpers/System/UnresponsiveApps.h"

namespace ferrow {

namespace {
constexpr platform::Duration rest = std::chrono::seconds(2);
}

UnresponsiveApps::UnresponsiveApps(Now now) : now_(std::move(now)) {}

void UnresponsiveApps::didNotAnswer(ProcessID pid) {
    const platform::Instant until = now_() + rest;
    std::lock_guard lock(mutex_);
    // A repeated failure replaces the old end, so the rest starts anew.
    restingUntil_.insert_or_assign(pid, until);
}

bool UnresponsiveApps::mayRead(ProcessID pid) {
    const platform::Instant now = now_();
    std::lock_guard lock(mutex_);
    auto entry = restingUntil_.find(pid);
    if (entry == restingUntil_.end())
        return true;
    if (now < entry->second)
        return false;
    restingUntil_.erase(entry);
    return true;
}

} // namespace ferrow
