/*
 * Works out panel geometry from its arguments alone: which screens to use, a size that suits them
 * all and a top-left corner on one of them.
 */
#include "Engine/Switcher/SwitcherPositioner.h"

#include <algorithm>
#include <limits>

namespace ferrow::SwitcherPositioner {
namespace {

// The right and bottom edges are exclusive, so a point on the border of two adjoining screens
// falls in just one.
bool contains(const Rect& rect, Point point) {
    return point.x >= rect.minX() && point.x < rect.maxX() && point.y >= rect.minY() &&
           point.y < rect.maxY();
}

} // namespace

std::vector<int> displays(PanelDisplay display, Point pointer, const std::vector<Screen>& screens) {
    if (screens.empty())
        return {};
    const auto under = std::ranges::find_if(
        screens, [&](const Screen& screen) { return contains(screen.frame, pointer); });
    const int pointerScreen = under == screens.end() ? 0 : int(under - screens.begin());
    switch (display) {
    case PanelDisplay::pointerDisplay:
        return {pointerScreen};
    case PanelDisplay::mainDisplay:
        return {0};
    case PanelDisplay::allDisplays:
        break;
    }
    // With three screens and the pointer on index 1, this gives {1, 0, 2}.
    std::vector<int> chosen{pointerScreen};
    for (int index = 0; index < int(screens.size()); ++index)
        if (index != pointerScreen)
            chosen.push_back(index);
    return chosen;
}

Size limits(const std::vector<Screen>& screens) {
    if (screens.empty())
        return unlimited;
    double width = std::numeric_limits<double>::infinity();
    double height = std::numeric_limits<double>::infinity();
    for (const Screen& screen : screens) {
        // A visible frame of 1920 by 1080 allows 1840 by 864; the tightest screen decides each
        // dimension separately.
        width = std::min(width, screen.visibleFrame.width - sideMargin);
        height = std::min(height, screen.visibleFrame.height * heightShare);
    }
    // The floor wins over the fit, so on a tiny screen the result can exceed the visible frame.
    return {std::max(smallest.width, width), std::max(smallest.height, height)};
}

Point origin(Size panel, const Rect& visibleFrame) {
    const Rect& v = visibleFrame;
    double x = v.minX() + (v.width - panel.width) / 2;
    // A panel 400 high in a frame 1000 high from 0 lands at 300 - 60 = 240.
    double y = v.minY() + (v.height - panel.height) / 2 - lift * v.height;
    // The bottom edge gives way before the top one: a panel taller than the display scrolls its
    // body, which only works while its header is on screen.
    y = std::min(y, v.maxY() - panel.height);
    x = std::max(x, v.minX());
    y = std::max(y, v.minY());
    return {x, y};
}

} // namespace ferrow::SwitcherPositioner
