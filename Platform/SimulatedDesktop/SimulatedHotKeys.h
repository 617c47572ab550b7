#pragma once

#include "HotKeys/HotKeys.h"

namespace ferrow::platform::simulated {

class SimulatedKeyboard;

// The hot keys of the simulated keyboard; each call is logged under the platform function's
// name. Only the dispatcher target exists; a combination compares the four modifier masks, so
// Caps Lock does not keep a hot key from firing.
class SimulatedHotKeys final : public hotkeys::HotKeys {
public:
    explicit SimulatedHotKeys(SimulatedKeyboard& keyboard) : keyboard_(keyboard) {}

    hotkeys::EventTargetRef getEventDispatcherTarget() override;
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

    static constexpr hotkeys::EventTargetRef dispatcherTarget{1};

private:
    SimulatedKeyboard& keyboard_;
};

} // namespace ferrow::platform::simulated
