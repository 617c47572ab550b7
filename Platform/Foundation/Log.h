#pragma once

#include <functional>
#include <string>

namespace ferrow::platform {

enum class LogLevel { info, error };

struct LogEntry {
    LogLevel level;
    std::string subsystem;
    std::string category;
    std::string message;
    friend bool operator==(const LogEntry&, const LogEntry&) = default;
};

// One logger per subsystem and category; lines go to standard error, or to the sink in tests.
class Log {
public:
    using Sink = std::function<void(const LogEntry&)>;

    Log(std::string subsystem, std::string category)
        : subsystem_(std::move(subsystem)), category_(std::move(category)) {}

    void info(const std::string& message) const { write(LogLevel::info, message); }
    void error(const std::string& message) const { write(LogLevel::error, message); }

    // Replaces the process-wide sink; an empty sink restores standard error.
    static void setSink(Sink sink);

private:
    void write(LogLevel level, const std::string& message) const;

    std::string subsystem_;
    std::string category_;
};

} // namespace ferrow::platform
