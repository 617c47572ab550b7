#pragma once

#include "Accessibility/Accessibility.h"
#include "CoreFoundation/Geometry.h"
#include "WindowServer/WindowServer.h"
#include "Workspace/Workspace.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ferrow::platform::simulated {

using ProcessID = std::int32_t;
using WindowNumber = cg::CGWindowID;
using DisplayID = cg::CGDirectDisplayID;
using SpaceID = std::uint64_t;

struct Space {
    SpaceID id = 0;
    bool isFullScreen = false;
    friend bool operator==(const Space&, const Space&) = default;
};

// A display and its Spaces, exactly one of which is current.
struct Display {
    DisplayID id = 0;
    std::string name{};
    std::string uuid{};
    cf::Rect frame{};
    std::vector<Space> spaces{};
    SpaceID currentSpace = 0;
    friend bool operator==(const Display&, const Display&) = default;
};

// Ways in which an app lets its callers down.
struct AppFaults {
    // Every message to the app ends with cannotComplete after the caller's messaging time-out.
    bool unresponsive = false;
    // Every message to the app ends with apiDisabled at once.
    bool apiDisabled = false;
    // AXObserverCreate for the app fails with this error.
    std::optional<ax::AXError> observerCreation{};
    // _AXUIElementGetWindow fails for these windows of the app.
    std::set<WindowNumber> windowNumberLookupFails{};
    // The app quits right after answering this many more messages.
    std::optional<int> quitsAfterMessages{};
    friend bool operator==(const AppFaults&, const AppFaults&) = default;
};

struct App {
    ProcessID pid = 0;
    std::optional<std::string> bundleIdentifier{};
    std::optional<std::string> name{};
    workspace::ActivationPolicy activationPolicy = workspace::ActivationPolicy::regular;
    bool isHidden = false;
    AppFaults faults{};
    // Kept by the desktop: the app's focused window, and the element number its next window gets.
    std::optional<WindowNumber> focusedWindow{};
    std::uint64_t nextElementNumber = 1;
    friend bool operator==(const App&, const App&) = default;
};

struct Window {
    WindowNumber number = 0; // 0: the desktop picks a free number
    ProcessID pid = 0;
    std::string title{};
    std::string subrole = ax::names::standardWindow;
    std::int32_t layer = 0; // negative layers are desktop elements
    cf::Rect frame{{100, 100}, {800, 600}};
    bool isMinimized = false;
    bool isFullScreen = false;
    // Empty: the current Space of the display that holds the frame's centre.
    std::vector<SpaceID> spaces{};
    // The number of the window's accessibility element within its app, the one a remote token
    // names; 0: the app's next one.
    std::uint64_t elementNumber = 0;
    // What a capture of the window shows: one solid 0xAARRGGBB colour; 0: one made from its
    // number.
    std::uint32_t colour = 0;
    friend bool operator==(const Window&, const Window&) = default;
};

// A whole desktop at one moment: the displays (main first), the running apps in launch order
// and the windows front to back.
struct Scene {
    std::vector<Display> displays{};
    std::vector<App> apps{};
    std::vector<Window> windows{};
    std::optional<ProcessID> frontmost{};
    friend bool operator==(const Scene&, const Scene&) = default;
};

} // namespace ferrow::platform::simulated
