#pragma once

#include <filesystem>

namespace ferrow {

// The application's data directory: "com.ferrow.app" in $XDG_DATA_HOME, else in
// ~/.local/share. Creates nothing; the instance lock and the habit store create it.
std::filesystem::path makeDataDirectory();

} // namespace ferrow
