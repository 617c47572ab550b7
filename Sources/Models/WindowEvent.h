#pragma once

#include "Models/Identifiers.h"
#include "Models/RunningApp.h"

#include <optional>
#include <variant>

namespace ferrow {

// The cases of WindowEvent. Several carry the same payload type, so each is its own type.
struct AppLaunched {
    RunningApp app;
    friend bool operator==(const AppLaunched&, const AppLaunched&) = default;
};
struct AppTerminated {
    ProcessID pid = 0;
    friend bool operator==(const AppTerminated&, const AppTerminated&) = default;
};
struct AppActivated {
    ProcessID pid = 0;
    friend bool operator==(const AppActivated&, const AppActivated&) = default;
};
struct AppHidden {
    ProcessID pid = 0;
    friend bool operator==(const AppHidden&, const AppHidden&) = default;
};
struct AppShown {
    ProcessID pid = 0;
    friend bool operator==(const AppShown&, const AppShown&) = default;
};
// The new window's number is not carried; the registry reads the app's windows again.
struct WindowCreated {
    ProcessID pid = 0;
    friend bool operator==(const WindowCreated&, const WindowCreated&) = default;
};
struct WindowClosed {
    WindowNumber window = 0;
    friend bool operator==(const WindowClosed&, const WindowClosed&) = default;
};
// The number is absent when the focused window's number was not available.
struct WindowFocused {
    std::optional<WindowNumber> window;
    ProcessID pid = 0;
    friend bool operator==(const WindowFocused&, const WindowFocused&) = default;
};
struct TitleChanged {
    WindowNumber window = 0;
    friend bool operator==(const TitleChanged&, const TitleChanged&) = default;
};
struct WindowMinimized {
    WindowNumber window = 0;
    friend bool operator==(const WindowMinimized&, const WindowMinimized&) = default;
};
struct WindowRestored {
    WindowNumber window = 0;
    friend bool operator==(const WindowRestored&, const WindowRestored&) = default;
};
struct WindowMovedOrResized {
    WindowNumber window = 0;
    friend bool operator==(const WindowMovedOrResized&, const WindowMovedOrResized&) = default;
};
struct SpaceChanged {
    friend bool operator==(const SpaceChanged&, const SpaceChanged&) = default;
};

using WindowEvent =
    std::variant<AppLaunched, AppTerminated, AppActivated, AppHidden, AppShown, WindowCreated,
                 WindowClosed, WindowFocused, TitleChanged, WindowMinimized, WindowRestored,
                 WindowMovedOrResized, SpaceChanged>;

} // namespace ferrow
