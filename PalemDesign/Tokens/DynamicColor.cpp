/*
 * Turns a palette role or a light and dark pair into a concrete colour; a role, when set, takes
 * precedence over the pair.
 */
#include "PalemDesign/Tokens/DynamicColor.h"

#include "PalemDesign/Environment/Appearance.h"

#include <QWidget>

namespace palem {

DynamicColor DynamicColor::system(QPalette::ColorRole role) {
    // Both colours can stay invalid, since each resolved overload tests the role before reading
    // them.
    DynamicColor color{QColor(), QColor()};
    color.role_ = role;
    return color;
}

QColor DynamicColor::resolved(AppearanceKind kind) const {
    if (role_)
        return Appearance::palette(kind).color(*role_);
    return kind == AppearanceKind::dark ? dark_ : light_;
}

QColor DynamicColor::resolved(const QWidget& widget) const {
    if (role_)
        return widget.palette().color(*role_);
    return resolved(Appearance::of(widget));
}

} // namespace palem
