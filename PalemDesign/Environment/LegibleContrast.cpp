/*
 * Keeps a contrast switch as a dynamic property on a widget and finds it by walking up the
 * parents, then uses it to choose the colour of secondary text.
 */
#include "PalemDesign/Environment/LegibleContrast.h"

#include "PalemDesign/Tokens/PalemColor.h"

#include <QVariant>
#include <QWidget>

namespace palem {
namespace {
constexpr char legibleProperty[] = "palemLegibleContrast";
} // namespace

void palemLegibleContrast(QWidget& widget, bool legible) {
    widget.setProperty(legibleProperty, legible);
    widget.update();
}

bool legibleContrast(const QWidget& widget) {
    for (const QWidget* ancestor = &widget; ancestor; ancestor = ancestor->parentWidget()) {
        const QVariant value = ancestor->property(legibleProperty);
        // A stored false is valid too and ends the search, so an inner widget can turn off what
        // its window turned on.
        if (value.isValid())
            return value.toBool();
    }
    return false;
}

QColor secondaryForeground(const QWidget& widget) {
    if (legibleContrast(widget))
        return Color::textSubdued().resolved(widget);
    return widget.palette().color(QPalette::PlaceholderText);
}

} // namespace palem
