/*
 * Looks up optional system functions by symbol name and hands each out as an optional, empty when
 * the function can't be had. Each accessor passes its own member slot and symbol name to one
 * shared template, which does the lookup once per slot and from then on returns what the slot
 * holds. A caller must test the optional before calling through it.
 */
#include "Helpers/System/PrivateAPI.h"

#include <any>

namespace ferrow {

PrivateAPI::PrivateAPI(const platform::privatefunctions::SymbolResolver& resolver, bool isAllowed)
    : resolver_(resolver), isAllowed_(isAllowed) {}

template <typename Function>
const std::optional<Function>& PrivateAPI::resolved(Member<Function>& member,
                                                    std::string_view name) const {
    // The first caller runs the lookup while others arriving for the same slot wait, so the
    // function is written before anyone reads it and the returned reference needs no lock. Each
    // slot has its own flag, so first uses of different functions don't wait for one another here.
    std::call_once(member.once, [&] {
        // Leaving here still uses up the flag, so the slot stays empty for good.
        if (!isAllowed_)
            return;
        const std::any symbol = resolver_.lookup(name);
        // A symbol of another signature, or an empty one, cannot be called: it counts as missing.
        auto function = std::any_cast<Function>(&symbol);
        if (function && *function)
            member.function = *function;
    });
    return member.function;
}

const std::optional<PrivateAPI::MainConnectionID>& PrivateAPI::mainConnectionID() const {
    return resolved(mainConnectionID_, "CGSMainConnectionID");
}

const std::optional<PrivateAPI::CopyManagedDisplaySpaces>&
PrivateAPI::copyManagedDisplaySpaces() const {
    return resolved(copyManagedDisplaySpaces_, "CGSCopyManagedDisplaySpaces");
}

const std::optional<PrivateAPI::CopyWindowsWithOptionsAndTags>&
PrivateAPI::copyWindowsWithOptionsAndTags() const {
    return resolved(copyWindowsWithOptionsAndTags_, "CGSCopyWindowsWithOptionsAndTags");
}

const std::optional<PrivateAPI::SetSymbolicHotKeyEnabled>&
PrivateAPI::setSymbolicHotKeyEnabled() const {
    return resolved(setSymbolicHotKeyEnabled_, "CGSSetSymbolicHotKeyEnabled");
}

const std::optional<PrivateAPI::IsSymbolicHotKeyEnabled>&
PrivateAPI::isSymbolicHotKeyEnabled() const {
    return resolved(isSymbolicHotKeyEnabled_, "CGSIsSymbolicHotKeyEnabled");
}

const std::optional<PrivateAPI::WindowID>& PrivateAPI::windowID() const {
    return resolved(windowID_, "_AXUIElementGetWindow");
}

const std::optional<PrivateAPI::ElementWithRemoteToken>&
PrivateAPI::elementWithRemoteToken() const {
    return resolved(elementWithRemoteToken_, "_AXUIElementCreateWithRemoteToken");
}

const std::optional<PrivateAPI::ProcessForPID>& PrivateAPI::processForPID() const {
    return resolved(processForPID_, "GetProcessForPID");
}

const std::optional<PrivateAPI::SetFrontProcess>& PrivateAPI::setFrontProcess() const {
    return resolved(setFrontProcess_, "_SLPSSetFrontProcessWithOptions");
}

const std::optional<PrivateAPI::PostEventRecord>& PrivateAPI::postEventRecord() const {
    return resolved(postEventRecord_, "SLPSPostEventRecordTo");
}

} // namespace ferrow
