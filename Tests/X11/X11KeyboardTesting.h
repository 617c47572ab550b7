#pragma once

#include "Tests/Support/XServer.h"
#include "X11/XConnection.h"

#include <optional>
#include <string>

namespace ferrow::testing {

// The X key code of an XKB key name ("TLDE") in the server's keymap now, as xdotool takes it:
// keys are typed by code, since a dead key or a symbol the layout lacks cannot be typed by name.
inline std::optional<std::string> xKeyCodeNamed(const XServer& server, const std::string& name) {
    const auto keymap = server.output("xkbcomp -xkb \"$DISPLAY\" - 2>/dev/null");
    const auto at = keymap.find("<" + name + "> = ");
    if (at == std::string::npos)
        return std::nullopt;
    const auto start = at + name.size() + 5;
    return keymap.substr(start, keymap.find(';', start) - start);
}

// Whether a client other than `by` holds the keyboard: `by` tries to take it, and gives back
// what it took before it answers.
inline bool isKeyboardGrabbedElsewhere(platform::x11::XConnection& by) {
    auto grab = by.reply(xcb_grab_keyboard_reply,
                         xcb_grab_keyboard(by.connection(), 0, by.root(), XCB_CURRENT_TIME,
                                           XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    if (grab && grab->status == XCB_GRAB_STATUS_SUCCESS) {
        xcb_ungrab_keyboard(by.connection(), XCB_CURRENT_TIME);
        // A round trip: the server has let go before another client asks.
        by.reply(xcb_get_input_focus_reply, xcb_get_input_focus(by.connection()));
    }
    return grab && grab->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
}

} // namespace ferrow::testing
