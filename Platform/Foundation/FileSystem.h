#pragma once

#include "Foundation/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>

namespace ferrow::platform::fs {

// Reads a whole regular file of at most `largestSize` bytes, without ever waiting: a pipe or a
// device in its place is refused before it is opened, and the open cannot block. The error tells
// a missing file (ENOENT) from one that cannot be read (a folder, a pipe or a device in its place
// included) and from one larger than the limit (EFBIG).
std::optional<Bytes> readFile(const std::filesystem::path& path, std::error_code& error,
                              std::size_t largestSize = SIZE_MAX);

// Creates the folder and every missing parent; only folders created get `mode`.
std::error_code createDirectories(const std::filesystem::path& path, unsigned mode);

// Writes through a temporary file in the same folder, created with `mode` from the start,
// then renamed over the target: a reader sees the old or the new bytes, never a mixture. A
// symbolic link stays a link: the file it ends at is replaced (made when the link dangles).
std::error_code writeAtomically(const std::filesystem::path& path, const Bytes& bytes,
                                unsigned mode);
// Writes all `count` bytes to `fd`, through interruptions; false with the error in errno.
bool writeAll(int fd, const char* bytes, std::size_t count);
bool writeAll(int fd, const Bytes& bytes);
// The same, with the content written by `write` to the open temporary file; false fails the
// write with the error in errno.
std::error_code writeAtomically(const std::filesystem::path& path, unsigned mode,
                                const std::function<bool(int fd)>& write);

// $XDG_<kind>_HOME when set and absolute, else the fallback under the home folder.
std::filesystem::path xdgDirectory(const char* variable, const char* fallbackUnderHome);
std::filesystem::path homeDirectory();

} // namespace ferrow::platform::fs
