/*
 * Turns the process's own command line into switches and values. current() reads the NUL-separated
 * bytes from /proc once, fromCommandLine() splits them, and the constructor looks up the switches
 * and the guarded process id, while settingsSection() searches on demand. Malformed values come
 * back as none, not as errors.
 */
#include "Helpers/LaunchArguments.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>

namespace ferrow {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// One optional sign, then ASCII digits only, within the signed 32-bit range.
std::optional<std::int32_t> parseDecimal32(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    // The negative side reaches one further: "-2147483648" parses, "2147483648" is refused.
    const std::int64_t limit =
        std::int64_t{std::numeric_limits<std::int32_t>::max()} + (negative ? 1 : 0);
    std::int64_t magnitude = 0;
    for (char c : text) {
        if (!isDigit(c))
            return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        // Checked after each digit, so the 64-bit magnitude cannot overflow however long the text
        // is.
        if (magnitude > limit)
            return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::optional<std::int32_t> processID(const std::optional<std::string>& text) {
    if (!text)
        return std::nullopt;
    auto value = parseDecimal32(*text);
    // 0 and negative ids name process groups or nothing; waiting on one would never end.
    if (!value || *value <= 0)
        return std::nullopt;
    return value;
}

} // namespace

// The lookups search all_, so the class must declare it before the other members: they initialize
// in declaration order.
LaunchArguments::LaunchArguments(std::vector<std::string> all)
    : all_(std::move(all)), opensSettings_(contains("--open-settings")),
      opensSwitcher_(contains("--open-switcher")), noPrivateAPI_(contains("--no-private-api")),
      guardedPID_(processID(value("--guard"))) {}

const LaunchArguments& LaunchArguments::current() {
    static const LaunchArguments arguments = [] {
        std::ifstream file("/proc/self/cmdline", std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        return fromCommandLine(bytes);
    }();
    return arguments;
}

LaunchArguments LaunchArguments::fromCommandLine(std::string_view nulSeparated) {
    std::vector<std::string> arguments;
    while (!nulSeparated.empty()) {
        // Without a NUL, find() gives npos and the size is used instead. "a\0\0b\0" yields "a", ""
        // and "b": empty arguments stay, and the final NUL adds none.
        auto end = std::min(nulSeparated.find('\0'), nulSeparated.size());
        arguments.emplace_back(nulSeparated.substr(0, end));
        nulSeparated.remove_prefix(std::min(end + 1, nulSeparated.size()));
    }
    return LaunchArguments(std::move(arguments));
}

std::optional<SettingsSection> LaunchArguments::settingsSection() const {
    const auto name = value("--settings-section");
    return name ? fromRawValue<SettingsSection>(*name) : std::nullopt;
}

// The first match counts, and whatever follows is its value, even another switch: "--guard
// --open-settings" yields "--open-settings", which processID() refuses.
std::optional<std::string> LaunchArguments::value(std::string_view after) const {
    auto flag = std::find(all_.begin(), all_.end(), after);
    if (flag == all_.end() || std::next(flag) == all_.end())
        return std::nullopt;
    return *std::next(flag);
}

bool LaunchArguments::contains(std::string_view argument) const {
    return std::find(all_.begin(), all_.end(), argument) != all_.end();
}

} // namespace ferrow
