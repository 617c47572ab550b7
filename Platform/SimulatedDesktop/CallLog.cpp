/*
 * Keeps the recorded calls in one vector in order of arrival. A single mutex is held for the whole
 * body of each method, so a count or a copy sees a consistent log while other threads add to it.
 */
#include "SimulatedDesktop/CallLog.h"

#include <algorithm>

namespace ferrow::platform::simulated {

void CallLog::record(std::string_view function, std::int32_t pid, std::string_view argument) {
    std::lock_guard lock(mutex_);
    // With recording off the call is dropped, but what was logged earlier stays and still counts.
    if (recording_)
        calls_.push_back({std::string(function), pid, std::string(argument)});
}

std::vector<CallLog::Call> CallLog::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::size_t CallLog::count(std::string_view function) const {
    std::lock_guard lock(mutex_);
    return std::ranges::count_if(calls_,
                                 [&](const Call& call) { return call.function == function; });
}

// Pid 0 is no wildcard: it matches only the calls recorded with pid 0.
std::size_t CallLog::count(std::string_view function, std::int32_t pid) const {
    std::lock_guard lock(mutex_);
    return std::ranges::count_if(
        calls_, [&](const Call& call) { return call.function == function && call.pid == pid; });
}

std::size_t CallLog::count(std::string_view function, std::string_view argument) const {
    std::lock_guard lock(mutex_);
    return std::ranges::count_if(calls_, [&](const Call& call) {
        return call.function == function && call.argument == argument;
    });
}

void CallLog::clear() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

void CallLog::setRecording(bool recording) {
    std::lock_guard lock(mutex_);
    recording_ = recording;
}

} // namespace ferrow::platform::simulated
