#pragma once

#include "Foundation/RunLoopSource.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

namespace ferrow::platform::eventtap {

// Event types as the platform numbers them; a tap may also be handed a type it does not know.
enum class CGEventType : std::uint32_t {
    keyDown = 10,
    keyUp = 11,
    flagsChanged = 12,
    // Sent through the callback of a tap that the system switched off.
    tapDisabledByTimeout = 0xFFFFFFFE,
    tapDisabledByUserInput = 0xFFFFFFFF,
};

using CGEventMask = std::uint64_t;
constexpr CGEventMask CGEventMaskBit(CGEventType type) {
    return CGEventMask{1} << static_cast<std::uint32_t>(type);
}

using CGEventFlags = std::uint64_t;
inline constexpr CGEventFlags kCGEventFlagMaskAlphaShift = 0x10000; // Caps Lock
inline constexpr CGEventFlags kCGEventFlagMaskShift = 0x20000;
inline constexpr CGEventFlags kCGEventFlagMaskControl = 0x40000;
inline constexpr CGEventFlags kCGEventFlagMaskAlternate = 0x80000; // Option
inline constexpr CGEventFlags kCGEventFlagMaskCommand = 0x100000;
inline constexpr CGEventFlags kCGEventFlagMaskNumericPad = 0x200000;
inline constexpr CGEventFlags kCGEventFlagMaskHelp = 0x400000;
inline constexpr CGEventFlags kCGEventFlagMaskSecondaryFn = 0x800000;
inline constexpr CGEventFlags kCGEventFlagMaskNonCoalesced = 0x100;

using CGEventField = std::uint32_t;
inline constexpr CGEventField kCGKeyboardEventAutorepeat = 8;
inline constexpr CGEventField kCGKeyboardEventKeycode = 9;

enum class CGEventTapLocation : std::uint32_t {
    hidEventTap = 0,
    sessionEventTap = 1,
    annotatedSessionEventTap = 2,
};
enum class CGEventTapPlacement : std::uint32_t { headInsertEventTap = 0, tailAppendEventTap = 1 };
enum class CGEventTapOptions : std::uint32_t { defaultTap = 0, listenOnly = 1 };
enum class CGEventSourceStateID : std::int32_t {
    privateState = -1,
    combinedSessionState = 0,
    hidSystemState = 1,
};

// One event as a tap sees it: its type, integer fields and flags. Fields that were never set
// read as 0.
class CGEvent {
public:
    CGEvent() = default;
    explicit CGEvent(CGEventType type, CGEventFlags flags = 0) : type_(type), flags_(flags) {}

    CGEventType type() const { return type_; }
    void setType(CGEventType type) { type_ = type; }
    CGEventFlags flags() const { return flags_; }
    void setFlags(CGEventFlags flags) { flags_ = flags; }
    std::int64_t integerValueField(CGEventField field) const {
        auto found = fields_.find(field);
        return found == fields_.end() ? 0 : found->second;
    }
    void setIntegerValueField(CGEventField field, std::int64_t value) { fields_[field] = value; }

    friend bool operator==(const CGEvent&, const CGEvent&) = default;

private:
    CGEventType type_ = CGEventType::keyDown;
    CGEventFlags flags_ = 0;
    std::map<CGEventField, std::int64_t> fields_;
};

// CGEventGetType, CGEventGetIntegerValueField and CGEventGetFlags.
inline CGEventType CGEventGetType(const CGEvent* event) {
    return event->type();
}
inline std::int64_t CGEventGetIntegerValueField(const CGEvent* event, CGEventField field) {
    return event->integerValueField(field);
}
inline CGEventFlags CGEventGetFlags(const CGEvent* event) {
    return event->flags();
}

// The tap that is calling; only meaningful during the call.
using CGEventTapProxy = std::uint64_t;

// Called on the main thread, from the tap's run-loop source, for each event of the tap's mask
// and for the tap-disabled notifications. Answers the event to let it go on (the one given, or
// another one, which the backend copies) and null to swallow it. The event lives for the call.
// A plain function, as on the platform: it reaches its object through the user information.
using CGEventTapCallBack = CGEvent* (*)(CGEventTapProxy proxy, CGEventType type, CGEvent* event,
                                        void* userInfo);

// The port of a tap: 0 is none.
struct CFMachPortRef {
    std::uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    friend bool operator==(const CFMachPortRef&, const CFMachPortRef&) = default;
};

// The keyboard event tap and the keyboard state. A tap starts enabled but calls its callback
// only while its run-loop source is added to the main queue; events wait for it meanwhile.
// Called on the main thread.
class EventTap {
public:
    virtual ~EventTap() = default;

    // CGEventTapCreate: nothing when the tap cannot be made (no permission to watch the
    // keyboard, among others).
    virtual std::optional<CFMachPortRef>
    tapCreate(CGEventTapLocation location, CGEventTapPlacement placement, CGEventTapOptions options,
              CGEventMask eventsOfInterest, CGEventTapCallBack callback, void* userInfo) = 0;
    // CFMachPortCreateRunLoopSource: null for a port that is invalid.
    virtual std::shared_ptr<RunLoopSource> machPortCreateRunLoopSource(CFMachPortRef port,
                                                                       std::int64_t order) = 0;
    // CGEventTapEnable and CGEventTapIsEnabled.
    virtual void tapEnable(CFMachPortRef tap, bool enable) = 0;
    virtual bool tapIsEnabled(CFMachPortRef tap) const = 0;
    // CFMachPortInvalidate: the tap is gone for good; its callback is not called again.
    virtual void machPortInvalidate(CFMachPortRef port) = 0;
    // CGEventSourceFlagsState: the modifier flags held at this moment.
    virtual CGEventFlags eventSourceFlagsState(CGEventSourceStateID state) const = 0;
};

} // namespace ferrow::platform::eventtap
