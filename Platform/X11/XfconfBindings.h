#pragma once

#include "X11/SwitcherBindings.h"

#include <memory>

namespace ferrow::platform::x11 {

// Xfwm4's bindings: the properties under /xfwm4/custom of xfconf's xfce4-keyboard-shortcuts
// channel, read and changed through xfconfd on the session bus. Null when xfconfd does not answer.
std::unique_ptr<SwitcherBindings> makeXfconfBindings();

} // namespace ferrow::platform::x11
