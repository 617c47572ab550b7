#pragma once

#include "Models/AppRef.h"
#include "Protocols/AppListing.h"

#include <ostream>

namespace ferrow {

// Apps in test failures: bundle identifier and name, and whether an installed app was running.
inline void PrintTo(const AppRef& app, std::ostream* out) {
    *out << app.bundleID << " (" << app.name << ")";
}

inline void PrintTo(const InstalledApp& entry, std::ostream* out) {
    PrintTo(entry.app, out);
    *out << (entry.running ? " running" : "");
}

} // namespace ferrow
