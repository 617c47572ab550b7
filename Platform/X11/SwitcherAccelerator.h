#pragma once

#include <string_view>

namespace ferrow::platform::x11 {

// Which of the system switcher's symbolic hot keys an accelerator as GTK-based managers spell it
// ("<Alt>Tab", "<Shift><Alt>Above_Tab", "<Mod1>grave") stands for: 1 for Alt+Tab and Alt+`, 2 for
// their Shift forms, 0 for anything else ("disabled", "<Super>Tab", "<Control><Alt>Tab").
// Modifier names are read without regard to case, as the managers' parsers do; key names are
// keysym names, which have case.
int switcherHotKeyOfAccelerator(std::string_view accelerator);

} // namespace ferrow::platform::x11
