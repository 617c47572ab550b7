/*
 * Reads and switches a pair of hot keys as one setting, through functions that may each be absent.
 */
#include "Helpers/System/SystemNativeSwitcher.h"

namespace ferrow {

bool SystemNativeSwitcher::canControl() const {
    return api_.setSymbolicHotKeyEnabled() && api_.isSymbolicHotKeyEnabled();
}

bool SystemNativeSwitcher::isNativeSwitcherEnabled() const {
    const auto& isEnabled = api_.isSymbolicHotKeyEnabled();
    if (!isEnabled)
        return true;
    // One disabled key is enough to report off: with 1 on and 2 off the result is false.
    for (auto hotKey : PrivateAPI::nativeSwitcherHotKeys)
        if (!(*isEnabled)(hotKey))
            return false;
    return true;
}

void SystemNativeSwitcher::setNativeSwitcherEnabled(bool enabled) {
    const auto& setEnabled = api_.setSymbolicHotKeyEnabled();
    if (!setEnabled)
        return;
    for (auto hotKey : PrivateAPI::nativeSwitcherHotKeys)
        (*setEnabled)(hotKey, enabled);
}

} // namespace ferrow
