#pragma once

#include "X11/SwitcherBindings.h"

#include <memory>
#include <string>

namespace ferrow::platform::x11 {

// The managers that keep their key bindings in GSettings. gnome: GNOME Shell, Mutter, Metacity
// and Budgie, which share org.gnome.desktop.wm.keybindings; cinnamon: Muffin's
// org.cinnamon.desktop.keybindings.wm, the same keys; mate: Marco's
// org.mate.Marco.global-keybindings, one accelerator a key, "disabled" for none.
enum class GSettingsFamily { gnome, cinnamon, mate };

// The bindings of `family` for the manager named `manager`; null when the family's schema is not
// installed or GIO has no settings store that other programs share (its memory fallback).
std::unique_ptr<SwitcherBindings> makeGSettingsBindings(GSettingsFamily family,
                                                        std::string manager);

} // namespace ferrow::platform::x11
