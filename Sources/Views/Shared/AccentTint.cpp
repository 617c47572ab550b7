/*
 * Compares the widget's current highlight with the accent first, so an unchanged colour sets no
 * palette and sends no palette-change event.
 */
#include "Views/Shared/AccentTint.h"

#include "PalemDesign/Brand/FerrowColor.h"

#include <QWidget>

namespace ferrow {

bool tintWithProductAccent(QWidget& widget) {
    const QColor accent = palem::FerrowColor::accent().resolved(widget);
    if (widget.palette().color(QPalette::Highlight) == accent)
        return false;
    QPalette tinted = widget.palette();
    tinted.setColor(QPalette::Highlight, accent);
    widget.setPalette(tinted);
    return true;
}

} // namespace ferrow
