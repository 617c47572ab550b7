#pragma once

#include "Pointer/Pointer.h"
#include "Screens/Screens.h"
#include "WindowServer/WindowServer.h"
#include "X11/XConnection.h"

#include <xcb/randr.h>

#include <string>
#include <vector>

namespace ferrow::platform::x11 {

// One RandR monitor: its display id (the first output's id, else the monitor's name atom), a
// UUID that stays the same for the same screen (from its EDID, else from its name) and its
// frame in root coordinates.
struct Monitor {
    cg::CGDirectDisplayID id = 0;
    std::string uuid;
    std::string name;
    cf::Rect frame{};
    bool primary = false;
    friend bool operator==(const Monitor&, const Monitor&) = default;
};

// The stable UUID string of a screen's identifying bytes.
std::string stableUUID(std::string_view bytes);

// The screens as RandR's monitors, the primary first; the whole root when RandR lists none.
class X11Screens final : public screens::Screens {
public:
    explicit X11Screens(XConnection& connection);

    std::vector<Monitor> monitors() const;
    std::vector<screens::Screen> screens() const override;

private:
    std::string uuidOf(const xcb_randr_output_t* outputs, int count, const std::string& name) const;

    XConnection& connection_;
    bool hasMonitors_ = false;
};

// The pointer, from QueryPointer on the root.
class X11Pointer final : public pointer::Pointer {
public:
    explicit X11Pointer(XConnection& connection) : connection_(connection) {}
    cf::Point mouseLocation() const override;

private:
    XConnection& connection_;
};

} // namespace ferrow::platform::x11
