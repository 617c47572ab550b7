#pragma once

#include "Models/SettingsEnums.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferrow {

// The launch options, read from an argument list whose first entry is the executable path.
// Arguments are compared whole and case-sensitively.
class LaunchArguments {
public:
    explicit LaunchArguments(std::vector<std::string> all);

    // The running process's arguments, read once on first use from any thread.
    static const LaunchArguments& current();
    // Arguments as the kernel lists them: each one ended by a NUL byte.
    static LaunchArguments fromCommandLine(std::string_view nulSeparated);

    const std::vector<std::string>& all() const { return all_; }
    bool opensSettings() const { return opensSettings_; }
    bool opensSwitcher() const { return opensSwitcher_; }
    bool noPrivateAPI() const { return noPrivateAPI_; }
    // The argument right after the first one equal to `after`.
    std::optional<std::string> value(std::string_view after) const;
    // The section named after --settings-section; none for a missing or unknown name.
    std::optional<SettingsSection> settingsSection() const;
    // Set only for a process id the exit watch can wait on: a positive one.
    std::optional<std::int32_t> guardedPID() const { return guardedPID_; }

private:
    bool contains(std::string_view argument) const;

    std::vector<std::string> all_;
    bool opensSettings_;
    bool opensSwitcher_;
    bool noPrivateAPI_;
    std::optional<std::int32_t> guardedPID_;
};

} // namespace ferrow
