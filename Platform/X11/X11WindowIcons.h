#pragma once

#include "ScreenCapture/Image.h"
#include "Workspace/Workspace.h"
#include "X11/X11Clients.h"
#include "X11/XConnection.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ferrow::platform::x11 {

// The pictures that client windows carry in _NET_WM_ICON: a list of width, height and then
// width × height 0xAARRGGBB pixels, picture after picture. A client may write anything there, so
// the list is walked one header at a time and only the chosen picture is fetched: memory stays
// bounded by `largestSide` whatever the property holds, and a picture whose size claims more
// pixels than are left ends the walk. Some managers (openbox) write a default picture of their
// own onto every window that has none; the picture found on a managed window of `ownPID`, which
// sets none, is taken for that default and never counts as an app's icon. Main thread: the
// windows come from the clients' event-kept list, and what was learnt is kept for later lookups.
class X11WindowIcons {
public:
    X11WindowIcons(XConnection& connection, const X11Clients& clients,
                   const workspace::Workspace& workspace, ProcessID ownPID);

    // The picture nearest `wantedSide` pixels on its longer side, the larger one on a tie;
    // nothing when the window has none that holds together.
    std::optional<cg::CGImage> icon(xcb_window_t window, int wantedSide) const;
    // The first picture, other than the manager's default, that a window of the running apps
    // with this bundle identifier carries, in the manager's order; at most `mostWindows` windows
    // without one are read. Nothing while the default cannot be told: none of this process's
    // windows is managed yet, so any picture may be the default.
    std::optional<cg::CGImage> appIcon(std::string_view bundleIdentifier, int wantedSide);

    // Pictures larger than this on a side are passed over.
    static constexpr std::uint32_t largestSide = 1024;
    // Pictures looked at in one window's list.
    static constexpr int mostPictures = 32;
    // Windows of one app read without finding its icon before the lookup gives up: those of one
    // app mostly carry the same picture, the default among them.
    static constexpr int mostWindows = 3;

    // Where one picture of the list starts, in 32-bit items, and its size.
    struct Entry {
        std::uint32_t offset = 0;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        friend bool operator==(const Entry&, const Entry&) = default;
    };
    // The picture a window's list offers for a side, and the length of that list.
    struct Choice {
        Entry entry;
        std::uint64_t totalItems = 0;
    };

private:
    struct Default {
        Choice choice;
        cg::CGImage picture;
    };
    // Unknown (outer none) while no window of this process is managed; no default (inner none)
    // when one is and carries no picture.
    std::optional<std::optional<Default>> managersDefault(int wantedSide);
    std::optional<Choice> choose(xcb_window_t window, int wantedSide) const;
    std::optional<cg::CGImage> fetch(xcb_window_t window, const Entry& entry) const;
    // The bundle identifier of each managed window's app; the workspace is asked again only when
    // a window appears that it was not asked about.
    const std::unordered_map<xcb_window_t, std::optional<std::string>>&
    bundlesOf(const std::vector<Client>& known);

    XConnection& connection_;
    const X11Clients& clients_;
    const workspace::Workspace& workspace_;
    ProcessID ownPID_;
    xcb_atom_t iconAtom_;
    // A manager's default does not change while it runs.
    std::map<int, Default> defaults_;
    std::unordered_map<xcb_window_t, std::optional<std::string>> bundles_;
};

} // namespace ferrow::platform::x11
