#pragma once

#include "CoreFoundation/Value.h"

#include <string_view>

namespace ferrow::MainBundleInfo {

// The information dictionary of a build configured with these version values. Linux programs
// carry no bundle, so the build's values stand in for it; a value that is not text (empty, not
// UTF-8, or holding control characters) is left out, and readers then take their defaults.
platform::cf::Dictionary forBuildValues(std::string_view shortVersion,
                                        std::string_view buildNumber);

// This build's, from the values it was configured with; safe to read from any thread.
const platform::cf::Dictionary& current();

} // namespace ferrow::MainBundleInfo
