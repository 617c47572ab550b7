#pragma once

#include "EventTap/EventTap.h"
#include "Foundation/Clock.h"
#include "HotKeys/HotKeys.h"
#include "SecureInput/SecureInput.h"
#include "X11/X11KeyboardMap.h"
#include "X11/X11KeyboardWatchdog.h"

#include <xcb/xcb.h>

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

struct xkb_context;

namespace ferrow::platform {
class MainQueue;
class RunLoopSource;
} // namespace ferrow::platform

namespace ferrow::platform::x11 {

class XConnection;

// The keyboard of an X desktop: the hot keys as passive key grabs on the root, the event taps
// as an active keyboard grab, secure input as a grab that another client holds.
//
// A key event that reaches this client goes its way in a fixed order: through the enabled taps
// (while the grab is held), then to the hot keys (a registered combination fires the handlers,
// and so does the release of its key), then on to the client in front as a sent event. While
// the tap holds the keyboard, the passive grabs do not fire and the client in front gets
// nothing of itself. A grab the server refuses disables the taps, which are told so, as a lost
// grab would; re-enabling takes it again. A grab the main thread leaves unserved for
// grabWatchdogLimit is let go from a watchdog thread, and the taps are told of a time-out when
// the main thread runs again. Keys are found by their XKB names, and after a new keymap every
// hot key is grabbed again where its key now is. Main thread only, as are the events.
class X11Keyboard final : public hotkeys::HotKeys,
                          public eventtap::EventTap,
                          public secureinput::SecureInput {
public:
    // Both must outlive the keyboard.
    X11Keyboard(XConnection& connection, MainQueue& queue);
    X11Keyboard(const X11Keyboard&) = delete;
    X11Keyboard& operator=(const X11Keyboard&) = delete;
    ~X11Keyboard() override;

    static constexpr hotkeys::EventTargetRef dispatcherTarget{1};
    // How long a refused grab waits before its taps are told, so that a tap re-enabled at once
    // does not spin while another client holds the keyboard.
    static constexpr Duration refusedGrabDelay = std::chrono::milliseconds(50);
    // How long a key event may wait for the main thread while the taps hold the keyboard.
    static constexpr std::chrono::milliseconds grabWatchdogLimit = std::chrono::seconds(1);

    hotkeys::EventTargetRef getEventDispatcherTarget() override { return dispatcherTarget; }
    hotkeys::OSStatus installEventHandler(hotkeys::EventTargetRef target,
                                          hotkeys::EventHandlerUPP handler,
                                          std::span<const hotkeys::EventTypeSpec> types,
                                          void* userData,
                                          hotkeys::EventHandlerRef* outRef) override;
    hotkeys::OSStatus removeEventHandler(hotkeys::EventHandlerRef handler) override;
    hotkeys::OSStatus registerEventHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                          hotkeys::EventHotKeyID id, hotkeys::EventTargetRef target,
                                          std::uint32_t options,
                                          hotkeys::EventHotKeyRef* outRef) override;
    hotkeys::OSStatus unregisterEventHotKey(hotkeys::EventHotKeyRef hotKey) override;
    hotkeys::OSStatus getEventParameter(hotkeys::EventRef event, hotkeys::OSType name,
                                        hotkeys::OSType desiredType, hotkeys::OSType* outActualType,
                                        std::size_t bufferSize, std::size_t* outActualSize,
                                        void* outData) override;

    std::optional<eventtap::CFMachPortRef>
    tapCreate(eventtap::CGEventTapLocation location, eventtap::CGEventTapPlacement placement,
              eventtap::CGEventTapOptions options, eventtap::CGEventMask eventsOfInterest,
              eventtap::CGEventTapCallBack callback, void* userInfo) override;
    std::shared_ptr<RunLoopSource> machPortCreateRunLoopSource(eventtap::CFMachPortRef port,
                                                               std::int64_t order) override;
    void tapEnable(eventtap::CFMachPortRef tap, bool enable) override;
    bool tapIsEnabled(eventtap::CFMachPortRef tap) const override;
    void machPortInvalidate(eventtap::CFMachPortRef port) override;
    eventtap::CGEventFlags
    eventSourceFlagsState(eventtap::CGEventSourceStateID state) const override;

    bool isSecureEventInputEnabled() const override;

    // The X key code of a virtual key code in the server's keymap, and back: by key name.
    std::optional<xcb_keycode_t> xKeyCode(std::uint16_t keyCode) const;
    std::optional<std::uint16_t> virtualKeyCode(xcb_keycode_t key) const;
    // The server time of the last key event, or XCB_CURRENT_TIME before any. Any thread.
    xcb_timestamp_t lastKeyTime() const { return lastKeyTime_.load(); }
    // A key event as the connection hands it over.
    void handle(const xcb_generic_event_t& event);

private:
    struct HotKey {
        hotkeys::EventHotKeyRef reference;
        hotkeys::EventHotKeyID id;
        std::uint32_t keyCode = 0;
        std::uint32_t modifiers = 0;
        xcb_keycode_t xKey = 0; // 0 (no key's code) while the keymap has no key for it
        std::uint16_t xModifiers = 0;
    };
    struct Handler {
        hotkeys::EventHandlerRef reference;
        hotkeys::EventHandlerUPP function = nullptr;
        std::vector<hotkeys::EventTypeSpec> types;
        void* userData = nullptr;
    };
    struct Pending {
        eventtap::CGEvent event;
        xcb_key_press_event_t raw;
    };
    struct Tap {
        eventtap::CFMachPortRef port;
        eventtap::CGEventMask mask = 0;
        eventtap::CGEventTapOptions options = eventtap::CGEventTapOptions::defaultTap;
        eventtap::CGEventTapCallBack callback = nullptr;
        void* userInfo = nullptr;
        bool isEnabled = true;
        bool refusalPending = false;
        std::shared_ptr<RunLoopSource> source;
        std::deque<Pending> events;
        std::deque<eventtap::CGEventType> notifications;
    };

    void onKey(const xcb_key_press_event_t& key, bool isPress);
    std::optional<eventtap::CGEvent> tapEvent(const xcb_key_press_event_t& key, bool isPress,
                                              bool isRepeat) const;
    // After the taps: the hot keys, else the client in front.
    void passOn(const xcb_key_press_event_t& key);
    bool deliverToHotKeys(const xcb_key_press_event_t& key);
    void dispatchHotKey(hotkeys::EventHotKeyID id, std::uint32_t kind);
    void sendToFocus(const xcb_key_press_event_t& key) const;

    Tap* findTap(eventtap::CFMachPortRef port);
    const Tap* findTap(eventtap::CFMachPortRef port) const;
    void performTap(eventtap::CFMachPortRef port);
    void flush(Tap& tap);
    // Holds the keyboard exactly while some tap is enabled.
    void updateGrab();
    void refuseGrab();
    // Back on the main thread after the watchdog let the grab go.
    void grabTimedOut();
    void keymapChanged();
    void rebindHotKeys();
    // Grabs the combination in every state of the locks, or in none: the error of the one
    // refused.
    std::optional<std::uint8_t> grabVariants(xcb_keycode_t key, std::uint16_t modifiers);
    void ungrabVariants(xcb_keycode_t key, std::uint16_t modifiers);

    XConnection& connection_;
    MainQueue& queue_;
    std::unique_ptr<xkb_context, void (*)(xkb_context*)> context_;
    std::optional<X11KeyboardMap::Extension> extension_;
    std::unique_ptr<X11KeyboardMap> keymap_;
    bool keymapReadPending_ = false;
    std::uint64_t handlerID_ = 0;
    std::uint64_t watcherID_ = 0;
    std::uint64_t nextReference_ = 1;

    std::vector<Handler> handlers_; // in installation order
    std::vector<HotKey> hotKeys_;
    std::map<xcb_keycode_t, hotkeys::EventHotKeyID> hotKeysDown_;
    std::map<std::uint64_t, hotkeys::EventHotKeyID> liveEvents_;

    std::vector<Tap> taps_; // in the taps' order
    bool grabbed_ = false;
    std::set<xcb_keycode_t> keysDown_;
    std::atomic<xcb_timestamp_t> lastKeyTime_{XCB_CURRENT_TIME};
    X11KeyboardWatchdog watchdog_{grabWatchdogLimit};

    // Jobs and sources hold this weakly: they do nothing once the keyboard is gone.
    std::shared_ptr<X11Keyboard*> alive_ = std::make_shared<X11Keyboard*>(this);
};

} // namespace ferrow::platform::x11
