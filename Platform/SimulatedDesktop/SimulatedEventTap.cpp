/*
 * Creates, enables and removes event taps in the keyboard's shared list, holding nothing itself
 * but the keyboard reference. A caller first makes a tap and gets its port, then asks for that
 * port's run-loop source, whose perform hands control to the keyboard's performTap. Disabling or
 * invalidating a tap lets the keyboard go on if it was waiting there. The list changes under the
 * keyboard's lock; signalling and scheduling come after its release.
 */
#include "SimulatedDesktop/SimulatedEventTap.h"

#include "SimulatedDesktop/SimulatedKeyboard.h"

#include <algorithm>

namespace ferrow::platform::simulated {

namespace et = eventtap;

std::optional<et::CFMachPortRef>
SimulatedEventTap::tapCreate(et::CGEventTapLocation, et::CGEventTapPlacement placement,
                             et::CGEventTapOptions options, et::CGEventMask eventsOfInterest,
                             et::CGEventTapCallBack callback, void* userInfo) {
    keyboard_.log_.record("CGEventTapCreate");
    // Asked before the keyboard's lock is taken: the host answers under the desktop's.
    const bool trusted = !keyboard_.host_.isTrusted || keyboard_.host_.isTrusted();
    std::lock_guard lock(keyboard_.mutex_);
    // A host without an isTrusted function counts as trusted. The call is logged by now, so
    // refused attempts show in the log too.
    if (keyboard_.tapCreationFails_ || !trusted || callback == nullptr)
        return std::nullopt;
    SimulatedKeyboard::Tap tap;
    tap.port = et::CFMachPortRef{keyboard_.nextReference_++};
    tap.mask = eventsOfInterest;
    tap.options = options;
    tap.callback = callback;
    tap.userInfo = userInfo;
    auto& taps = keyboard_.taps_;
    if (placement == et::CGEventTapPlacement::headInsertEventTap) {
        // Ranks rise from front to back without renumbering the taps already there: a first tap
        // gets 0, a second one at the head -1, and one then appended gets 1.
        tap.rank = taps.empty() ? 0 : taps.front().rank - 1;
        taps.insert(taps.begin(), std::move(tap));
        return taps.front().port;
    }
    tap.rank = taps.empty() ? 0 : taps.back().rank + 1;
    taps.push_back(std::move(tap));
    return taps.back().port;
}

std::shared_ptr<RunLoopSource>
SimulatedEventTap::machPortCreateRunLoopSource(et::CFMachPortRef port, std::int64_t) {
    keyboard_.log_.record("CFMachPortCreateRunLoopSource");
    std::shared_ptr<RunLoopSource> source;
    {
        std::lock_guard lock(keyboard_.mutex_);
        auto tap = keyboard_.findTap(port);
        if (!tap || keyboard_.tapSourceCreationFails_)
            return nullptr;
        // A port has one source at most; asking again returns the same one, without a new signal.
        if (tap->source)
            return tap->source;
        // The keyboard owns the tap and the tap owns the source, so a strong capture would form a
        // cycle. With the weak one, a source that outlives the keyboard does nothing.
        tap->source = std::make_shared<RunLoopSource>([weak = keyboard_.weak_from_this(), port] {
            if (auto keyboard = weak.lock())
                keyboard->performTap(port);
        });
        source = tap->source;
        if (keyboard_.waitingAt_ != port && tap->notifications.empty())
            return source;
    }
    // What waited for the source goes on once the source is added.
    source->signal();
    return source;
}

void SimulatedEventTap::tapEnable(et::CFMachPortRef port, bool enable) {
    keyboard_.log_.record("CGEventTapEnable", 0, enable ? "true" : "false");
    bool start = false;
    {
        std::lock_guard lock(keyboard_.mutex_);
        auto tap = keyboard_.findTap(port);
        if (!tap)
            return;
        tap->isEnabled = enable;
        // Disabling the tap must also end a wait at it, and start carries out of the lock whether
        // scheduling is needed.
        if (!enable)
            keyboard_.resumeIfWaitingAt(port, start);
    }
    if (start)
        keyboard_.schedule();
}

bool SimulatedEventTap::tapIsEnabled(et::CFMachPortRef port) const {
    std::lock_guard lock(keyboard_.mutex_);
    auto tap = keyboard_.findTap(port);
    return tap && tap->isEnabled;
}

void SimulatedEventTap::machPortInvalidate(et::CFMachPortRef port) {
    keyboard_.log_.record("CFMachPortInvalidate");
    bool start = false;
    // Released once the lock is: the source may be the queue's last hold on its perform.
    std::shared_ptr<RunLoopSource> source;
    {
        std::lock_guard lock(keyboard_.mutex_);
        auto tap = std::ranges::find(keyboard_.taps_, port, &SimulatedKeyboard::Tap::port);
        if (tap == keyboard_.taps_.end())
            return;
        source = std::move(tap->source);
        keyboard_.taps_.erase(tap);
        keyboard_.resumeIfWaitingAt(port, start);
    }
    if (start)
        keyboard_.schedule();
}

et::CGEventFlags SimulatedEventTap::eventSourceFlagsState(et::CGEventSourceStateID state) const {
    if (state == et::CGEventSourceStateID::privateState)
        return 0;
    return keyboard_.heldFlags();
}

} // namespace ferrow::platform::simulated
