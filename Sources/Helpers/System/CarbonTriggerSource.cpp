/*
 * Keeps one set of system-wide hot keys and reports a press by the identifier of its switcher.
 * registerSwitchers replaces the whole set: it drops the old hot keys, makes sure the shared event
 * handler is installed, then appends an entry to registrations_ for each accepted combination. A
 * press arrives at the static handleEvent and goes on to handle, which uses the number in the
 * event as an index into registrations_. Entries may therefore only be appended or cleared
 * together; removing one from the middle would send later presses to the wrong switcher.
 */
#include "Helpers/System/CarbonTriggerSource.h"

#include <array>
#include <cassert>
#include <string>

namespace ferrow {

namespace hk = platform::hotkeys;

CarbonTriggerSource::CarbonTriggerSource(hk::HotKeys& hotKeys) : hotKeys_(hotKeys) {}

CarbonTriggerSource::~CarbonTriggerSource() {
    // A hot key left behind would keep its combination from every app, for nothing.
    unregisterAll();
    if (handler_)
        hotKeys_.removeEventHandler(*handler_);
}

void CarbonTriggerSource::checkThread() const {
    assert(std::this_thread::get_id() == thread_ && "the trigger source is main-thread only");
}

std::uint32_t CarbonTriggerSource::carbonModifiers(ModifierSet modifiers) {
    std::uint32_t mask = 0;
    if (modifiers.contains(ModifierSet::command))
        mask |= hk::cmdKey;
    if (modifiers.contains(ModifierSet::shift))
        mask |= hk::shiftKey;
    if (modifiers.contains(ModifierSet::option))
        mask |= hk::optionKey;
    if (modifiers.contains(ModifierSet::control))
        mask |= hk::controlKey;
    return mask;
}

std::set<platform::UUID>
CarbonTriggerSource::registerSwitchers(const std::vector<SwitcherConfig>& switchers) {
    checkThread();
    switchers_ = switchers;
    // The old hot keys go first, so that numbering restarts at 0 and a combination that moves to
    // another switcher is free again.
    unregisterAll();

    // The pointers lead into switchers_, which must not change while they are in use below.
    std::vector<const SwitcherConfig*> kept;
    for (const auto& switcher : switchers_)
        if (switcher.shortcut)
            kept.push_back(&switcher);

    std::set<platform::UUID> failed;
    // Without the handler no press would arrive, so nothing is registered and every switcher with
    // a shortcut is reported as failed. Those without a shortcut are not failures.
    if (!installHandler()) {
        for (auto switcher : kept)
            failed.insert(switcher->id);
        return failed;
    }
    for (auto switcher : kept) {
        const auto& shortcut = *switcher->shortcut;
        // If everything is accepted, two switchers with shortcuts lacking Shift take entries 0 and
        // 2, and their Shift variants take 1 and 3.
        if (!registerShortcut(shortcut.keyCode, shortcut.modifiers, switcher->id))
            failed.insert(switcher->id);
        // Only logged when refused: the switcher still opens with its own shortcut.
        if (!shortcut.modifiers.contains(ModifierSet::shift))
            registerShortcut(shortcut.keyCode, shortcut.modifiers | ModifierSet::shift,
                             switcher->id);
    }
    return failed;
}

// The references are needed for unregistering, so the entries are cleared last. The event handler
// stays installed for the next set.
void CarbonTriggerSource::unregisterAll() {
    for (const auto& registration : registrations_)
        hotKeys_.unregisterEventHotKey(registration.reference);
    registrations_.clear();
}

bool CarbonTriggerSource::installHandler() {
    // One handler serves all hot keys and survives new registrations. After a failed attempt
    // handler_ is still empty, so the next registerSwitchers tries again.
    if (handler_)
        return true;
    static constexpr std::array<hk::EventTypeSpec, 1> pressed{
        {{hk::kEventClassKeyboard, hk::kEventHotKeyPressed}}};
    hk::EventHandlerRef reference;
    auto status = hotKeys_.installEventHandler(hotKeys_.getEventDispatcherTarget(), &handleEvent,
                                               pressed, this, &reference);
    if (status != hk::noErr || !reference) {
        log_.error("The hot key handler could not be installed (status " + std::to_string(status) +
                   ")");
        return false;
    }
    handler_ = reference;
    return true;
}

bool CarbonTriggerSource::registerShortcut(std::uint16_t keyCode, ModifierSet modifiers,
                                           const platform::UUID& switcherID) {
    // The number is the index the new entry will have. A refused hot key adds no entry, so its
    // number is used again: with 2 entries present, a refusal leaves number 2 for the next
    // attempt.
    const hk::EventHotKeyID id{signature, static_cast<std::uint32_t>(registrations_.size())};
    hk::EventHotKeyRef reference;
    auto status = hotKeys_.registerEventHotKey(keyCode, carbonModifiers(modifiers), id,
                                               hotKeys_.getEventDispatcherTarget(), 0, &reference);
    if (status != hk::noErr || !reference) {
        log_.error("A shortcut could not be registered (status " + std::to_string(status) + ")");
        return false;
    }
    registrations_.push_back({reference, switcherID});
    return true;
}

hk::OSStatus CarbonTriggerSource::handleEvent(hk::EventHandlerCallRef, hk::EventRef event,
                                              void* userData) {
    // The result tells the system that the event was not dealt with here, so it can be offered to
    // other handlers.
    if (!event || userData == nullptr)
        return hk::eventNotHandledErr;
    return static_cast<CarbonTriggerSource*>(userData)->handle(event);
}

hk::OSStatus CarbonTriggerSource::handle(hk::EventRef event) {
    checkThread();
    hk::EventHotKeyID id;
    // The event carries the identifier given at registration. If it cannot be read, the status
    // goes back to the system and no switcher is triggered.
    auto status =
        hotKeys_.getEventParameter(event, hk::kEventParamDirectObject, hk::typeEventHotKeyID,
                                   nullptr, sizeof id, nullptr, &id);
    if (status != hk::noErr)
        return status;
    // The number alone names the entry; the signature is not compared.
    if (id.id < registrations_.size() && onTrigger_) {
        // Copies: the callback may register anew or replace itself.
        auto trigger = onTrigger_;
        auto switcherID = registrations_[id.id].switcherID;
        trigger(switcherID);
    }
    // A press without a matching entry or a trigger callback is still reported as handled.
    return hk::noErr;
}

} // namespace ferrow
