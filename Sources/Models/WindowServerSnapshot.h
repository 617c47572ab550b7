#pragma once

#include "Models/Identifiers.h"
#include "Models/ListedWindow.h"
#include "Models/Rect.h"
#include "Models/SpaceInfo.h"

#include <map>
#include <optional>
#include <unordered_set>
#include <vector>

namespace ferrow {

// One complete window-server listing.
struct WindowServerSnapshot {
    std::vector<ListedWindow> windows; // front to back
    std::vector<SpaceInfo> spaces;
    std::vector<DisplayID> displayIDs; // screen order, the main display first
    std::map<DisplayID, Rect> displayFrames;

    static const WindowServerSnapshot& empty();

    std::unordered_set<SpaceID> currentSpaceIDs() const;
    // The display that shows most of the rectangle; the one listed first wins a tie.
    std::optional<DisplayID> display(const Rect& containing) const;

    friend bool operator==(const WindowServerSnapshot&, const WindowServerSnapshot&) = default;
};

} // namespace ferrow
