/*
 * Appends the application's own folder to the XDG data base path.
 */
#include "Helpers/DataDirectory.h"

#include "Foundation/FileSystem.h"

namespace ferrow {

std::filesystem::path makeDataDirectory() {
    return platform::fs::xdgDirectory("XDG_DATA_HOME", ".local/share") / "com.ferrow.app";
}

} // namespace ferrow
