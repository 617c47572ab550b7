#pragma once

#include "PrivateFunctions/PrivateFunctions.h"
#include "X11/SwitcherBindings.h"
#include "X11/SwitcherRecord.h"

#include <any>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace ferrow::platform::x11 {

// The system switcher's symbolic hot keys on X: the running window manager's own switching
// bindings, switched off by removing them (their originals kept in the record first) and on by
// putting back what the record holds. Answers CGSSetSymbolicHotKeyEnabled and
// CGSIsSymbolicHotKeyEnabled only where the manager's bindings can be changed. The app and its
// guard process each use one; one thread at a time.
class X11SystemSwitcher final : public privatefunctions::SymbolResolver {
public:
    // The manager of the display (nullptr: $DISPLAY), with its record in `recordFolder`.
    static std::unique_ptr<X11SystemSwitcher> open(const char* displayName,
                                                   std::filesystem::path recordFolder);

    // `bindings` null: nothing can be switched.
    X11SystemSwitcher(std::unique_ptr<SwitcherBindings> bindings,
                      std::filesystem::path recordFolder,
                      std::optional<std::string> managerName = std::nullopt);

    bool canControl() const { return bindings_ != nullptr; }
    // As the manager announced itself; nullopt when none did.
    const std::optional<std::string>& managerName() const { return managerName_; }
    // The line for the status item when the switcher cannot be replaced; empty when it can.
    const std::string& unbindByHand() const { return unbindByHand_; }

    // 0 once done (also when there was nothing to do), -1 when nothing could be changed.
    std::int32_t setEnabled(std::int32_t hotKey, bool enabled);
    // On while the manager binds the hot key, or when that cannot be read.
    bool isEnabled(std::int32_t hotKey);

    std::any lookup(std::string_view name) const override;

private:
    std::int32_t switchOff(std::int32_t hotKey);
    std::int32_t switchOn(std::int32_t hotKey);

    std::unique_ptr<SwitcherBindings> bindings_;
    std::optional<SwitcherRecord> record_;
    std::optional<std::string> managerName_;
    std::string unbindByHand_;
};

} // namespace ferrow::platform::x11
