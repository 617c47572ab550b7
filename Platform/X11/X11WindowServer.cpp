/*
 * Answers window-list and display queries by reading the clients and the monitors anew on each
 * call and keeping no copy. The list follows the stacking order, filtered and turned into one
 * dictionary per window.
 */
#include "X11/X11WindowServer.h"

namespace ferrow::platform::x11 {

std::optional<cf::Value> X11WindowServer::copyWindowInfo(std::uint32_t options,
                                                         cg::CGWindowID) const {
    // No value means the connection is gone; an empty list means that no window passed the
    // filters.
    if (clients_.connection().isLost())
        return std::nullopt;
    const bool onScreenOnly = options & cg::kCGWindowListOptionOnScreenOnly;
    // Read once, so that every window is judged against the same desktop.
    const std::uint32_t current = clients_.currentDesktop();
    cf::Array list;
    for (const auto& facts : clients_.facts(clients_.stackingFrontFirst())) {
        // The owner's pid is dereferenced below, so a window without one has to be left out here.
        if (!facts.exists || !facts.pid || clients_.isOwn(facts))
            continue;
        const bool onScreen = facts.viewable && clients_.isOnCurrentDesktop(facts, current);
        if (onScreenOnly && !onScreen)
            continue;
        const auto layer = clients_.kind(facts) == WindowKind::other ? floatingLayer : normalLayer;
        cf::Dictionary entry{
            {cg::kCGWindowNumber, static_cast<std::int64_t>(facts.window)},
            {cg::kCGWindowOwnerPID, static_cast<std::int64_t>(*facts.pid)},
            {cg::kCGWindowLayer, layer},
            {cg::kCGWindowBounds, cg::dictionaryFromRect(facts.frame)},
            {cg::kCGWindowIsOnscreen, onScreen},
            {cg::kCGWindowAlpha, 1.0},
        };
        // A missing title or class leaves its key out.
        if (facts.title)
            entry.emplace(cg::kCGWindowName, *facts.title);
        if (facts.wmClass)
            entry.emplace(cg::kCGWindowOwnerName, facts.wmClass->className);
        list.emplace_back(std::move(entry));
    }
    return list;
}

std::optional<std::string> X11WindowServer::displayUUIDString(cg::CGDirectDisplayID display) const {
    for (const auto& monitor : screens_.monitors())
        if (monitor.id == display)
            return monitor.uuid;
    return std::nullopt;
}

cf::Rect X11WindowServer::displayBounds(cg::CGDirectDisplayID display) const {
    for (const auto& monitor : screens_.monitors())
        if (monitor.id == display)
            return monitor.frame;
    // An unknown display gets a default rectangle, not an error.
    return {};
}

} // namespace ferrow::platform::x11
