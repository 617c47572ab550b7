#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

struct xkb_context;
struct xkb_keymap;

namespace ferrow::platform::x11 {

// The server's keymap as xkbcommon compiles it, and the keys that the virtual key codes stand
// for. A virtual key code is a physical key: its key is found by its XKB key name, never by a
// symbol it types, so that the key left of 1 is the same key under every layout.
class X11KeyboardMap {
public:
    // The core keyboard under the XKB extension, and the first of the extension's events.
    struct Extension {
        std::int32_t deviceID = -1;
        std::uint8_t firstEvent = 0;
    };
    // Sets up the extension for the connection; nothing when the server lacks it.
    static std::optional<Extension> setUp(xcb_connection_t* connection);
    // Asks for the extension's notices of a new keymap (a new keyboard, a changed map) and,
    // with `groupChanges`, of a switch of layout group. Selections of other kinds stay.
    static void selectNotices(xcb_connection_t* connection, const Extension& extension,
                              bool groupChanges);
    // Whether the event tells of a new keymap: the core notice or the extension's.
    static bool isKeymapNotice(const xcb_generic_event_t& event, const Extension& extension);

    // The keymap the server holds now; null when it cannot be read.
    static std::unique_ptr<X11KeyboardMap> read(xcb_connection_t* connection, xkb_context* context,
                                                const Extension& extension);
    // A US PC keyboard's keymap on the evdev key codes, compiled without a server; null when
    // the keyboard descriptions are not installed.
    static std::unique_ptr<X11KeyboardMap> compileUS(xkb_context* context);
    X11KeyboardMap(const X11KeyboardMap&) = delete;
    X11KeyboardMap& operator=(const X11KeyboardMap&) = delete;
    ~X11KeyboardMap();

    std::optional<xcb_keycode_t> xKeyCode(std::uint16_t keyCode) const;
    std::optional<std::uint16_t> virtualKeyCode(xcb_keycode_t key) const;
    // What the key of the code types without a modifier in the layout group; a group beyond the
    // key's own layouts wraps round, as the server's default does.
    std::optional<std::uint32_t> keysym(std::uint16_t keyCode, std::uint32_t group) const;

private:
    explicit X11KeyboardMap(xkb_keymap* keymap);

    xkb_keymap* keymap_ = nullptr;
    std::unordered_map<std::uint16_t, xcb_keycode_t> xKeys_;
    std::unordered_map<xcb_keycode_t, std::uint16_t> keyCodes_;
};

} // namespace ferrow::platform::x11
