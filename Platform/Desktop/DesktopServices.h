#pragma once

#include "Accessibility/Accessibility.h"
#include "DisplayOptions/DisplayOptions.h"
#include "EventTap/EventTap.h"
#include "HotKeys/HotKeys.h"
#include "Permissions/Permissions.h"
#include "Pointer/Pointer.h"
#include "PrivateFunctions/PrivateFunctions.h"
#include "ScreenCapture/ScreenCapture.h"
#include "Screens/Screens.h"
#include "SecureInput/SecureInput.h"
#include "WindowServer/WindowServer.h"
#include "Workspace/Workspace.h"

namespace ferrow::platform {

// The platform services of one desktop backend (the simulated desktop, or a real one), handed to
// the adapters that stand on them.
struct DesktopServices {
    ax::Accessibility& accessibility;
    cg::WindowServer& windowServer;
    screens::Screens& screens;
    workspace::Workspace& workspace;
    const privatefunctions::SymbolResolver& symbols;
    hotkeys::HotKeys& hotKeys;
    eventtap::EventTap& eventTap;
    secureinput::SecureInput& secureInput;
    permissions::Permissions& permissions;
    displayoptions::DisplayOptions& displayOptions;
    pointer::Pointer& pointer;
    screencapture::ScreenCapture& screenCapture;
};

} // namespace ferrow::platform
