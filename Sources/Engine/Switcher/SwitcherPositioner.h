#pragma once

#include "CoreFoundation/Geometry.h"
#include "Models/Rect.h"
#include "Models/SettingsEnums.h"

#include <vector>

namespace ferrow {

// Where the switcher panel goes: which displays it shows on, how large it may be and where it
// sits on one display. Global coordinates, origin top-left of the main display, y downward.
namespace SwitcherPositioner {

using Point = platform::cf::Point;
using Size = platform::cf::Size;

struct Screen {
    Rect frame;
    // Less the panels and docks that the desktop reserves.
    Rect visibleFrame;
    friend bool operator==(const Screen&, const Screen&) = default;
};

inline constexpr Size unlimited{1200, 700};
inline constexpr Size smallest{320, 240};
inline constexpr double sideMargin = 80;
inline constexpr double heightShare = 0.8;
// The panel sits this share of the visible height above the middle.
inline constexpr double lift = 0.06;

// Indexes into `screens`, the one that carries the main panel first; empty without screens.
// A pointer outside every screen counts as being on the first.
std::vector<int> displays(PanelDisplay display, Point pointer, const std::vector<Screen>& screens);

// The largest panel that fits every one of the screens.
Size limits(const std::vector<Screen>& screens);

// The top-left corner of a panel of that size on a display with that visible frame. A panel
// too large for it keeps its top-left corner inside, so the header stays on screen.
Point origin(Size panel, const Rect& visibleFrame);

} // namespace SwitcherPositioner
} // namespace ferrow
