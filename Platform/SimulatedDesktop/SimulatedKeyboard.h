#pragma once

#include "EventTap/EventTap.h"
#include "Foundation/MainQueue.h"
#include "HotKeys/HotKeys.h"
#include "SimulatedDesktop/CallLog.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace ferrow::platform::simulated {

// What reached an app from the keyboard.
struct KeyInput {
    eventtap::CGEventType type = eventtap::CGEventType::keyDown;
    std::int64_t keyCode = 0;
    eventtap::CGEventFlags flags = 0;
    bool isRepeat = false;
    friend bool operator==(const KeyInput&, const KeyInput&) = default;
};

// An event tap as the desktop holds it.
struct TapInfo {
    eventtap::CFMachPortRef port;
    bool isEnabled = true;
    eventtap::CGEventMask mask = 0;
    eventtap::CGEventTapOptions options = eventtap::CGEventTapOptions::defaultTap;
    bool hasSource = false;
    friend bool operator==(const TapInfo&, const TapInfo&) = default;
};

// A registered hot key.
struct HotKeyInfo {
    std::uint32_t keyCode = 0;
    std::uint32_t modifiers = 0;
    hotkeys::EventHotKeyID id;
    hotkeys::EventHotKeyRef reference;
    friend bool operator==(const HotKeyInfo&, const HotKeyInfo&) = default;
};

// An installed hot-key event handler.
struct HandlerInfo {
    hotkeys::EventHandlerRef reference;
    hotkeys::EventHandlerUPP handler = nullptr;
    std::vector<hotkeys::EventTypeSpec> types;
    void* userData = nullptr;
};

// The keyboard of the simulated desktop: the held modifiers and keys, the event taps, the hot
// keys and what reached each app. Every event goes its way on the main queue, one after the
// other, in a fixed order: through the active taps in their order (a tap that swallows it ends
// its way; a tap is skipped while it is disabled, and for key presses and releases while secure
// input is on), then to the hot keys (a registered combination fires the hot-key handlers and
// goes no further, and so does the release of its key), then to the input log of the app in
// front. The next event starts once the previous one has arrived, the hot-key handlers having
// run, so a tap that a handler creates sees the key after it. The held flags are the keyboard's
// own at once, whatever is still on its way.
//
// Any thread may take a step; taps and handlers are called on the main thread with no lock
// held. Jobs and run-loop sources reach the keyboard weakly.
class SimulatedKeyboard : public std::enable_shared_from_this<SimulatedKeyboard> {
public:
    struct Host {
        std::function<std::optional<std::int32_t>()> frontApp;
        std::function<bool()> isTrusted;
    };

    static std::shared_ptr<SimulatedKeyboard> make(MainQueue& queue, CallLog& log, Host host);

    // Steps.
    void post(eventtap::CGEvent event);
    // Sets the held modifier keys (command, shift, option, control, Caps Lock, Fn), with one
    // flags-changed event for each that changes, in that order.
    void holdModifiers(eventtap::CGEventFlags flags);
    // A key-down with the held modifiers; a key already down repeats. Arrow keys carry the
    // numeric-pad and Fn flags besides, keypad keys the numeric-pad flag, as on the platform.
    void press(std::uint16_t keyCode);
    // Holds exactly `modifiers` first.
    void press(std::uint16_t keyCode, eventtap::CGEventFlags modifiers);
    // The key must be down.
    void release(std::uint16_t keyCode);
    // A press and its release.
    void typeKey(std::uint16_t keyCode);
    // With exactly `modifiers` held for it, then back to the modifiers held before.
    void typeKey(std::uint16_t keyCode, eventtap::CGEventFlags modifiers);
    // A hot-key event with any id, as a stray event would come, to the installed handlers.
    void sendHotKeyEvent(hotkeys::EventHotKeyID id, std::uint32_t kind);
    eventtap::CGEventFlags heldFlags() const;

    // Faults and state.
    void setSecureInput(bool on);
    bool isSecureInput() const;
    void setTapCreationFails(bool fails);
    void setTapSourceCreationFails(bool fails);
    void disableTap(eventtap::CFMachPortRef port, eventtap::CGEventType reason);
    void setHandlerInstallFailure(std::optional<hotkeys::OSStatus> status);
    void holdHotKeyElsewhere(std::uint32_t keyCode, std::uint32_t modifiers);
    void setHotKeyParameterUnreadable(bool unreadable);

    // Queries.
    std::vector<KeyInput> inputLog(std::int32_t pid) const;
    std::vector<KeyInput> swallowed() const;
    std::vector<TapInfo> taps() const;
    std::vector<HotKeyInfo> hotKeys() const;
    std::vector<HandlerInfo> handlers() const;

private:
    friend class SimulatedHotKeys;
    friend class SimulatedEventTap;

    struct Tap {
        eventtap::CFMachPortRef port;
        std::int64_t rank = 0; // the taps' order
        eventtap::CGEventMask mask = 0;
        eventtap::CGEventTapOptions options = eventtap::CGEventTapOptions::defaultTap;
        eventtap::CGEventTapCallBack callback = nullptr;
        void* userInfo = nullptr;
        bool isEnabled = true;
        std::shared_ptr<RunLoopSource> source;
        std::deque<eventtap::CGEventType> notifications;
    };
    struct Pending {
        eventtap::CGEvent event;
        // The rank of the last tap it went through: it goes on only to taps behind that one,
        // even when a tap is inserted ahead meanwhile.
        std::optional<std::int64_t> passed;
    };
    struct LiveEvent {
        hotkeys::EventHotKeyID id;
    };

    SimulatedKeyboard(MainQueue& queue, CallLog& log, Host host)
        : queue_(queue), log_(log), host_(std::move(host)) {}

    // Under mutex_.
    Tap* findTap(eventtap::CFMachPortRef port);
    bool admits(const Tap& tap, const Pending& pending) const;
    void postLocked(eventtap::CGEvent event, bool& schedule);
    void resumeIfWaitingAt(eventtap::CFMachPortRef port, bool& schedule);
    void changeModifiers(eventtap::CGEventFlags flags, bool& schedule);
    std::optional<hotkeys::EventHotKeyID> hotKeyFor(const eventtap::CGEvent& event) const;
    bool isHeldElsewhere(const eventtap::CGEvent& event) const;

    // On the main thread, with no lock held.
    void schedule();
    void route();
    void performTap(eventtap::CFMachPortRef port);
    // Answers true when a job now carries the event on.
    bool deliverPastTaps(const eventtap::CGEvent& event);
    void dispatchHotKey(hotkeys::EventHotKeyID id, std::uint32_t kind);

    MainQueue& queue_;
    CallLog& log_;
    Host host_;

    mutable std::mutex mutex_;
    eventtap::CGEventFlags held_ = 0;
    std::set<std::uint16_t> keysDown_;
    bool secureInput_ = false;

    std::uint64_t nextReference_ = 1;
    std::vector<Tap> taps_; // by rank
    bool tapCreationFails_ = false;
    bool tapSourceCreationFails_ = false;

    std::vector<HandlerInfo> handlers_; // in installation order
    std::vector<HotKeyInfo> hotKeys_;
    std::set<std::pair<std::uint32_t, std::uint32_t>> heldElsewhere_;
    std::set<std::uint16_t> keysDownElsewhere_;
    std::map<std::uint16_t, hotkeys::EventHotKeyID> hotKeysDown_; // key code -> the pressed id
    std::optional<hotkeys::OSStatus> handlerInstallFailure_;
    bool parameterUnreadable_ = false;
    std::map<std::uint64_t, LiveEvent> liveEvents_;

    std::deque<Pending> events_;
    // Set from the moment an event is on its way until the queue is empty; exactly one job,
    // tap or hot-key dispatch carries the head event at a time.
    bool busy_ = false;
    // The tap whose source is to take the head event next.
    std::optional<eventtap::CFMachPortRef> waitingAt_;

    std::map<std::int32_t, std::vector<KeyInput>> inputLogs_;
    std::vector<KeyInput> swallowed_;
};

// The Carbon modifier mask of the held flags (command, shift, option, control).
std::uint32_t carbonModifiers(eventtap::CGEventFlags flags);

} // namespace ferrow::platform::simulated
