#include "PalemDesign/Utilities/LineEditText.h"

#include <QLineEdit>

namespace palem {

bool applyFilteredEdit(QLineEdit& field, const PalemNumericText::Edit& edit) {
    const QString filtered = QString::fromStdU16String(edit.text);
    if (filtered == field.text())
        return false;
    field.setText(filtered);
    field.setCursorPosition(static_cast<int>(edit.caret));
    return true;
}

} // namespace palem
