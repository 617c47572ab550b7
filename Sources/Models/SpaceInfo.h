#pragma once

#include "Models/Identifiers.h"

#include <cstdint>
#include <optional>

namespace ferrow {

struct SpaceInfo {
    SpaceID id = 0;
    DisplayID displayID;
    // Counts the ordinary desktops of the display from 1; absent for a full-screen Space.
    std::optional<std::int64_t> desktopNumber;
    bool isFullScreen = false;
    bool isCurrent = false;
    friend bool operator==(const SpaceInfo&, const SpaceInfo&) = default;
};

} // namespace ferrow
