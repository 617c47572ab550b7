#include "PalemDesign/Utilities/LineEditText.h"

#include <QLineEdit>

namespace palem {

void makeBare(QLineEdit& field) {
    field.setFrame(false);
    // Only the base role is the field's own; the rest still follows the window's appearance.
    QPalette bare = field.palette();
    bare.setColor(QPalette::Base, Qt::transparent);
    field.setPalette(bare);
}

bool applyFilteredEdit(QLineEdit& field, const PalemNumericText::Edit& edit) {
    const QString filtered = QString::fromStdU16String(edit.text);
    if (filtered == field.text())
        return false;
    field.setText(filtered);
    field.setCursorPosition(static_cast<int>(edit.caret));
    return true;
}

} // namespace palem
