#pragma once

#include "Helpers/Palem/PalemNumericText.h"

#include <QString>

#include <string_view>

class QLineEdit;

namespace palem {

// A QString's UTF-16 units as the plain text functions read them; valid while the string is.
inline std::u16string_view utf16(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

// No frame and no background: only the text on whatever lies behind.
void makeBare(QLineEdit& field);

// Puts a filter's result into the field, caret and all, unless the filter kept the text as it
// was; answers whether it changed the field.
bool applyFilteredEdit(QLineEdit& field, const PalemNumericText::Edit& edit);

} // namespace palem
