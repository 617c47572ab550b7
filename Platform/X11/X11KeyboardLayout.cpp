#include "X11/X11KeyboardLayout.h"

#include "X11/X11KeyboardMap.h"
#include "X11/X11Keys.h"
#include "X11/XConnection.h"

// The extension's header names a field after a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>
#include <utility>

namespace ferrow::platform::x11 {

namespace {

struct DeadKey {
    xkb_keysym_t keysym;
    const char* text;
};

// A dead key types nothing by itself; its keycap shows the accent as a spacing character.
constexpr std::array deadKeys{
    DeadKey{XKB_KEY_dead_grave, "`"},      DeadKey{XKB_KEY_dead_acute, "´"},
    DeadKey{XKB_KEY_dead_circumflex, "^"}, DeadKey{XKB_KEY_dead_tilde, "~"},
    DeadKey{XKB_KEY_dead_diaeresis, "¨"},  DeadKey{XKB_KEY_dead_abovering, "°"},
    DeadKey{XKB_KEY_dead_cedilla, "¸"},    DeadKey{XKB_KEY_dead_caron, "ˇ"},
};

// A keycap shows a printable character; control characters (Tab, Escape, Delete) are none.
std::optional<std::string> printable(xkb_keysym_t keysym) {
    if (auto dead = std::ranges::find(deadKeys, keysym, &DeadKey::keysym); dead != deadKeys.end())
        return dead->text;
    const auto codePoint = xkb_keysym_to_utf32(keysym);
    if (codePoint < 0x20 || (codePoint >= 0x7f && codePoint < 0xa0))
        return std::nullopt;
    std::array<char, 8> buffer{};
    if (xkb_keysym_to_utf8(keysym, buffer.data(), buffer.size()) <= 1)
        return std::nullopt;
    return std::string(buffer.data());
}

} // namespace

X11KeyboardLayout::X11KeyboardLayout() = default;

X11KeyboardLayout::X11KeyboardLayout(XConnection& connection)
    : connection_(&connection), context_(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {
    auto* xcb = connection.connection();
    if (!context_)
        return;
    extension_ = X11KeyboardMap::setUp(xcb);
    if (!extension_)
        return;
    // A client of the extension hears of a new keymap and of a switch of group only through the
    // extension's own events; of the state, only the group matters.
    X11KeyboardMap::selectNotices(xcb, *extension_, true);
    watcherID_ = connection.addEventWatcher(
        [this, extension = *extension_](const xcb_generic_event_t& event) {
            if (X11KeyboardMap::isKeymapNotice(event, extension)) {
                mappingChanged_.store(true);
                return false;
            }
            const auto& state = reinterpret_cast<const xcb_xkb_state_notify_event_t&>(event);
            if ((event.response_type & 0x7f) == extension.firstEvent &&
                state.xkbType == XCB_XKB_STATE_NOTIFY)
                group_.store(state.group);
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
    std::lock_guard lock(mutex_);
    const X11KeyboardMap* map = keymap();
    auto keysym = map ? map->keysym(keyCode, group_.load()) : keys::keysym(keyCode);
    return keysym ? printable(*keysym) : std::nullopt;
}

std::optional<std::uint16_t> X11KeyboardLayout::virtualKeyCode(std::uint32_t nativeKeyCode) const {
    // An X key code is a byte.
    if (nativeKeyCode > 255)
        return std::nullopt;
    std::lock_guard lock(mutex_);
    const X11KeyboardMap* map = connection_ ? keymap() : usKeymap();
    return map ? map->virtualKeyCode(static_cast<xcb_keycode_t>(nativeKeyCode)) : std::nullopt;
}

const X11KeyboardMap* X11KeyboardLayout::usKeymap() const {
    if (std::exchange(usKeymapTried_, true))
        return keymap_.get();
    context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (context_)
        keymap_ = X11KeyboardMap::compileUS(context_);
    return keymap_.get();
}

const X11KeyboardMap* X11KeyboardLayout::keymap() const {
    if (!connection_ || !extension_)
        return nullptr;
    if (!mappingChanged_.exchange(false))
        return keymap_.get();
    // Events from here on keep the group; the server's state fills in what came before.
    readGroup();
    keymap_ = X11KeyboardMap::read(connection_->connection(), context_, *extension_);
    return keymap_.get();
}

void X11KeyboardLayout::readGroup() const {
    XPointer<xcb_xkb_get_state_reply_t> state(xcb_xkb_get_state_reply(
        connection_->connection(),
        xcb_xkb_get_state(connection_->connection(),
                          static_cast<xcb_xkb_device_spec_t>(extension_->deviceID)),
        nullptr));
    if (state)
        group_.store(state->group);
}

} // namespace ferrow::platform::x11
