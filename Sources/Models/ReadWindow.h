#pragma once

#include "Models/Identifiers.h"
#include "Models/Rect.h"

#include <string>

namespace ferrow {

// A window as read through Accessibility.
struct ReadWindow {
    WindowNumber id = 0;
    std::string title;
    bool isMinimized = false;
    bool isFullScreen = false;
    Rect frame;
    friend bool operator==(const ReadWindow&, const ReadWindow&) = default;
};

} // namespace ferrow
