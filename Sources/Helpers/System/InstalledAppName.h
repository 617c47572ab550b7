#pragma once

#include <optional>
#include <string>

namespace ferrow::platform::bundles {
class Bundles;
}

namespace ferrow {

// The display name of the installed app with this bundle identifier, as its bundle gives it
// (here, the Name of the desktop entry with that id); nothing when no app has the identifier or
// it names none. Reads the bundle at each call.
std::optional<std::string> installedAppName(const platform::bundles::Bundles& bundles,
                                            const std::string& bundleID);

} // namespace ferrow
