#pragma once

#include "Models/AppRef.h"
#include "Models/Identifiers.h"
#include "Models/Rect.h"

#include <optional>
#include <string>

namespace ferrow {

// The window registry's record of one window; identified by its window number.
struct WindowInfo {
    WindowNumber id = 0;
    ProcessID pid = 0;
    AppRef app;
    std::string title;
    bool isMinimized = false;
    bool isAppHidden = false;
    bool isFullScreen = false;
    std::optional<SpaceID> spaceID;
    std::optional<DisplayID> displayID;
    Rect frame;
    friend bool operator==(const WindowInfo&, const WindowInfo&) = default;
};

} // namespace ferrow
