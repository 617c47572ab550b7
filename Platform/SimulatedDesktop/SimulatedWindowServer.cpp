/*
 * Answers window-list and display queries straight from the desktop's scene, keeping nothing but a
 * reference to that desktop. Each query holds the desktop's mutex while it reads, so one answer
 * shows the scene at a single moment. The window list is ordered, filtered by the option bits and
 * turned into dictionaries; the display queries search the scene by display id.
 */
#include "SimulatedDesktop/SimulatedWindowServer.h"

#include "SimulatedDesktop/SimulatedDesktop.h"

#include <algorithm>

namespace ferrow::platform::simulated {

std::optional<cf::Value> SimulatedWindowServer::copyWindowInfo(std::uint32_t options,
                                                               cg::CGWindowID) const {
    desktop_.log_.record("CGWindowListCopyWindowInfo");
    std::lock_guard lock(desktop_.mutex_);
    // No answer at all, which a caller can tell from an empty list.
    if (!desktop_.windowListAnswers_)
        return std::nullopt;
    std::vector<const Window*> windows;
    for (const auto& window : desktop_.scene_.windows)
        windows.push_back(&window);
    // Sorts pointers, so the scene keeps its own order. The sort must be stable: layers 0, 3, 0
    // become 3, 0, 0, with the two windows of layer 0 still in scene order.
    std::ranges::stable_sort(windows, std::ranges::greater(), &Window::layer);
    cf::Array list;
    for (auto window : windows) {
        const bool onScreen = desktop_.isOnScreen(*window);
        // Windows below layer 0 count as desktop elements; layer 0 itself stays.
        if ((options & cg::kCGWindowListExcludeDesktopElements) && window->layer < 0)
            continue;
        if ((options & cg::kCGWindowListOptionOnScreenOnly) && !onScreen)
            continue;
        auto app = desktop_.findApp(window->pid);
        list.emplace_back(cf::Dictionary{
            {cg::kCGWindowNumber, window->number},
            {cg::kCGWindowOwnerPID, window->pid},
            {cg::kCGWindowOwnerName, app->name.value_or("")},
            {cg::kCGWindowName, window->title},
            {cg::kCGWindowLayer, window->layer},
            {cg::kCGWindowBounds, cg::dictionaryFromRect(window->frame)},
            {cg::kCGWindowIsOnscreen, onScreen},
            {cg::kCGWindowAlpha, 1.0},
        });
    }
    return list;
}

std::optional<std::string>
SimulatedWindowServer::displayUUIDString(cg::CGDirectDisplayID display) const {
    std::lock_guard lock(desktop_.mutex_);
    auto& displays = desktop_.scene_.displays;
    auto found = std::ranges::find(displays, display, &Display::id);
    return found == displays.end() ? std::nullopt : std::optional(found->uuid);
}

cf::Rect SimulatedWindowServer::displayBounds(cg::CGDirectDisplayID display) const {
    std::lock_guard lock(desktop_.mutex_);
    auto& displays = desktop_.scene_.displays;
    auto found = std::ranges::find(displays, display, &Display::id);
    return found == displays.end() ? cf::Rect{} : found->frame;
}

} // namespace ferrow::platform::simulated
