#pragma once

#include "WindowServer/WindowServer.h"

namespace ferrow::platform::simulated {

class SimulatedDesktop;

// The window list, front to back with higher layers first; a window is on screen when it is on a
// current Space, not minimised and its app is not hidden.
class SimulatedWindowServer final : public cg::WindowServer {
public:
    explicit SimulatedWindowServer(SimulatedDesktop& desktop) : desktop_(desktop) {}

    std::optional<cf::Value> copyWindowInfo(std::uint32_t options,
                                            cg::CGWindowID relativeToWindow) const override;
    std::optional<std::string> displayUUIDString(cg::CGDirectDisplayID display) const override;
    cf::Rect displayBounds(cg::CGDirectDisplayID display) const override;

private:
    SimulatedDesktop& desktop_;
};

} // namespace ferrow::platform::simulated
