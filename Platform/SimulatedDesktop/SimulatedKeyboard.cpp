/*
 * Steps add key events to one queue under mutex_, and a single carrier takes the head event along
 * on the main queue. route() picks the next tap that admits the event and signals its source;
 * performTap() then calls the tap back and returns to route(), until no tap is left and
 * deliverPastTaps() gives the event to a hot key or to an app's log. busy_ and waitingAt_ record
 * who has the head event, so that it is never carried twice. Methods that need to start a carrier
 * raise `start` under the lock and call schedule() after releasing it, since the mutex is not
 * recursive and foreign code is called without it.
 */
#include "SimulatedDesktop/SimulatedKeyboard.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace ferrow::platform::simulated {

namespace et = eventtap;
namespace hk = hotkeys;

namespace {

struct ModifierKey {
    et::CGEventFlags flag;
    std::uint16_t keyCode;
};

// In the order in which a change of several is sent.
constexpr std::array<ModifierKey, 6> modifierKeys{{
    {et::kCGEventFlagMaskCommand, 55},
    {et::kCGEventFlagMaskShift, 56},
    {et::kCGEventFlagMaskAlternate, 58},
    {et::kCGEventFlagMaskControl, 59},
    {et::kCGEventFlagMaskAlphaShift, 57},
    {et::kCGEventFlagMaskSecondaryFn, 63},
}};

// Must name the same flags as modifierKeys: one that stood only here would pass the check in
// changeModifiers() and then be ignored without an event.
constexpr et::CGEventFlags heldModifierMask =
    et::kCGEventFlagMaskCommand | et::kCGEventFlagMaskShift | et::kCGEventFlagMaskAlternate |
    et::kCGEventFlagMaskControl | et::kCGEventFlagMaskAlphaShift | et::kCGEventFlagMaskSecondaryFn;

// The flags a key carries of itself: the arrows, the keypad's keys.
et::CGEventFlags keyFlags(std::uint16_t keyCode) {
    // These flags go into the event only, never into held_: key 124 pressed with nothing held
    // carries both, while heldFlags() still answers 0.
    if (keyCode >= 123 && keyCode <= 126)
        return et::kCGEventFlagMaskNumericPad | et::kCGEventFlagMaskSecondaryFn;
    // The codes have gaps, so a range test would not do: 89 and 91 are in the list, 90 is not.
    constexpr std::array<std::uint16_t, 18> keypad{65, 67, 69, 71, 75, 76, 78, 81, 82,
                                                   83, 84, 85, 86, 87, 88, 89, 91, 92};
    if (std::ranges::find(keypad, keyCode) != keypad.end())
        return et::kCGEventFlagMaskNumericPad;
    return 0;
}

et::CGEvent keyEvent(et::CGEventType type, std::int64_t keyCode, et::CGEventFlags flags,
                     bool isRepeat = false) {
    et::CGEvent event(type, flags);
    event.setIntegerValueField(et::kCGKeyboardEventKeycode, keyCode);
    event.setIntegerValueField(et::kCGKeyboardEventAutorepeat, isRepeat ? 1 : 0);
    return event;
}

// The key code keeps its 64 bits here, so an event posted with a code outside the 16-bit range is
// still logged as it came.
KeyInput input(const et::CGEvent& event) {
    return {event.type(), event.integerValueField(et::kCGKeyboardEventKeycode), event.flags(),
            event.integerValueField(et::kCGKeyboardEventAutorepeat) != 0};
}

bool isKeyPressOrRelease(et::CGEventType type) {
    return type == et::CGEventType::keyDown || type == et::CGEventType::keyUp;
}

bool inMask(et::CGEventMask mask, et::CGEventType type) {
    const auto bit = static_cast<std::uint32_t>(type);
    // The bound comes first because shifting a 64-bit one by 64 or more is undefined; a type with
    // such a value is in no mask. Type 10, for example, tests the bit 1024.
    return bit < 64 && (mask & (et::CGEventMask{1} << bit)) != 0;
}

std::optional<std::uint16_t> keyCodeOf(const et::CGEvent& event) {
    auto code = event.integerValueField(et::kCGKeyboardEventKeycode);
    // Without the check a cast would wrap: 65536 would pass for key 0. An event without a usable
    // code matches no hot key and goes on to the app.
    if (code < 0 || code > 0xFFFF)
        return std::nullopt;
    return static_cast<std::uint16_t>(code);
}

// Callers hold mutex_ or not; a lock_guard releases it as the exception leaves. They call this
// before they have changed anything, so a refused step leaves the keyboard as it was.
[[noreturn]] void fail(const char* what) {
    throw std::logic_error(what);
}

} // namespace

std::uint32_t carbonModifiers(et::CGEventFlags flags) {
    // Flags without a Carbon counterpart here drop out. An arrow key pressed with shift carries
    // shift, numeric-pad and Fn, and comes out as shiftKey alone, so it can match a hot key
    // registered with just that.
    std::uint32_t mask = 0;
    if (flags & et::kCGEventFlagMaskCommand)
        mask |= hk::cmdKey;
    if (flags & et::kCGEventFlagMaskShift)
        mask |= hk::shiftKey;
    if (flags & et::kCGEventFlagMaskAlternate)
        mask |= hk::optionKey;
    if (flags & et::kCGEventFlagMaskControl)
        mask |= hk::controlKey;
    return mask;
}

std::shared_ptr<SimulatedKeyboard> SimulatedKeyboard::make(MainQueue& queue, CallLog& log,
                                                           Host host) {
    // The constructor is private, which rules out make_shared. A shared owner is needed all the
    // same: jobs are posted with weak_from_this(), and without an owner they would find no
    // keyboard and do nothing.
    return std::shared_ptr<SimulatedKeyboard>(new SimulatedKeyboard(queue, log, std::move(host)));
}

// Steps.

void SimulatedKeyboard::post(et::CGEvent event) {
    // The event is taken as given: neither held_ nor keysDown_ changes, so a key-down posted here
    // does not allow a later release() of that key.
    bool start = false;
    {
        std::lock_guard lock(mutex_);
        postLocked(std::move(event), start);
    }
    if (start)
        schedule();
}

void SimulatedKeyboard::postLocked(et::CGEvent event, bool& start) {
    events_.push_back({std::move(event), std::nullopt});
    // `start` is only ever raised, so several events queued under one lock start one job. While
    // busy_ is set, the present carrier reaches the new event by itself; a second job would carry
    // the head event twice.
    if (!busy_) {
        busy_ = true;
        start = true;
    }
}

void SimulatedKeyboard::changeModifiers(et::CGEventFlags flags, bool& start) {
    if ((flags & ~heldModifierMask) != 0)
        fail("holdModifiers: not a modifier key");
    for (const auto& key : modifierKeys) {
        // The exclusive or leaves the flags that differ, so asking for what is already held sends
        // nothing.
        if (((held_ ^ flags) & key.flag) == 0)
            continue;
        // Changed before the event is made, so each event shows the state reached with it. Going
        // from command to shift sends key 55 with no flags, then key 56 with shift.
        held_ ^= key.flag;
        postLocked(keyEvent(et::CGEventType::flagsChanged, key.keyCode, held_), start);
    }
}

void SimulatedKeyboard::holdModifiers(et::CGEventFlags flags) {
    bool start = false;
    {
        std::lock_guard lock(mutex_);
        changeModifiers(flags, start);
    }
    if (start)
        schedule();
}

void SimulatedKeyboard::press(std::uint16_t keyCode) {
    bool start = false;
    {
        std::lock_guard lock(mutex_);
        // insert() reports false when the key is already in the set, which makes this key-down a
        // repeat.
        const bool isRepeat = !keysDown_.insert(keyCode).second;
        postLocked(keyEvent(et::CGEventType::keyDown, keyCode, held_ | keyFlags(keyCode), isRepeat),
                   start);
    }
    if (start)
        schedule();
}

void SimulatedKeyboard::press(std::uint16_t keyCode, et::CGEventFlags modifiers) {
    bool start = false;
    {
        std::lock_guard lock(mutex_);
        // First, so that the modifier events precede the key-down and held_ is up to date for its
        // flags. Unlike in typeKey(), the modifiers stay held afterwards.
        changeModifiers(modifiers, start);
        const bool isRepeat = !keysDown_.insert(keyCode).second;
        postLocked(keyEvent(et::CGEventType::keyDown, keyCode, held_ | keyFlags(keyCode), isRepeat),
                   start);
    }
    if (start)
        schedule();
}

void SimulatedKeyboard::release(std::uint16_t keyCode) {
    bool start = false;
    {
        std::lock_guard lock(mutex_);
        // The erase is both the test and the change. The key-up carries the modifiers held now,
        // which may differ from those at the press.
        if (keysDown_.erase(keyCode) == 0)
            fail("release: the key is not down");
        postLocked(keyEvent(et::CGEventType::keyUp, keyCode, held_ | keyFlags(keyCode)), start);
    }
    if (start)
        schedule();
}

void SimulatedKeyboard::typeKey(std::uint16_t keyCode) {
    // heldFlags() has released the mutex by the time the other overload locks it.
    typeKey(keyCode, heldFlags());
}

void SimulatedKeyboard::typeKey(std::uint16_t keyCode, et::CGEventFlags modifiers) {
    bool start = false;
    {
        std::lock_guard lock(mutex_);
        // Typing does not touch keysDown_, so a key-up sent for a key that is held would leave the
        // set claiming it is still down.
        if (keysDown_.contains(keyCode))
            fail("typeKey: the key is down");
        // All events are queued under one lock, so no other thread's step falls among them. With
        // shift held and command asked for there are six: command on, shift off, key down, key up,
        // command off, shift on.
        const auto before = held_;
        changeModifiers(modifiers, start);
        const auto flags = held_ | keyFlags(keyCode);
        postLocked(keyEvent(et::CGEventType::keyDown, keyCode, flags), start);
        postLocked(keyEvent(et::CGEventType::keyUp, keyCode, flags), start);
        changeModifiers(before, start);
    }
    if (start)
        schedule();
}

void SimulatedKeyboard::sendHotKeyEvent(hk::EventHotKeyID id, std::uint32_t kind) {
    // Goes straight to the handlers without entering events_, so it neither waits for keys under
    // way nor needs a registered hot key.
    queue_.post([weak = weak_from_this(), id, kind] {
        if (auto keyboard = weak.lock())
            keyboard->dispatchHotKey(id, kind);
    });
}

et::CGEventFlags SimulatedKeyboard::heldFlags() const {
    std::lock_guard lock(mutex_);
    return held_;
}

// Faults and state.

void SimulatedKeyboard::setSecureInput(bool on) {
    bool start = false;
    {
        std::lock_guard lock(mutex_);
        // Set before the resumption, because admits() reads it when the event looks for its next
        // tap. A set waitingAt_ means the head event is still queued, so front() is valid below.
        secureInput_ = on;
        // A key on its way to a tap goes past it now.
        if (on && waitingAt_ && isKeyPressOrRelease(events_.front().event.type()))
            resumeIfWaitingAt(*waitingAt_, start);
    }
    if (start)
        schedule();
}

bool SimulatedKeyboard::isSecureInput() const {
    std::lock_guard lock(mutex_);
    return secureInput_;
}

void SimulatedKeyboard::setTapCreationFails(bool fails) {
    std::lock_guard lock(mutex_);
    tapCreationFails_ = fails;
}

void SimulatedKeyboard::setTapSourceCreationFails(bool fails) {
    std::lock_guard lock(mutex_);
    tapSourceCreationFails_ = fails;
}

void SimulatedKeyboard::disableTap(et::CFMachPortRef port, et::CGEventType reason) {
    if (reason != et::CGEventType::tapDisabledByTimeout &&
        reason != et::CGEventType::tapDisabledByUserInput)
        fail("disableTap: not a reason the system gives");
    bool start = false;
    std::shared_ptr<RunLoopSource> source;
    {
        std::lock_guard lock(mutex_);
        auto tap = findTap(port);
        if (!tap)
            fail("disableTap: no such tap");
        // Disabled before the event is resumed, or route() would choose this tap again.
        tap->isEnabled = false;
        // Queued before the signal, so that performTap() finds it. With no source yet, it stays in
        // the tap's queue.
        tap->notifications.push_back(reason);
        source = tap->source;
        resumeIfWaitingAt(port, start);
    }
    if (source)
        source->signal();
    if (start)
        schedule();
}

void SimulatedKeyboard::setHandlerInstallFailure(std::optional<hk::OSStatus> status) {
    std::lock_guard lock(mutex_);
    handlerInstallFailure_ = status;
}

void SimulatedKeyboard::holdHotKeyElsewhere(std::uint32_t keyCode, std::uint32_t modifiers) {
    std::lock_guard lock(mutex_);
    // Reduced to the four modifiers that carbonModifiers() can yield; an entry with any other bit
    // would never match an event.
    heldElsewhere_.insert({keyCode, modifiers & carbonModifiers(heldModifierMask)});
}

void SimulatedKeyboard::setHotKeyParameterUnreadable(bool unreadable) {
    std::lock_guard lock(mutex_);
    parameterUnreadable_ = unreadable;
}

// Queries.

std::vector<KeyInput> SimulatedKeyboard::inputLog(std::int32_t pid) const {
    std::lock_guard lock(mutex_);
    // A process without input gives an empty list. Process 0 holds what arrived while no app was
    // in front.
    auto found = inputLogs_.find(pid);
    return found == inputLogs_.end() ? std::vector<KeyInput>{} : found->second;
}

std::vector<KeyInput> SimulatedKeyboard::swallowed() const {
    std::lock_guard lock(mutex_);
    return swallowed_;
}

std::vector<TapInfo> SimulatedKeyboard::taps() const {
    std::lock_guard lock(mutex_);
    std::vector<TapInfo> result;
    for (const auto& tap : taps_)
        result.push_back({tap.port, tap.isEnabled, tap.mask, tap.options, tap.source != nullptr});
    return result;
}

std::vector<HotKeyInfo> SimulatedKeyboard::hotKeys() const {
    std::lock_guard lock(mutex_);
    return hotKeys_;
}

std::vector<HandlerInfo> SimulatedKeyboard::handlers() const {
    std::lock_guard lock(mutex_);
    return handlers_;
}

// Under mutex_.

SimulatedKeyboard::Tap* SimulatedKeyboard::findTap(et::CFMachPortRef port) {
    // The pointer leads into a vector, so it holds only while mutex_ is locked and taps_ is
    // unchanged.
    auto found = std::ranges::find(taps_, port, &Tap::port);
    return found == taps_.end() ? nullptr : &*found;
}

bool SimulatedKeyboard::admits(const Tap& tap, const Pending& pending) const {
    const auto type = pending.event.type();
    // The rank must be strictly greater: an event that passed rank 2 may go to rank 3, but not to
    // 2 again, nor to 1. Secure input hides presses and releases only; modifier changes still
    // reach the tap.
    return tap.isEnabled && (!pending.passed || tap.rank > *pending.passed) &&
           inMask(tap.mask, type) && !(secureInput_ && isKeyPressOrRelease(type));
}

void SimulatedKeyboard::resumeIfWaitingAt(et::CFMachPortRef port, bool& start) {
    if (waitingAt_ != port)
        return;
    // A signal already sent to the source then finds nothing to take. `start` is raised directly
    // because busy_ is still set, so postLocked() would not raise it.
    waitingAt_.reset();
    start = true;
}

std::optional<hk::EventHotKeyID> SimulatedKeyboard::hotKeyFor(const et::CGEvent& event) const {
    auto keyCode = keyCodeOf(event);
    if (!keyCode)
        return std::nullopt;
    const auto modifiers = carbonModifiers(event.flags());
    // Both sides are reduced to the same four modifiers, so Caps Lock or Fn does not prevent a
    // match. The first match in the list wins.
    auto found = std::ranges::find_if(hotKeys_, [&](const HotKeyInfo& hotKey) {
        return hotKey.keyCode == *keyCode &&
               (hotKey.modifiers & carbonModifiers(heldModifierMask)) == modifiers;
    });
    return found == hotKeys_.end() ? std::nullopt : std::optional(found->id);
}

bool SimulatedKeyboard::isHeldElsewhere(const et::CGEvent& event) const {
    auto keyCode = keyCodeOf(event);
    return keyCode && heldElsewhere_.contains({*keyCode, carbonModifiers(event.flags())});
}

// On the main thread.

void SimulatedKeyboard::schedule() {
    queue_.post([weak = weak_from_this()] {
        if (auto keyboard = weak.lock())
            keyboard->route();
    });
}

void SimulatedKeyboard::route() {
    // One job carries as many events as it can, and ends when the queue is empty, a tap has to
    // take the head, or a hot-key job takes over.
    for (;;) {
        std::shared_ptr<RunLoopSource> source;
        std::optional<et::CGEvent> arrived;
        {
            std::lock_guard lock(mutex_);
            if (events_.empty()) {
                // Cleared under the lock that saw the queue empty: a step on another thread either
                // adds its event before this and is seen, or finds busy_ false and starts a new
                // job.
                busy_ = false;
                return;
            }
            auto& head = events_.front();
            // taps_ is sorted by rank, so the first that admits the event is the next on its way.
            auto tap =
                std::ranges::find_if(taps_, [&](const Tap& tap) { return admits(tap, head); });
            if (tap != taps_.end()) {
                // Its source takes the event on; until the source exists, it waits.
                waitingAt_ = tap->port;
                // Copied so that it can be signalled after the lock is released, even if the tap
                // is gone by then.
                source = tap->source;
            } else {
                // busy_ stays set though the event has left the queue, so events posted during its
                // delivery wait for this loop.
                arrived = std::move(head.event);
                events_.pop_front();
            }
        }
        if (!arrived) {
            if (source)
                source->signal();
            return;
        }
        if (deliverPastTaps(*arrived))
            return;
    }
}

void SimulatedKeyboard::performTap(et::CFMachPortRef port) {
    for (;;) {
        et::CGEventTapCallBack callback = nullptr;
        void* userInfo = nullptr;
        bool listensOnly = false;
        std::optional<et::CGEventType> notification;
        std::optional<et::CGEvent> event;
        bool passes = false;
        {
            std::lock_guard lock(mutex_);
            auto tap = findTap(port);
            if (!tap)
                return;
            callback = tap->callback;
            userInfo = tap->userInfo;
            listensOnly = tap->options == et::CGEventTapOptions::listenOnly;
            // Notifications go first, one for each turn of the loop, so the callback learns that
            // its tap was disabled before it sees another event.
            if (!tap->notifications.empty()) {
                notification = tap->notifications.front();
                tap->notifications.pop_front();
            } else if (waitingAt_ == port) {
                // Cleared before the callback runs: if the callback disables its own tap or turns
                // secure input on, no second job is started for the event it is holding.
                waitingAt_.reset();
                auto& head = events_.front();
                // route() chose the tap under an earlier lock, so the choice is tested again. If
                // it no longer holds, the event stays at the head and route() looks for another
                // taker.
                if (admits(*tap, head)) {
                    // The callback gets a copy; the original stays at the head of the queue, which
                    // keeps later events behind it.
                    head.passed = tap->rank;
                    event = head.event;
                } else {
                    passes = true;
                }
            } else {
                return;
            }
        }
        if (notification) {
            et::CGEvent sent(*notification);
            callback(port.value, *notification, &sent, userInfo);
            continue;
        }
        if (passes) {
            route();
            return;
        }
        // Called without the lock, so the callback may itself use the keyboard. It may change the
        // copy and return it, or return null to swallow the event.
        const et::CGEvent* answer = callback(port.value, event->type(), &*event, userInfo);
        {
            std::lock_guard lock(mutex_);
            // Still the same event: steps only append, and no other carrier runs meanwhile.
            auto& head = events_.front();
            if (listensOnly) {
                // Its answer counts for nothing.
            } else if (!answer) {
                // Logs the event as it reached this tap, without what the callback did to its
                // copy.
                swallowed_.push_back(input(head.event));
                events_.pop_front();
            } else {
                // Later taps, the hot keys and the app see the changed event; a new key code here
                // can thus fire a different hot key.
                head.event = *answer;
            }
        }
        route();
        return;
    }
}

bool SimulatedKeyboard::deliverPastTaps(const et::CGEvent& event) {
    std::optional<hk::EventHotKeyID> fired;
    std::uint32_t kind = hk::kEventHotKeyPressed;
    {
        std::lock_guard lock(mutex_);
        auto keyCode = keyCodeOf(event);
        if (event.type() == et::CGEventType::keyDown && keyCode) {
            // The id is kept by key code, so the release fires for the same hot key even if the
            // modifiers were let go first. A repeated key-down fires as pressed again.
            if ((fired = hotKeyFor(event)))
                hotKeysDown_[*keyCode] = *fired;
            else if (isHeldElsewhere(event)) {
                // Remembered so that the release disappears too; neither reaches a handler or an
                // app's log.
                keysDownElsewhere_.insert(*keyCode);
                return false;
            }
        } else if (event.type() == et::CGEventType::keyUp && keyCode) {
            if (auto down = hotKeysDown_.find(*keyCode); down != hotKeysDown_.end()) {
                fired = down->second;
                kind = hk::kEventHotKeyReleased;
                hotKeysDown_.erase(down);
            } else if (keysDownElsewhere_.erase(*keyCode) != 0) {
                return false;
            }
        }
    }
    if (fired) {
        // The handlers run in a job of their own, and route() goes on only after them; this keeps
        // the next key waiting until they are done.
        queue_.post([weak = weak_from_this(), id = *fired, kind] {
            if (auto keyboard = weak.lock()) {
                keyboard->dispatchHotKey(id, kind);
                keyboard->route();
            }
        });
        return true;
    }
    // Asked before locking, as it is the host's code.
    auto front = host_.frontApp ? host_.frontApp() : std::nullopt;
    std::lock_guard lock(mutex_);
    inputLogs_[front.value_or(0)].push_back(input(event));
    return false;
}

// As the Carbon Event Manager does: the handler installed last is called first, and one that
// does not handle the event passes it on to the one before.
void SimulatedKeyboard::dispatchHotKey(hk::EventHotKeyID id, std::uint32_t kind) {
    std::vector<HandlerInfo> handlers;
    hk::EventRef event;
    {
        std::lock_guard lock(mutex_);
        // A copy, because handlers may install or remove others while they run. One installed
        // meanwhile is not called for this event.
        handlers = handlers_;
        event = hk::EventRef{nextReference_++};
        // The id can be looked up by this reference only while the dispatch lasts. Each dispatch
        // takes a new number, so entries do not collide.
        liveEvents_[event.value] = {id};
    }
    const hk::EventTypeSpec type{hk::kEventClassKeyboard, kind};
    for (auto handler = handlers.rbegin(); handler != handlers.rend(); ++handler) {
        if (std::ranges::find(handler->types, type) == handler->types.end())
            continue;
        {
            // One removed by a handler before it is not called.
            std::lock_guard lock(mutex_);
            if (std::ranges::find(handlers_, handler->reference, &HandlerInfo::reference) ==
                handlers_.end())
                continue;
        }
        auto status =
            handler->handler(hk::EventHandlerCallRef{event.value}, event, handler->userData);
        // Any other status ends the dispatch, an error as well as success.
        if (status != hk::eventNotHandledErr)
            break;
    }
    std::lock_guard lock(mutex_);
    liveEvents_.erase(event.value);
}

} // namespace ferrow::platform::simulated
