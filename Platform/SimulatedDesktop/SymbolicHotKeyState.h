#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>

namespace ferrow::platform::simulated {

// The on/off state of the system's symbolic hot keys, kept in a small JSON file ({"1": false,
// "2": true}) so that another process, the guard, can turn them back on and a test can read
// them. The file is read afresh on every call and replaced atomically on every change; one
// process changes it at a time.
class SymbolicHotKeyState {
public:
    // Names the file for a process that learns it no other way.
    static constexpr const char* environmentVariable = "FERROW_SYMBOLIC_HOT_KEYS";
    static std::optional<std::filesystem::path> fileFromEnvironment();

    explicit SymbolicHotKeyState(std::filesystem::path file) : file_(std::move(file)) {}

    const std::filesystem::path& file() const { return file_; }
    // A hot key the file does not name reads as on, as on a fresh system; so does every hot key
    // while the file is missing or damaged.
    bool isEnabled(std::int32_t hotKey) const;
    // Keeps the other hot keys' state; a damaged file is replaced.
    std::error_code setEnabled(std::int32_t hotKey, bool enabled) const;

private:
    std::map<std::int32_t, bool> read() const;

    std::filesystem::path file_;
};

} // namespace ferrow::platform::simulated
