#pragma once

#include "Helpers/LaunchArguments.h"
#include "Models/SettingsEnums.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ferrow {

// What a second launch asks of the running instance, as one line on the instance's socket:
// "reopen", "open-settings" or "open-settings <section>", ended by a newline.
struct ReopenRequest {
    enum class Kind { reopen, openSettings };

    Kind kind = Kind::reopen;
    // Only with openSettings; none opens the settings as they come.
    std::optional<SettingsSection> section = std::nullopt;

    // The longest message read, newline included; a longer one is refused unread.
    static constexpr std::size_t maximumLength = 64;

    // The request the launch options make: the settings with --open-settings, else a reopen.
    static ReopenRequest from(const LaunchArguments& arguments);
    // None for anything but exactly one known line: unknown words or sections, bytes after the
    // newline, control characters, a missing newline, or more than maximumLength bytes.
    static std::optional<ReopenRequest> parse(std::string_view message);
    std::string message() const;

    bool operator==(const ReopenRequest&) const = default;
};

} // namespace ferrow
