#pragma once

#include <string>
#include <system_error>

namespace ferrow::platform::process {

// A failed process operation: the errno value and its text, as strerror gives it.
struct ProcessError {
    int code = 0;
    std::string description;

    static ProcessError fromCode(int code) { return {code, std::generic_category().message(code)}; }
    friend bool operator==(const ProcessError&, const ProcessError&) = default;
};

} // namespace ferrow::platform::process
