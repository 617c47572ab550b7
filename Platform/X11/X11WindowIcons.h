#pragma once

#include "ScreenCapture/Image.h"
#include "Workspace/Workspace.h"
#include "X11/X11Clients.h"
#include "X11/XConnection.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace ferrow::platform::x11 {

// The pictures that client windows carry in _NET_WM_ICON: a list of width, height and then
// width × height 0xAARRGGBB pixels, picture after picture. A client may write anything there, so
// the list is walked one header at a time and only the chosen picture is fetched: memory stays
// bounded by `largestSide` whatever the property holds, and a picture whose size claims more
// pixels than are left ends the walk. Some managers (openbox) write a default picture of their
// own onto every window that has none; the picture found on a window of `ownPID`, which sets
// none, is taken for that default and never counts as an app's icon. Any thread.
class X11WindowIcons {
public:
    X11WindowIcons(XConnection& connection, const X11Clients& clients,
                   const workspace::Workspace& workspace, ProcessID ownPID);

    // The picture nearest `wantedSide` pixels on its longer side, the larger one on a tie;
    // nothing when the window has none that holds together.
    std::optional<cg::CGImage> icon(xcb_window_t window, int wantedSide) const;
    // The first picture that a window of the running apps with this bundle identifier carries,
    // their front windows first, unless it is the manager's default.
    std::optional<cg::CGImage> appIcon(std::string_view bundleIdentifier, int wantedSide) const;

    // Pictures larger than this on a side are passed over.
    static constexpr std::uint32_t largestSide = 1024;
    // Pictures looked at in one window's list.
    static constexpr int mostPictures = 32;

private:
    // What the manager wrote onto a window of this process among `windows`, if anything.
    std::optional<cg::CGImage> ownIcon(const std::vector<WindowFacts>& windows,
                                       int wantedSide) const;

    XConnection& connection_;
    const X11Clients& clients_;
    const workspace::Workspace& workspace_;
    ProcessID ownPID_;
    xcb_atom_t iconAtom_;
};

} // namespace ferrow::platform::x11
