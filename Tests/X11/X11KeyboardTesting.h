#pragma once

#include "Tests/Support/XServer.h"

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

} // namespace ferrow::testing
