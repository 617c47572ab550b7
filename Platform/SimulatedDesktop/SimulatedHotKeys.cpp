/*
 * Answers hot-key calls from lists kept in the keyboard and guarded by its lock: handlers,
 * registered combinations and live events. Installing or registering adds an entry and hands out a
 * reference, by which the matching removal call finds it again. While an event is live,
 * getEventParameter reads the hot key's ID from it. Failures come back as status codes and leave
 * the lists unchanged.
 */
#include "SimulatedDesktop/SimulatedHotKeys.h"

#include "SimulatedDesktop/SimulatedKeyboard.h"

#include <algorithm>
#include <cstring>

namespace ferrow::platform::simulated {

namespace hk = hotkeys;

namespace {

constexpr std::uint32_t modifierMask = hk::cmdKey | hk::shiftKey | hk::optionKey | hk::controlKey;

} // namespace

hk::EventTargetRef SimulatedHotKeys::getEventDispatcherTarget() {
    return dispatcherTarget;
}

hk::OSStatus SimulatedHotKeys::installEventHandler(hk::EventTargetRef target,
                                                   hk::EventHandlerUPP handler,
                                                   std::span<const hk::EventTypeSpec> types,
                                                   void* userData, hk::EventHandlerRef* outRef) {
    keyboard_.log_.record("InstallEventHandler");
    std::lock_guard lock(keyboard_.mutex_);
    // A set failure is returned before the arguments are looked at, so it wins even over a wrong
    // target.
    if (keyboard_.handlerInstallFailure_)
        return *keyboard_.handlerInstallFailure_;
    if (target != dispatcherTarget || handler == nullptr)
        return hk::paramErr;
    hk::EventHandlerRef reference{keyboard_.nextReference_++};
    // The types are copied because the span only borrows the caller's array, which may be gone
    // after this call.
    keyboard_.handlers_.push_back(
        {reference, handler, std::vector<hk::EventTypeSpec>(types.begin(), types.end()), userData});
    if (outRef)
        *outRef = reference;
    return hk::noErr;
}

hk::OSStatus SimulatedHotKeys::removeEventHandler(hk::EventHandlerRef handler) {
    keyboard_.log_.record("RemoveEventHandler");
    std::lock_guard lock(keyboard_.mutex_);
    // An erase count of zero means the reference is unknown, so removing the same handler twice
    // gives paramErr the second time.
    if (std::erase_if(keyboard_.handlers_, [&](const HandlerInfo& installed) {
            return installed.reference == handler;
        }) == 0)
        return hk::paramErr;
    return hk::noErr;
}

hk::OSStatus SimulatedHotKeys::registerEventHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                                   hk::EventHotKeyID id, hk::EventTargetRef target,
                                                   std::uint32_t, hk::EventHotKeyRef* outRef) {
    keyboard_.log_.record("RegisterEventHotKey");
    std::lock_guard lock(keyboard_.mutex_);
    if (target != dispatcherTarget || outRef == nullptr)
        return hk::paramErr;
    // Key 12 with cmdKey plus a bit outside the mask is the same combination as key 12 with cmdKey
    // alone, so the second registration is refused.
    const auto combination = modifiers & modifierMask;
    const bool taken = std::ranges::any_of(keyboard_.hotKeys_, [&](const HotKeyInfo& hotKey) {
        return hotKey.keyCode == keyCode && (hotKey.modifiers & modifierMask) == combination;
    });
    if (taken || keyboard_.heldElsewhere_.contains({keyCode, combination}))
        return hk::eventHotKeyExistsErr;
    hk::EventHotKeyRef reference{keyboard_.nextReference_++};
    // The modifiers are stored unmasked, which is why the search above masks both sides.
    keyboard_.hotKeys_.push_back({keyCode, modifiers, id, reference});
    *outRef = reference;
    return hk::noErr;
}

hk::OSStatus SimulatedHotKeys::unregisterEventHotKey(hk::EventHotKeyRef hotKey) {
    keyboard_.log_.record("UnregisterEventHotKey");
    std::lock_guard lock(keyboard_.mutex_);
    if (std::erase_if(keyboard_.hotKeys_, [&](const HotKeyInfo& registered) {
            return registered.reference == hotKey;
        }) == 0)
        return hk::eventHotKeyInvalidErr;
    return hk::noErr;
}

hk::OSStatus SimulatedHotKeys::getEventParameter(hk::EventRef event, hk::OSType name,
                                                 hk::OSType desiredType, hk::OSType* outActualType,
                                                 std::size_t bufferSize, std::size_t* outActualSize,
                                                 void* outData) {
    hk::EventHotKeyID id;
    {
        std::lock_guard lock(keyboard_.mutex_);
        // The ID is copied out under the lock, since the entry could go once it is released; an
        // event that is no longer live gives paramErr.
        auto live = keyboard_.liveEvents_.find(event.value);
        if (live == keyboard_.liveEvents_.end())
            return hk::paramErr;
        if (keyboard_.parameterUnreadable_ || name != hk::kEventParamDirectObject ||
            desiredType != hk::typeEventHotKeyID)
            return hk::eventParameterNotFoundErr;
        id = live->second.id;
    }
    if (outData == nullptr)
        return hk::paramErr;
    // A buffer smaller than the ID receives only its leading bytes, while outActualSize still
    // reports the full size.
    std::memcpy(outData, &id, std::min(bufferSize, sizeof id));
    if (outActualType)
        *outActualType = hk::typeEventHotKeyID;
    if (outActualSize)
        *outActualSize = sizeof id;
    return hk::noErr;
}

} // namespace ferrow::platform::simulated
