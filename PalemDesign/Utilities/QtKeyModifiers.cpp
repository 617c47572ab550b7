/*
 * Translates the modifier flags of a Qt event into the program's own set by testing each row of a
 * fixed table; flags without a row are ignored, so Ctrl with the group switch gives control alone.
 */
#include "PalemDesign/Utilities/QtKeyModifiers.h"

#include <array>

namespace palem {

namespace {

using Modifiers = PalemShortcut::Modifiers;

struct QtModifierRow {
    Qt::KeyboardModifier qt;
    Modifiers modifier;
};

constexpr std::array qtModifiers{
    QtModifierRow{Qt::ControlModifier, Modifiers::control},
    QtModifierRow{Qt::AltModifier, Modifiers::command},
    QtModifierRow{Qt::ShiftModifier, Modifiers::shift},
    QtModifierRow{Qt::MetaModifier, Modifiers::option},
};

} // namespace

Modifiers modifiersOf(Qt::KeyboardModifiers held) {
    Modifiers modifiers;
    for (const auto& row : qtModifiers)
        if (held.testFlag(row.qt))
            modifiers.insert(row.modifier);
    return modifiers;
}

} // namespace palem
