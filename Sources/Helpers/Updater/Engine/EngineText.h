#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace palem::engine {

// The text without leading or trailing spaces, tabs and line breaks.
inline std::string trimmed(std::string_view value) {
    const auto first = value.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return std::string(value.substr(first, value.find_last_not_of(" \t\r\n") - first + 1));
}

// Removes a file or folder tree; what cannot be removed stays for the next start's cleaning.
inline void removeQuietly(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

} // namespace palem::engine
