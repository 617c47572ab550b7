#pragma once

#include "WindowServer/WindowServer.h"
#include "X11/X11Clients.h"
#include "X11/X11Screens.h"

namespace ferrow::platform::x11 {

// The window list: the managed windows front to back (this process's own never among them), with
// their frames in root coordinates; displays are the RandR monitors.
class X11WindowServer final : public cg::WindowServer {
public:
    // Layers as the platform numbers them.
    static constexpr std::int64_t normalLayer = 0;
    static constexpr std::int64_t floatingLayer = 3;

    X11WindowServer(X11Clients& clients, const X11Screens& screens)
        : clients_(clients), screens_(screens) {}

    std::optional<cf::Value> copyWindowInfo(std::uint32_t options,
                                            cg::CGWindowID relativeToWindow) const override;
    std::optional<std::string> displayUUIDString(cg::CGDirectDisplayID display) const override;
    cf::Rect displayBounds(cg::CGDirectDisplayID display) const override;

private:
    X11Clients& clients_;
    const X11Screens& screens_;
};

} // namespace ferrow::platform::x11
