#pragma once

#include "Models/Identifiers.h"
#include "Models/Rect.h"

#include <vector>

namespace ferrow {

// A window as the window server lists it.
struct ListedWindow {
    WindowNumber id = 0;
    ProcessID pid = 0;
    std::vector<SpaceID> spaceIDs;
    Rect frame;
    bool isOnScreen = false;
    friend bool operator==(const ListedWindow&, const ListedWindow&) = default;
};

} // namespace ferrow
