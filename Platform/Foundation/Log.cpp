/*
 * Hands each entry to one process-wide sink, or prints it to standard error when none is set, with
 * one mutex for both.
 */
#include "Foundation/Log.h"

#include <cstdio>
#include <mutex>

namespace ferrow::platform {

namespace {

std::mutex& sinkMutex() {
    static std::mutex mutex;
    return mutex;
}

Log::Sink& currentSink() {
    static Log::Sink sink;
    return sink;
}

} // namespace

void Log::setSink(Sink sink) {
    std::lock_guard lock(sinkMutex());
    currentSink() = std::move(sink);
}

void Log::write(LogLevel level, const std::string& message) const {
    LogEntry entry{level, subsystem_, category_, message};
    std::lock_guard lock(sinkMutex());
    // The sink runs with the mutex held, so it must neither log nor call setSink: either would
    // lock it again.
    if (currentSink()) {
        currentSink()(entry);
        return;
    }
    std::fprintf(stderr, "%s [%s:%s] %s\n", level == LogLevel::error ? "error" : "info",
                 subsystem_.c_str(), category_.c_str(), message.c_str());
}

} // namespace ferrow::platform
