#pragma once

#include "Helpers/Palem/PalemShortcut.h"

#include <Qt>

namespace palem {

// The modifiers a Qt key event holds, by the key map of a PC keyboard: Alt is command, Super
// (Qt's Meta) is option, Ctrl is control. Keypad and AltGr (Qt's group switch) drop out.
PalemShortcut::Modifiers modifiersOf(Qt::KeyboardModifiers held);

} // namespace palem
