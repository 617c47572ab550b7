#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace ferrow::platform::hotkeys {

using OSStatus = std::int32_t;
using OSType = std::uint32_t;

// The four ASCII letters read as one big-endian 32-bit value, as the platform's 'abcd' literals.
constexpr OSType fourCharCode(const char (&code)[5]) {
    return (OSType(std::uint8_t(code[0])) << 24) | (OSType(std::uint8_t(code[1])) << 16) |
           (OSType(std::uint8_t(code[2])) << 8) | OSType(std::uint8_t(code[3]));
}

inline constexpr OSStatus noErr = 0;
inline constexpr OSStatus paramErr = -50;
inline constexpr OSStatus memFullErr = -108;
inline constexpr OSStatus eventParameterNotFoundErr = -9870;
inline constexpr OSStatus eventNotHandledErr = -9874;
inline constexpr OSStatus eventHotKeyExistsErr = -9878; // the combination is taken
inline constexpr OSStatus eventHotKeyInvalidErr = -9879;

inline constexpr OSType kEventClassKeyboard = fourCharCode("keyb");
inline constexpr std::uint32_t kEventHotKeyPressed = 5;
inline constexpr std::uint32_t kEventHotKeyReleased = 6;

inline constexpr OSType kEventParamDirectObject = fourCharCode("----");
inline constexpr OSType typeEventHotKeyID = fourCharCode("hkid");

// Carbon modifier masks of a hot key.
inline constexpr std::uint32_t cmdKey = 0x0100;
inline constexpr std::uint32_t shiftKey = 0x0200;
inline constexpr std::uint32_t alphaLock = 0x0400;
inline constexpr std::uint32_t optionKey = 0x0800;
inline constexpr std::uint32_t controlKey = 0x1000;

struct EventTypeSpec {
    OSType eventClass = 0;
    std::uint32_t eventKind = 0;
    friend bool operator==(const EventTypeSpec&, const EventTypeSpec&) = default;
};

// Carried by every press of a hot key: 8 bytes, the signature first.
struct EventHotKeyID {
    OSType signature = 0;
    std::uint32_t id = 0;
    friend bool operator==(const EventHotKeyID&, const EventHotKeyID&) = default;
};
static_assert(sizeof(EventHotKeyID) == 8);

// The platform's opaque references: 0 is the null reference; what the value names is the
// backend's.
template <typename Tag> struct Reference {
    std::uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    friend bool operator==(const Reference&, const Reference&) = default;
};
using EventTargetRef = Reference<struct EventTargetTag>;
using EventHandlerRef = Reference<struct EventHandlerTag>;
using EventHandlerCallRef = Reference<struct EventHandlerCallTag>;
using EventHotKeyRef = Reference<struct EventHotKeyTag>;
// Valid only while the handler it is passed to runs.
using EventRef = Reference<struct EventTag>;

// Called on the main thread for each event of the installed types. A plain function, as on the
// platform: it reaches its object through the user data. eventNotHandledErr passes the event on
// to the handler installed before it.
using EventHandlerUPP = OSStatus (*)(EventHandlerCallRef next, EventRef event, void* userData);

// The Carbon Event Manager's system-wide hot keys. A registered combination fires whichever
// application is in front and never reaches it; the presses are delivered to the handlers of
// the dispatcher target on the main queue. Main thread only.
class HotKeys {
public:
    virtual ~HotKeys() = default;

    // GetEventDispatcherTarget.
    virtual EventTargetRef getEventDispatcherTarget() = 0;
    // InstallEventHandler: `userData` is handed to every call of `handler` until it is removed.
    virtual OSStatus installEventHandler(EventTargetRef target, EventHandlerUPP handler,
                                         std::span<const EventTypeSpec> types, void* userData,
                                         EventHandlerRef* outRef) = 0;
    // RemoveEventHandler: no call is made after it returns, not even of a press already queued.
    virtual OSStatus removeEventHandler(EventHandlerRef handler) = 0;
    // RegisterEventHotKey: a combination already registered, by this process or another, gives
    // eventHotKeyExistsErr.
    virtual OSStatus registerEventHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                         EventHotKeyID id, EventTargetRef target,
                                         std::uint32_t options, EventHotKeyRef* outRef) = 0;
    // UnregisterEventHotKey.
    virtual OSStatus unregisterEventHotKey(EventHotKeyRef hotKey) = 0;
    // GetEventParameter: copies the parameter into `outData`, at most `bufferSize` bytes; the
    // actual type and size are written where given.
    virtual OSStatus getEventParameter(EventRef event, OSType name, OSType desiredType,
                                       OSType* outActualType, std::size_t bufferSize,
                                       std::size_t* outActualSize, void* outData) = 0;
};

} // namespace ferrow::platform::hotkeys
