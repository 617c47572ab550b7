#pragma once

#include "PalemDesign/Tokens/DynamicColor.h"

#include <QColor>

namespace palem {

// Ferrow's own accent, apart from the library's neutral tokens. Each member is made once.
struct FerrowColor {
    static const QColor& accentBright();
    static const QColor& accentDeep();
    // The bright violet in dark appearance, the deep one otherwise.
    static const DynamicColor& accent();
    // Backgrounds: the accent, more transparent in light appearance.
    static const DynamicColor& accentTint();
};

} // namespace palem
