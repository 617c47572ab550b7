#include "X11/X11KeyboardLayout.h"

#include "X11/X11Keys.h"
#include "X11/XConnection.h"

// The extension's header names a field after a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <array>

namespace ferrow::platform::x11 {

namespace {

// A keycap shows a printable character; control characters (Tab, Escape, Delete) are none.
std::optional<std::string> printable(xkb_keysym_t keysym) {
    const auto codePoint = xkb_keysym_to_utf32(keysym);
    if (codePoint < 0x20 || (codePoint >= 0x7f && codePoint < 0xa0))
        return std::nullopt;
    std::array<char, 8> buffer{};
    if (xkb_keysym_to_utf8(keysym, buffer.data(), buffer.size()) <= 1)
        return std::nullopt;
    return std::string(buffer.data());
}

} // namespace

struct X11KeyboardLayout::Keymap {
    std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap{nullptr, xkb_keymap_unref};
    // The first key, by X key code, that carries a symbol in any group and level.
    std::unordered_map<xkb_keysym_t, xkb_keycode_t> keyOfSymbol;
};

X11KeyboardLayout::X11KeyboardLayout() = default;

X11KeyboardLayout::X11KeyboardLayout(XConnection& connection)
    : connection_(&connection), context_(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {
    auto* xcb = connection.connection();
    std::uint8_t xkbEvent = 0;
    if (!context_ || !xkb_x11_setup_xkb_extension(xcb, XKB_X11_MIN_MAJOR_XKB_VERSION,
                                                  XKB_X11_MIN_MINOR_XKB_VERSION,
                                                  XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr,
                                                  nullptr, &xkbEvent, nullptr))
        return;
    deviceID_ = xkb_x11_get_core_keyboard_device_id(xcb);
    // A client of the extension hears of a new keymap and of a switch of group only through the
    // extension's own events; of the state, only the group matters.
    constexpr std::uint16_t keymapEvents =
        XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
    constexpr std::uint16_t allParts = 0xff;
    xcb_xkb_select_events_details_t details{};
    details.affectState = XCB_XKB_STATE_PART_GROUP_STATE;
    details.stateDetails = XCB_XKB_STATE_PART_GROUP_STATE;
    xcb_xkb_select_events_aux(xcb, static_cast<xcb_xkb_device_spec_t>(deviceID_),
                              keymapEvents | XCB_XKB_EVENT_TYPE_STATE_NOTIFY, 0, keymapEvents,
                              allParts, allParts, &details);
    watcherID_ = connection.addEventWatcher([this, xkbEvent](const xcb_generic_event_t& event) {
        const auto type = event.response_type & 0x7f;
        if (type == XCB_MAPPING_NOTIFY)
            mappingChanged_.store(true);
        if (type != xkbEvent)
            return false;
        const auto& state = reinterpret_cast<const xcb_xkb_state_notify_event_t&>(event);
        if (state.xkbType == XCB_XKB_STATE_NOTIFY)
            group_.store(state.group);
        else
            mappingChanged_.store(true);
        return false;
    });
}

X11KeyboardLayout::~X11KeyboardLayout() {
    if (watcherID_ != 0)
        connection_->removeEventHandler(watcherID_);
    keymap_.reset();
    if (context_)
        xkb_context_unref(context_);
}

std::optional<std::string> X11KeyboardLayout::displayText(std::uint16_t keyCode) const {
    auto keysym = keys::keysym(keyCode);
    if (!keysym)
        return std::nullopt;
    std::lock_guard lock(mutex_);
    const Keymap* map = keymap();
    if (!map)
        return printable(*keysym);
    auto key = map->keyOfSymbol.find(*keysym);
    if (key == map->keyOfSymbol.end())
        return std::nullopt;
    const auto layouts = xkb_keymap_num_layouts_for_key(map->keymap.get(), key->second);
    if (layouts == 0)
        return std::nullopt;
    // A group beyond the key's own layouts wraps round, as the server's default does.
    const auto layout = group_.load() % layouts;
    const xkb_keysym_t* symbols = nullptr;
    if (xkb_keymap_key_get_syms_by_level(map->keymap.get(), key->second, layout, 0, &symbols) < 1)
        return std::nullopt;
    return printable(symbols[0]);
}

const X11KeyboardLayout::Keymap* X11KeyboardLayout::keymap() const {
    if (!connection_ || deviceID_ < 0)
        return nullptr;
    if (!mappingChanged_.exchange(false))
        return keymap_.get();
    keymap_.reset();
    // Events from here on keep the group; the server's state fills in what came before.
    readGroup();
    auto fresh = std::make_unique<Keymap>();
    fresh->keymap.reset(xkb_x11_keymap_new_from_device(context_, connection_->connection(),
                                                       deviceID_, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!fresh->keymap)
        return nullptr;
    auto* keymap = fresh->keymap.get();
    for (auto key = xkb_keymap_min_keycode(keymap); key <= xkb_keymap_max_keycode(keymap); ++key)
        for (xkb_layout_index_t layout = 0; layout < xkb_keymap_num_layouts_for_key(keymap, key);
             ++layout)
            for (xkb_level_index_t level = 0;
                 level < xkb_keymap_num_levels_for_key(keymap, key, layout); ++level) {
                const xkb_keysym_t* symbols = nullptr;
                const int count =
                    xkb_keymap_key_get_syms_by_level(keymap, key, layout, level, &symbols);
                for (int i = 0; i < count; ++i)
                    fresh->keyOfSymbol.try_emplace(symbols[i], key);
            }
    keymap_ = std::move(fresh);
    return keymap_.get();
}

void X11KeyboardLayout::readGroup() const {
    XPointer<xcb_xkb_get_state_reply_t> state(xcb_xkb_get_state_reply(
        connection_->connection(),
        xcb_xkb_get_state(connection_->connection(), static_cast<xcb_xkb_device_spec_t>(deviceID_)),
        nullptr));
    if (state)
        group_.store(state->group);
}

} // namespace ferrow::platform::x11
