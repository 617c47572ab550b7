#include "X11/X11Keyboard.h"

#include "Foundation/MainQueue.h"
#include "Foundation/RunLoopSource.h"
#include "X11/X11Keys.h"
#include "X11/XConnection.h"

// The extension's header names a field after a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace ferrow::platform::x11 {

namespace et = eventtap;
namespace hk = hotkeys;

namespace {

constexpr std::uint32_t carbonMask = hk::cmdKey | hk::shiftKey | hk::optionKey | hk::controlKey;
constexpr std::uint16_t modifierMask =
    keys::shiftMask | keys::controlMask | keys::altMask | keys::superMask;
// Each hot key is grabbed once for every state of Caps Lock and Num Lock.
constexpr std::array<std::uint16_t, 4> lockVariants{0, keys::lockMask, keys::numLockMask,
                                                    keys::lockMasks};

bool inMask(et::CGEventMask mask, et::CGEventType type) {
    const auto bit = static_cast<std::uint32_t>(type);
    return bit < 64 && (mask & (et::CGEventMask{1} << bit)) != 0;
}

// A held key repeats as presses alone, so that a repeat is a press of a key already down.
void askForDetectableRepeat(xcb_connection_t* connection) {
    auto version = xcb_xkb_use_extension_reply(
        connection, xcb_xkb_use_extension(connection, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION),
        nullptr);
    if (!version)
        return;
    const bool supported = version->supported;
    std::free(version);
    if (!supported)
        return;
    std::free(xcb_xkb_per_client_flags_reply(
        connection,
        xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD,
                                 XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
                                 XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0),
        nullptr));
}

} // namespace

X11Keyboard::X11Keyboard(XConnection& connection, MainQueue& queue)
    : connection_(connection), queue_(queue),
      context_(xkb_context_new(XKB_CONTEXT_NO_FLAGS), xkb_context_unref) {
    auto* xcb = connection_.connection();
    askForDetectableRepeat(xcb);
    extension_ = context_ ? X11KeyboardMap::setUp(xcb) : std::nullopt;
    if (extension_) {
        X11KeyboardMap::selectNotices(xcb, *extension_, false);
        keymap_ = X11KeyboardMap::read(xcb, context_.get(), *extension_);
    }
    handlerID_ =
        connection_.addEventHandler([this](const xcb_generic_event_t& event) { handle(event); });
    // Arrivals are seen on the thread that reads the connection, which goes on while the main
    // thread is stalled.
    watcherID_ = connection_.addEventWatcher([this](const xcb_generic_event_t& event) {
        if (event.response_type == XCB_KEY_PRESS || event.response_type == XCB_KEY_RELEASE)
            watchdog_.keyArrived();
        return false;
    });
}

X11Keyboard::~X11Keyboard() {
    watchdog_.disarm();
    connection_.removeEventHandler(watcherID_);
    connection_.removeEventHandler(handlerID_);
    for (const auto& hotKey : hotKeys_)
        ungrabVariants(hotKey.xKey, hotKey.xModifiers);
    if (grabbed_)
        xcb_ungrab_keyboard(connection_.connection(), XCB_CURRENT_TIME);
    connection_.flush();
}

// Keys.

std::optional<xcb_keycode_t> X11Keyboard::xKeyCode(std::uint16_t keyCode) const {
    return keymap_ ? keymap_->xKeyCode(keyCode) : std::nullopt;
}

std::optional<std::uint16_t> X11Keyboard::virtualKeyCode(xcb_keycode_t key) const {
    return keymap_ ? keymap_->virtualKeyCode(key) : std::nullopt;
}

// A new keymap comes as several notices (the core one and the extension's): it is read once,
// when they are in.
void X11Keyboard::keymapChanged() {
    if (keymapReadPending_ || !extension_)
        return;
    keymapReadPending_ = true;
    queue_.post([alive = std::weak_ptr<X11Keyboard*>(alive_)] {
        auto keyboard = alive.lock();
        if (!keyboard)
            return;
        auto& self = **keyboard;
        self.keymapReadPending_ = false;
        if (auto fresh = X11KeyboardMap::read(self.connection_.connection(), self.context_.get(),
                                              *self.extension_))
            self.keymap_ = std::move(fresh);
        self.rebindHotKeys();
    });
}

// A grab stays where its key still is; one whose key moved (or was missing) is taken where the
// key is now. One the server refuses there waits for the next keymap.
void X11Keyboard::rebindHotKeys() {
    for (auto& hotKey : hotKeys_) {
        const auto xKey = xKeyCode(static_cast<std::uint16_t>(hotKey.keyCode)).value_or(0);
        if (xKey == hotKey.xKey)
            continue;
        ungrabVariants(hotKey.xKey, hotKey.xModifiers);
        std::erase_if(hotKeysDown_, [&](const auto& down) { return down.first == hotKey.xKey; });
        hotKey.xKey = xKey != 0 && !grabVariants(xKey, hotKey.xModifiers) ? xKey : 0;
    }
    connection_.flush();
}

// Events.

void X11Keyboard::handle(const xcb_generic_event_t& event) {
    // A sent event is another client's word, not a key typed.
    if (event.response_type & 0x80)
        return;
    switch (event.response_type) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
        watchdog_.keyServed();
        onKey(reinterpret_cast<const xcb_key_press_event_t&>(event),
              event.response_type == XCB_KEY_PRESS);
        return;
    default:
        if (extension_ && X11KeyboardMap::isKeymapNotice(event, *extension_))
            keymapChanged();
        return;
    }
}

void X11Keyboard::onKey(const xcb_key_press_event_t& key, bool isPress) {
    lastKeyTime_.store(key.time);
    const bool isRepeat = isPress && !keysDown_.insert(key.detail).second;
    if (!isPress)
        keysDown_.erase(key.detail);
    if (grabbed_) {
        auto event = tapEvent(key, isPress, isRepeat);
        auto tap = event ? std::ranges::find_if(taps_,
                                                [&](const Tap& tap) {
                                                    return tap.isEnabled &&
                                                           inMask(tap.mask, event->type());
                                                })
                         : taps_.end();
        if (tap != taps_.end()) {
            tap->events.push_back({std::move(*event), key});
            if (tap->source)
                tap->source->signal();
            return;
        }
    }
    passOn(key);
}

std::optional<et::CGEvent> X11Keyboard::tapEvent(const xcb_key_press_event_t& key, bool isPress,
                                                 bool isRepeat) const {
    auto code = virtualKeyCode(key.detail);
    if (!code)
        return std::nullopt;
    // The state is the one before the event: a modifier key changes it by its own flag.
    auto flags = keys::eventFlags(key.state);
    et::CGEventType type = isPress ? et::CGEventType::keyDown : et::CGEventType::keyUp;
    if (auto keysym = keys::keysym(*code); keysym) {
        if (auto flag = keys::modifierFlag(*keysym)) {
            type = et::CGEventType::flagsChanged;
            if (*flag == et::kCGEventFlagMaskAlphaShift)
                flags ^= isPress ? *flag : 0;
            else
                flags = isPress ? flags | *flag : flags & ~*flag;
        }
    }
    et::CGEvent event(type, flags);
    event.setIntegerValueField(et::kCGKeyboardEventKeycode, *code);
    event.setIntegerValueField(et::kCGKeyboardEventAutorepeat, isRepeat ? 1 : 0);
    return event;
}

void X11Keyboard::passOn(const xcb_key_press_event_t& key) {
    if (!deliverToHotKeys(key))
        sendToFocus(key);
}

bool X11Keyboard::deliverToHotKeys(const xcb_key_press_event_t& key) {
    if (key.response_type == XCB_KEY_RELEASE) {
        auto down = hotKeysDown_.find(key.detail);
        if (down == hotKeysDown_.end())
            return false;
        const auto id = down->second;
        hotKeysDown_.erase(down);
        dispatchHotKey(id, hk::kEventHotKeyReleased);
        return true;
    }
    const auto modifiers = key.state & modifierMask;
    auto hotKey = std::ranges::find_if(hotKeys_, [&](const HotKey& hotKey) {
        return hotKey.xKey == key.detail && hotKey.xModifiers == modifiers;
    });
    if (hotKey == hotKeys_.end())
        return false;
    const auto id = hotKey->id;
    hotKeysDown_[key.detail] = id;
    dispatchHotKey(id, hk::kEventHotKeyPressed);
    return true;
}

// What the client in front would have had, had no grab taken it.
void X11Keyboard::sendToFocus(const xcb_key_press_event_t& key) const {
    auto* connection = connection_.connection();
    auto focus = connection_.reply(xcb_get_input_focus_reply, xcb_get_input_focus(connection));
    if (!focus || focus->focus == XCB_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT)
        return;
    // The protocol sends events as 32 bytes.
    std::array<char, 32> bytes{};
    auto sent = key;
    sent.event = focus->focus;
    sent.child = XCB_NONE;
    std::memcpy(bytes.data(), &sent, sizeof sent);
    const auto mask =
        key.response_type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE;
    xcb_send_event(connection, 1, focus->focus, mask, bytes.data());
    connection_.flush();
}

// Hot keys.

hk::OSStatus X11Keyboard::installEventHandler(hk::EventTargetRef target,
                                              hk::EventHandlerUPP handler,
                                              std::span<const hk::EventTypeSpec> types,
                                              void* userData, hk::EventHandlerRef* outRef) {
    if (target != dispatcherTarget || handler == nullptr)
        return hk::paramErr;
    hk::EventHandlerRef reference{nextReference_++};
    handlers_.push_back(
        {reference, handler, std::vector<hk::EventTypeSpec>(types.begin(), types.end()), userData});
    if (outRef)
        *outRef = reference;
    return hk::noErr;
}

hk::OSStatus X11Keyboard::removeEventHandler(hk::EventHandlerRef handler) {
    if (std::erase_if(handlers_, [&](const Handler& installed) {
            return installed.reference == handler;
        }) == 0)
        return hk::paramErr;
    return hk::noErr;
}

std::optional<std::uint8_t> X11Keyboard::grabVariants(xcb_keycode_t key, std::uint16_t modifiers) {
    std::vector<xcb_void_cookie_t> cookies;
    for (auto variant : lockVariants)
        cookies.push_back(xcb_grab_key_checked(connection_.connection(), 0, connection_.root(),
                                               modifiers | variant, key, XCB_GRAB_MODE_ASYNC,
                                               XCB_GRAB_MODE_ASYNC));
    std::optional<std::uint8_t> error;
    for (auto cookie : cookies)
        if (auto failure = connection_.check(cookie); failure && !error)
            error = failure->code;
    // A refused variant leaves the others to no one: the combination is this client's or not.
    if (error)
        ungrabVariants(key, modifiers);
    return error;
}

void X11Keyboard::ungrabVariants(xcb_keycode_t key, std::uint16_t modifiers) {
    if (key == 0)
        return;
    for (auto variant : lockVariants)
        xcb_ungrab_key(connection_.connection(), key, connection_.root(), modifiers | variant);
}

hk::OSStatus X11Keyboard::registerEventHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                              hk::EventHotKeyID id, hk::EventTargetRef target,
                                              std::uint32_t, hk::EventHotKeyRef* outRef) {
    if (target != dispatcherTarget || outRef == nullptr || keyCode > 0xFFFF)
        return hk::paramErr;
    const auto combination = modifiers & carbonMask;
    // X lets a client grab the same combination twice; the platform does not.
    if (std::ranges::any_of(hotKeys_, [&](const HotKey& hotKey) {
            return hotKey.keyCode == keyCode && hotKey.modifiers == combination;
        }))
        return hk::eventHotKeyExistsErr;
    auto xKey = xKeyCode(static_cast<std::uint16_t>(keyCode));
    if (!xKey)
        return hk::eventHotKeyInvalidErr;
    const auto xModifiers = keys::xModifiers(combination);
    if (auto error = grabVariants(*xKey, xModifiers)) {
        connection_.flush();
        return *error == XCB_ACCESS ? hk::eventHotKeyExistsErr : hk::eventHotKeyInvalidErr;
    }
    hk::EventHotKeyRef reference{nextReference_++};
    hotKeys_.push_back({reference, id, keyCode, combination, *xKey, xModifiers});
    *outRef = reference;
    return hk::noErr;
}

hk::OSStatus X11Keyboard::unregisterEventHotKey(hk::EventHotKeyRef hotKey) {
    auto found = std::ranges::find(hotKeys_, hotKey, &HotKey::reference);
    if (found == hotKeys_.end())
        return hk::eventHotKeyInvalidErr;
    ungrabVariants(found->xKey, found->xModifiers);
    connection_.flush();
    hotKeys_.erase(found);
    return hk::noErr;
}

hk::OSStatus X11Keyboard::getEventParameter(hk::EventRef event, hk::OSType name,
                                            hk::OSType desiredType, hk::OSType* outActualType,
                                            std::size_t bufferSize, std::size_t* outActualSize,
                                            void* outData) {
    auto live = liveEvents_.find(event.value);
    if (live == liveEvents_.end())
        return hk::paramErr;
    if (name != hk::kEventParamDirectObject || desiredType != hk::typeEventHotKeyID)
        return hk::eventParameterNotFoundErr;
    if (outData == nullptr)
        return hk::paramErr;
    std::memcpy(outData, &live->second, std::min(bufferSize, sizeof live->second));
    if (outActualType)
        *outActualType = hk::typeEventHotKeyID;
    if (outActualSize)
        *outActualSize = sizeof live->second;
    return hk::noErr;
}

// As the Carbon Event Manager does: the handler installed last is called first, and one that
// does not handle the event passes it on to the one before.
void X11Keyboard::dispatchHotKey(hk::EventHotKeyID id, std::uint32_t kind) {
    const auto handlers = handlers_;
    const hk::EventRef event{nextReference_++};
    liveEvents_[event.value] = id;
    const hk::EventTypeSpec type{hk::kEventClassKeyboard, kind};
    for (auto handler = handlers.rbegin(); handler != handlers.rend(); ++handler) {
        if (std::ranges::find(handler->types, type) == handler->types.end())
            continue;
        // One removed by a handler before it is not called.
        if (std::ranges::find(handlers_, handler->reference, &Handler::reference) ==
            handlers_.end())
            continue;
        auto status =
            handler->function(hk::EventHandlerCallRef{event.value}, event, handler->userData);
        if (status != hk::eventNotHandledErr)
            break;
    }
    liveEvents_.erase(event.value);
}

// Taps.

X11Keyboard::Tap* X11Keyboard::findTap(et::CFMachPortRef port) {
    auto found = std::ranges::find(taps_, port, &Tap::port);
    return found == taps_.end() ? nullptr : &*found;
}

const X11Keyboard::Tap* X11Keyboard::findTap(et::CFMachPortRef port) const {
    auto found = std::ranges::find(taps_, port, &Tap::port);
    return found == taps_.end() ? nullptr : &*found;
}

std::optional<et::CFMachPortRef>
X11Keyboard::tapCreate(et::CGEventTapLocation, et::CGEventTapPlacement placement,
                       et::CGEventTapOptions options, et::CGEventMask eventsOfInterest,
                       et::CGEventTapCallBack callback, void* userInfo) {
    if (callback == nullptr || connection_.isLost())
        return std::nullopt;
    Tap tap;
    tap.port = et::CFMachPortRef{nextReference_++};
    tap.mask = eventsOfInterest;
    tap.options = options;
    tap.callback = callback;
    tap.userInfo = userInfo;
    const auto port = tap.port;
    if (placement == et::CGEventTapPlacement::headInsertEventTap)
        taps_.insert(taps_.begin(), std::move(tap));
    else
        taps_.push_back(std::move(tap));
    updateGrab();
    return port;
}

std::shared_ptr<RunLoopSource> X11Keyboard::machPortCreateRunLoopSource(et::CFMachPortRef port,
                                                                        std::int64_t) {
    auto tap = findTap(port);
    if (!tap)
        return nullptr;
    if (!tap->source) {
        tap->source =
            std::make_shared<RunLoopSource>([alive = std::weak_ptr<X11Keyboard*>(alive_), port] {
                if (auto keyboard = alive.lock())
                    (*keyboard)->performTap(port);
            });
        // What waited for the source goes on once the source is added.
        if (!tap->events.empty() || !tap->notifications.empty())
            tap->source->signal();
    }
    return tap->source;
}

void X11Keyboard::tapEnable(et::CFMachPortRef port, bool enable) {
    auto tap = findTap(port);
    if (!tap)
        return;
    tap->isEnabled = enable;
    if (!enable)
        flush(*tap);
    updateGrab();
}

bool X11Keyboard::tapIsEnabled(et::CFMachPortRef port) const {
    auto tap = findTap(port);
    return tap && tap->isEnabled;
}

void X11Keyboard::machPortInvalidate(et::CFMachPortRef port) {
    auto found = std::ranges::find(taps_, port, &Tap::port);
    if (found == taps_.end())
        return;
    Tap tap = std::move(*found);
    taps_.erase(found);
    flush(tap);
    updateGrab();
}

// Events a tap no longer takes go on as if it had let them pass.
void X11Keyboard::flush(Tap& tap) {
    auto events = std::exchange(tap.events, {});
    for (const auto& pending : events)
        passOn(pending.raw);
}

void X11Keyboard::performTap(et::CFMachPortRef port) {
    for (;;) {
        auto tap = findTap(port);
        if (!tap)
            return;
        const auto callback = tap->callback;
        void* userInfo = tap->userInfo;
        if (!tap->notifications.empty()) {
            const auto type = tap->notifications.front();
            tap->notifications.pop_front();
            et::CGEvent sent(type);
            callback(port.value, type, &sent, userInfo);
            continue;
        }
        if (tap->events.empty() || !tap->isEnabled)
            return;
        auto pending = std::move(tap->events.front());
        tap->events.pop_front();
        const bool listensOnly = tap->options == et::CGEventTapOptions::listenOnly;
        // The callback may stop, invalidate or make taps: nothing of `tap` is used after it.
        const et::CGEvent* answer =
            callback(port.value, pending.event.type(), &pending.event, userInfo);
        if (listensOnly || answer)
            passOn(pending.raw);
    }
}

void X11Keyboard::updateGrab() {
    const bool wanted = std::ranges::any_of(taps_, &Tap::isEnabled);
    auto* connection = connection_.connection();
    if (!wanted) {
        if (grabbed_) {
            watchdog_.disarm();
            xcb_ungrab_keyboard(connection, XCB_CURRENT_TIME);
            connection_.flush();
            grabbed_ = false;
        }
        return;
    }
    if (grabbed_)
        return;
    auto grab =
        connection_.reply(xcb_grab_keyboard_reply,
                          xcb_grab_keyboard(connection, 0, connection_.root(), XCB_CURRENT_TIME,
                                            XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    grabbed_ = grab && grab->status == XCB_GRAB_STATUS_SUCCESS;
    if (!grabbed_) {
        refuseGrab();
        return;
    }
    // On the watchdog's thread, with the main thread stalled: requests may be sent from any
    // thread, and the main thread hears of it through its queue.
    watchdog_.arm([this, alive = std::weak_ptr<X11Keyboard*>(alive_)] {
        xcb_ungrab_keyboard(connection_.connection(), XCB_CURRENT_TIME);
        connection_.flush();
        queue_.post([alive] {
            if (auto keyboard = alive.lock())
                (*keyboard)->grabTimedOut();
        });
    });
}

// As the platform does with a tap that stops answering: each enabled tap is switched off and
// told so. The events it holds wait for it, so that a tap enabled again sees the keys (a
// release among them) that came while the main thread was away.
void X11Keyboard::grabTimedOut() {
    // Let go meanwhile by the main thread itself, or taken again since.
    if (!grabbed_ || !watchdog_.hasExpired())
        return;
    watchdog_.disarm();
    grabbed_ = false;
    std::vector<et::CFMachPortRef> disabled;
    for (auto& tap : taps_)
        if (std::exchange(tap.isEnabled, false))
            disabled.push_back(tap.port);
    for (auto port : disabled) {
        auto tap = findTap(port);
        tap->notifications.push_back(et::CGEventType::tapDisabledByTimeout);
        if (tap->source)
            tap->source->signal();
    }
}

// Each enabled tap is switched off, and told so a little later.
void X11Keyboard::refuseGrab() {
    for (auto& tap : taps_) {
        if (!tap.isEnabled)
            continue;
        // Nothing waits in it: events are queued only while the grab is held.
        tap.isEnabled = false;
        if (tap.refusalPending)
            continue;
        tap.refusalPending = true;
        queue_.postAfter(refusedGrabDelay,
                         [alive = std::weak_ptr<X11Keyboard*>(alive_), port = tap.port] {
                             auto keyboard = alive.lock();
                             if (!keyboard)
                                 return;
                             auto tap = (*keyboard)->findTap(port);
                             if (!tap)
                                 return;
                             tap->refusalPending = false;
                             tap->notifications.push_back(et::CGEventType::tapDisabledByUserInput);
                             if (tap->source)
                                 tap->source->signal();
                         });
    }
}

et::CGEventFlags X11Keyboard::eventSourceFlagsState(et::CGEventSourceStateID state) const {
    if (state == et::CGEventSourceStateID::privateState)
        return 0;
    auto pointer = connection_.reply(
        xcb_query_pointer_reply, xcb_query_pointer(connection_.connection(), connection_.root()));
    return pointer ? keys::eventFlags(pointer->mask) : 0;
}

// Secure input.

bool X11Keyboard::isSecureEventInputEnabled() const {
    // Grabbing now would take over the grab this client already holds, and its end release it.
    if (grabbed_ || !hotKeysDown_.empty())
        return false;
    auto* connection = connection_.connection();
    auto grab =
        connection_.reply(xcb_grab_keyboard_reply,
                          xcb_grab_keyboard(connection, 0, connection_.root(), XCB_CURRENT_TIME,
                                            XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    if (!grab)
        return false;
    if (grab->status == XCB_GRAB_STATUS_SUCCESS) {
        xcb_ungrab_keyboard(connection, XCB_CURRENT_TIME);
        connection_.flush();
    }
    return grab->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
}

} // namespace ferrow::platform::x11
