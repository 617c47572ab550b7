/*
 * Derives an accent and a translucent tint from two fixed violets. Each colour is a function-local
 * static made on first use, so the derived ones can call the base ones in any order.
 */
#include "PalemDesign/Brand/FerrowColor.h"

namespace palem {

namespace {

// Works on a copy, so the shared violet stays opaque.
QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

} // namespace

const QColor& FerrowColor::accentBright() {
    static const QColor color = QColor::fromRgbF(0.655f, 0.545f, 0.98f);
    return color;
}

const QColor& FerrowColor::accentDeep() {
    static const QColor color = QColor::fromRgbF(0.427f, 0.157f, 0.851f);
    return color;
}

const DynamicColor& FerrowColor::accent() {
    static const DynamicColor color{accentDeep(), accentBright()};
    return color;
}

const DynamicColor& FerrowColor::accentTint() {
    static const DynamicColor color{withAlpha(accentDeep(), 0.14), withAlpha(accentBright(), 0.17)};
    return color;
}

} // namespace palem
