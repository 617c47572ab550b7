#pragma once

#include <QColor>

class QWidget;

namespace palem {

// A drop shadow: colour, blur radius and offset (y grows downwards), in logical pixels.
struct PalemShadow {
    QColor color;
    double radius = 0;
    double x = 0;
    double y = 0;

    static const PalemShadow& subtle();
    static const PalemShadow& medium();
    static const PalemShadow& thumb();
};

// Draws the widget with the shadow; replaces any graphics effect it had.
void palemShadow(QWidget& widget, const PalemShadow& shadow);

} // namespace palem
