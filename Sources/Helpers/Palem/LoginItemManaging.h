#pragma once

#include <optional>
#include <string>
#include <system_error>

namespace palem {

struct LoginItemError {
    std::error_code code;
    // What the settings show after "Couldn’t change Launch at Login: ".
    std::string description;
    friend bool operator==(const LoginItemError&, const LoginItemError&) = default;
};

// Whether the application starts when the user logs in.
class LoginItemManaging {
public:
    virtual ~LoginItemManaging() = default;
    virtual bool isEnabled() const = 0;
    // None on success; nothing is cached, so isEnabled asks afresh either way.
    [[nodiscard]] virtual std::optional<LoginItemError> setEnabled(bool enabled) = 0;
};

} // namespace palem
