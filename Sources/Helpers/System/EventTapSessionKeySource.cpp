/*
 * Passes key presses and modifier changes to the input handler while the tap runs, and holds back
 * the presses it consumes. start creates the tap, attaches its source to the main queue and
 * enables it; events then reach handle through the static callback. Returning the event lets it
 * continue, and returning null drops it. swallowedKeys_ links a dropped press to its later
 * release; stop clears it together with the tap and source, so that start can begin afresh.
 */
#include "Helpers/System/EventTapSessionKeySource.h"

#include <algorithm>
#include <cassert>

namespace ferrow {

namespace et = platform::eventtap;

namespace {

std::uint16_t keyCode(const et::CGEvent* event) {
    auto code = et::CGEventGetIntegerValueField(event, et::kCGKeyboardEventKeycode);
    // Clamped before narrowing, so an outsized value cannot wrap round to another key: 65537
    // becomes 65535, not 1.
    return static_cast<std::uint16_t>(std::clamp<std::int64_t>(code, 0, 0xFFFF));
}

} // namespace

EventTapSessionKeySource::EventTapSessionKeySource(et::EventTap& eventTap,
                                                   platform::MainQueue& mainQueue)
    : eventTap_(eventTap), mainQueue_(mainQueue) {}

// The tap's user information is this object: it must not outlive it.
EventTapSessionKeySource::~EventTapSessionKeySource() {
    stop();
}

void EventTapSessionKeySource::checkThread() const {
    assert(std::this_thread::get_id() == thread_ && "the session key source is main-thread only");
}

ModifierSet EventTapSessionKeySource::modifiers(et::CGEventFlags flags) {
    ModifierSet result;
    if (flags & et::kCGEventFlagMaskCommand)
        result.insert(ModifierSet::command);
    if (flags & et::kCGEventFlagMaskAlternate)
        result.insert(ModifierSet::option);
    if (flags & et::kCGEventFlagMaskControl)
        result.insert(ModifierSet::control);
    if (flags & et::kCGEventFlagMaskShift)
        result.insert(ModifierSet::shift);
    return result;
}

bool EventTapSessionKeySource::start() {
    checkThread();
    // A second tap would overwrite the reference to the first, which stop could then no longer
    // invalidate.
    if (tap_)
        return true;
    // The default option makes this an active tap, which may drop events; a listen-only tap could
    // not. Placed at the head, it sees keys before the taps already there.
    auto tap = eventTap_.tapCreate(et::CGEventTapLocation::sessionEventTap,
                                   et::CGEventTapPlacement::headInsertEventTap,
                                   et::CGEventTapOptions::defaultTap, eventMask, &callback, this);
    std::shared_ptr<platform::RunLoopSource> source;
    if (tap && *tap)
        source = eventTap_.machPortCreateRunLoopSource(*tap, 0);
    if (!source) {
        // An enabled tap that nobody serves would hold up every key until the system gave up.
        if (tap && *tap)
            eventTap_.machPortInvalidate(*tap);
        log_.error("The session key tap could not be created");
        return false;
    }
    // The source is attached before the tap is enabled, so events are served from the start. The
    // members are set last, which leaves a failed start in the stopped state.
    mainQueue_.addSource(source);
    eventTap_.tapEnable(*tap, true);
    tap_ = *tap;
    source_ = std::move(source);
    return true;
}

void EventTapSessionKeySource::stop() {
    checkThread();
    if (!tap_)
        return;
    // Disabling comes first so that no new events are sent here while the source is detached and
    // the port invalidated.
    eventTap_.tapEnable(*tap_, false);
    if (source_)
        mainQueue_.removeSource(source_);
    eventTap_.machPortInvalidate(*tap_);
    tap_.reset();
    source_.reset();
    // An entry left over would swallow the release of a key whose press passed through after a
    // restart.
    swallowedKeys_.clear();
}

// Asks the system for the present state instead of tracking events, so it also works while the tap
// is stopped.
ModifierSet EventTapSessionKeySource::currentModifiers() const {
    return modifiers(
        eventTap_.eventSourceFlagsState(et::CGEventSourceStateID::combinedSessionState));
}

et::CGEvent* EventTapSessionKeySource::callback(et::CGEventTapProxy, et::CGEventType type,
                                                et::CGEvent* event, void* userInfo) {
    if (userInfo == nullptr)
        return event;
    return static_cast<EventTapSessionKeySource*>(userInfo)->handle(type, event);
}

et::CGEvent* EventTapSessionKeySource::handle(et::CGEventType type, et::CGEvent* event) {
    checkThread();
    switch (type) {
    case et::CGEventType::keyDown: {
        if (!event || !onInput_)
            return event;
        // A held key sends further presses marked as repeats. Each is offered to the handler, but
        // the set keeps just one entry per key.
        const KeyStroke stroke{
            keyCode(event), modifiers(et::CGEventGetFlags(event)),
            et::CGEventGetIntegerValueField(event, et::kCGKeyboardEventAutorepeat) != 0};
        // A copy: the handler may replace itself, or end the session and stop the tap.
        auto handler = onInput_;
        if (!handler(SessionInput{stroke}))
            return event;
        // A tap stopped meanwhile will not see the release, and the next one must not take it
        // for one it swallowed.
        if (tap_)
            swallowedKeys_.insert(stroke.keyCode);
        return nullptr;
    }
    case et::CGEventType::keyUp:
        // Only a release whose press was swallowed is dropped, and the handler is not told. If key
        // 48 was swallowed, its first release removes the entry and vanishes; another would pass.
        if (event && swallowedKeys_.erase(keyCode(event)) != 0)
            return nullptr;
        return event;
    case et::CGEventType::flagsChanged:
        if (event && onInput_) {
            auto handler = onInput_;
            handler(SessionInput{modifiers(et::CGEventGetFlags(event))});
        }
        return event;
    // The system switches a tap off when its callback takes too long or on user input, and reports
    // it here. Unless enabled again, the tap would receive no more keys; after stop, tap_ is empty
    // and it stays off.
    case et::CGEventType::tapDisabledByTimeout:
    case et::CGEventType::tapDisabledByUserInput:
        if (tap_)
            eventTap_.tapEnable(*tap_, true);
        return event;
    }
    return event;
}

} // namespace ferrow
