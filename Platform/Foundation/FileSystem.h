#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace ferrow::platform::fs {

using Bytes = std::vector<std::uint8_t>;

// Reads a whole regular file. The error tells a missing file (ENOENT) from one that cannot be
// read (a folder, a pipe or a device in its place included).
std::optional<Bytes> readFile(const std::filesystem::path& path, std::error_code& error);

// Creates the folder and every missing parent; only folders created get `mode`.
std::error_code createDirectories(const std::filesystem::path& path, unsigned mode);

// Writes through a temporary file in the same folder, created with `mode` from the start,
// then renamed over the target: a reader sees the old or the new bytes, never a mixture.
std::error_code writeAtomically(const std::filesystem::path& path, const Bytes& bytes,
                                unsigned mode);

// $XDG_<kind>_HOME when set and absolute, else the fallback under the home folder.
std::filesystem::path xdgDirectory(const char* variable, const char* fallbackUnderHome);
std::filesystem::path homeDirectory();

} // namespace ferrow::platform::fs
