#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace ferrow::platform::simulated {

// The calls made into a simulated desktop, under the platform's function names
// ("AXUIElementCopyAttributeValue", "dlsym", "CGWindowListCopyWindowInfo" ...), so that tests can
// count messages to an app or look-ups of a name. Thread-safe.
class CallLog {
public:
    struct Call {
        std::string function;
        std::int32_t pid = 0; // the process addressed, 0 when none
        std::string argument; // the attribute, notification, action or name, when there is one
        friend bool operator==(const Call&, const Call&) = default;
    };

    void record(std::string_view function, std::int32_t pid = 0, std::string_view argument = {});
    std::vector<Call> calls() const;
    std::size_t count(std::string_view function) const;
    std::size_t count(std::string_view function, std::int32_t pid) const;
    std::size_t count(std::string_view function, std::string_view argument) const;
    void clear();
    // Benchmarks switch recording off so that the log does not grow with the iterations.
    void setRecording(bool recording);

private:
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
    bool recording_ = true;
};

} // namespace ferrow::platform::simulated
