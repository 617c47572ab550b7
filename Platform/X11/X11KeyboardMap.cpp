#include "X11/X11KeyboardMap.h"

#include "X11/X11Keys.h"

// The extension's header names a field after a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <string>

namespace ferrow::platform::x11 {

std::optional<X11KeyboardMap::Extension> X11KeyboardMap::setUp(xcb_connection_t* connection) {
    Extension extension;
    if (!xkb_x11_setup_xkb_extension(
            connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &extension.firstEvent, nullptr))
        return std::nullopt;
    extension.deviceID = xkb_x11_get_core_keyboard_device_id(connection);
    if (extension.deviceID < 0)
        return std::nullopt;
    return extension;
}

void X11KeyboardMap::selectNotices(xcb_connection_t* connection, const Extension& extension,
                                   bool groupChanges) {
    constexpr std::uint16_t keymapEvents =
        XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
    constexpr std::uint16_t allParts = 0xff;
    // Only the kinds named in the first mask change, so two selections on one connection add up.
    const std::uint16_t affected =
        keymapEvents | (groupChanges ? XCB_XKB_EVENT_TYPE_STATE_NOTIFY : 0);
    xcb_xkb_select_events_details_t details{};
    details.affectState = groupChanges ? XCB_XKB_STATE_PART_GROUP_STATE : 0;
    details.stateDetails = details.affectState;
    xcb_xkb_select_events_aux(connection, static_cast<xcb_xkb_device_spec_t>(extension.deviceID),
                              affected, 0, keymapEvents, allParts, allParts, &details);
}

bool X11KeyboardMap::isKeymapNotice(const xcb_generic_event_t& event, const Extension& extension) {
    const auto type = event.response_type & 0x7f;
    if (type == XCB_MAPPING_NOTIFY)
        return true;
    if (type != extension.firstEvent)
        return false;
    // Every event of the extension carries its kind in the same place.
    const auto kind = reinterpret_cast<const xcb_xkb_map_notify_event_t&>(event).xkbType;
    return kind == XCB_XKB_NEW_KEYBOARD_NOTIFY || kind == XCB_XKB_MAP_NOTIFY;
}

std::unique_ptr<X11KeyboardMap> X11KeyboardMap::read(xcb_connection_t* connection,
                                                     xkb_context* context,
                                                     const Extension& extension) {
    auto* keymap = xkb_x11_keymap_new_from_device(context, connection, extension.deviceID,
                                                  XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap)
        return nullptr;
    return std::unique_ptr<X11KeyboardMap>(new X11KeyboardMap(keymap));
}

std::unique_ptr<X11KeyboardMap> X11KeyboardMap::compileUS(xkb_context* context) {
    const xkb_rule_names names{
        .rules = "evdev", .model = "pc105", .layout = "us", .variant = "", .options = ""};
    auto* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap)
        return nullptr;
    return std::unique_ptr<X11KeyboardMap>(new X11KeyboardMap(keymap));
}

X11KeyboardMap::X11KeyboardMap(xkb_keymap* keymap) : keymap_(keymap) {
    // Virtual key codes fit in a byte; the table holds fewer than that.
    for (std::uint16_t code = 0; code < 256; ++code) {
        auto name = keys::keyName(code);
        if (!name)
            continue;
        const auto key = xkb_keymap_key_by_name(keymap_, std::string(*name).c_str());
        // An X key code is a byte; a key the server cannot send is no key.
        if (key == XKB_KEYCODE_INVALID || key > 255)
            continue;
        xKeys_.emplace(code, static_cast<xcb_keycode_t>(key));
        keyCodes_.try_emplace(static_cast<xcb_keycode_t>(key), code);
    }
}

X11KeyboardMap::~X11KeyboardMap() {
    xkb_keymap_unref(keymap_);
}

std::optional<xcb_keycode_t> X11KeyboardMap::xKeyCode(std::uint16_t keyCode) const {
    auto found = xKeys_.find(keyCode);
    return found == xKeys_.end() ? std::nullopt : std::optional(found->second);
}

std::optional<std::uint16_t> X11KeyboardMap::virtualKeyCode(xcb_keycode_t key) const {
    auto found = keyCodes_.find(key);
    return found == keyCodes_.end() ? std::nullopt : std::optional(found->second);
}

std::optional<std::uint32_t> X11KeyboardMap::keysym(std::uint16_t keyCode,
                                                    std::uint32_t group) const {
    auto key = xKeyCode(keyCode);
    if (!key)
        return std::nullopt;
    const auto layouts = xkb_keymap_num_layouts_for_key(keymap_, *key);
    if (layouts == 0)
        return std::nullopt;
    const xkb_keysym_t* symbols = nullptr;
    if (xkb_keymap_key_get_syms_by_level(keymap_, *key, group % layouts, 0, &symbols) < 1)
        return std::nullopt;
    return symbols[0];
}

} // namespace ferrow::platform::x11
