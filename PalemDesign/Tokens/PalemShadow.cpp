#include "PalemDesign/Tokens/PalemShadow.h"

#include <QGraphicsDropShadowEffect>
#include <QWidget>

namespace palem {

const PalemShadow& PalemShadow::subtle() {
    static const PalemShadow shadow{QColor::fromRgbF(0, 0, 0, 0.05f), 2, 0, 1};
    return shadow;
}

const PalemShadow& PalemShadow::medium() {
    static const PalemShadow shadow{QColor::fromRgbF(0, 0, 0, 0.10f), 8, 0, 2};
    return shadow;
}

const PalemShadow& PalemShadow::thumb() {
    static const PalemShadow shadow{QColor::fromRgbF(0, 0, 0, 0.18f), 3, 0, 1};
    return shadow;
}

void palemShadow(QWidget& widget, const PalemShadow& shadow) {
    auto* effect = new QGraphicsDropShadowEffect(&widget);
    effect->setColor(shadow.color);
    // The radius is the blur's spread; Qt's blur radius covers the whole fall-off, twice that.
    effect->setBlurRadius(shadow.radius * 2);
    effect->setOffset(shadow.x, shadow.y);
    widget.setGraphicsEffect(effect);
}

} // namespace palem
