/*
 * Takes the application's default font and overrides only its pixel size and weight.
 */
#include "Views/Switcher/TileText.h"

namespace ferrow {

QFont systemFont(int pixelSize, QFont::Weight weight) {
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

} // namespace ferrow
