#pragma once

#include "Foundation/Log.h"
#include "HotKeys/HotKeys.h"
#include "Protocols/TriggerSource.h"

#include <optional>
#include <thread>

namespace ferrow {

// The switchers' shortcuts as Carbon hot keys, which fire whichever app is in front. Every
// shortcut without Shift also gets its Shift variant for the same switcher, so that a press with
// Shift opens it stepping backwards. A hot key's number is its entry in the registrations, so a
// press needs no further table. Main thread only; the handler is removed and the hot keys
// unregistered when the source goes, so neither the user data nor a hot key outlives it.
class CarbonTriggerSource final : public TriggerSource {
public:
    // "FRRW", the signature of every hot key registered here.
    static constexpr platform::hotkeys::OSType signature = platform::hotkeys::fourCharCode("FRRW");

    explicit CarbonTriggerSource(platform::hotkeys::HotKeys& hotKeys);
    CarbonTriggerSource(const CarbonTriggerSource&) = delete;
    CarbonTriggerSource& operator=(const CarbonTriggerSource&) = delete;
    ~CarbonTriggerSource() override;

    const Handler& onTrigger() const override { return onTrigger_; }
    void setOnTrigger(Handler handler) override { onTrigger_ = std::move(handler); }
    std::set<platform::UUID>
    registerSwitchers(const std::vector<SwitcherConfig>& switchers) override;

    // command, shift, option and control as cmdKey, shiftKey, optionKey and controlKey; other
    // bits are dropped.
    static std::uint32_t carbonModifiers(ModifierSet modifiers);

private:
    struct Registration {
        platform::hotkeys::EventHotKeyRef reference;
        platform::UUID switcherID;
    };

    static platform::hotkeys::OSStatus handleEvent(platform::hotkeys::EventHandlerCallRef next,
                                                   platform::hotkeys::EventRef event,
                                                   void* userData);
    platform::hotkeys::OSStatus handle(platform::hotkeys::EventRef event);
    bool installHandler();
    bool registerShortcut(std::uint16_t keyCode, ModifierSet modifiers,
                          const platform::UUID& switcherID);
    void unregisterAll();
    void checkThread() const;

    platform::hotkeys::HotKeys& hotKeys_;
    Handler onTrigger_;
    std::vector<Registration> registrations_;
    std::vector<SwitcherConfig> switchers_;
    std::optional<platform::hotkeys::EventHandlerRef> handler_;
    platform::Log log_{"com.ferrow.app", "Trigger"};
    std::thread::id thread_ = std::this_thread::get_id();
};

} // namespace ferrow
