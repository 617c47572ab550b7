/*
 * Builds each colour as a function-local static, so it is constructed on the first call and the
 * same object is returned by reference afterwards. A colour comes from a pair of values (light
 * first, then dark), from one value through DynamicColor::fixed, or from a palette role through
 * DynamicColor::system. Literal components pass through two small helpers, one for fractions and
 * one for bytes, the second ending in the first.
 */
#include "PalemDesign/Tokens/PalemColor.h"

namespace palem {
namespace {

// Components and opacity are fractions from 0 to 1, not bytes.
QColor rgb(double red, double green, double blue, double opacity = 1) {
    return QColor::fromRgbF(float(red), float(green), float(blue), float(opacity));
}

// Dividing by 255.0 keeps the arithmetic in floating point: 51 becomes 0.2, where an integer
// division would give 0. The opacity is already a fraction and is not scaled.
QColor bytes(int red, int green, int blue, double opacity = 1) {
    return rgb(red / 255.0, green / 255.0, blue / 255.0, opacity);
}

} // namespace

const DynamicColor& Color::text() {
    static const DynamicColor color{rgb(0.11, 0.11, 0.12), rgb(0.96, 0.96, 0.97)};
    return color;
}

const DynamicColor& Color::textSecondary() {
    static const DynamicColor color{rgb(0.53, 0.53, 0.55), rgb(0.6, 0.6, 0.62)};
    return color;
}

const DynamicColor& Color::accent() {
    static const DynamicColor color = DynamicColor::system(QPalette::Highlight);
    return color;
}

const DynamicColor& Color::controlBackground() {
    static const DynamicColor color = DynamicColor::system(QPalette::Base);
    return color;
}

const DynamicColor& Color::surface() {
    static const DynamicColor color = DynamicColor::system(QPalette::Window);
    return color;
}

const DynamicColor& Color::surfaceSecondary() {
    static const DynamicColor color{rgb(0.96, 0.96, 0.97), rgb(0.17, 0.17, 0.18)};
    return color;
}

const DynamicColor& Color::surfaceTertiary() {
    static const DynamicColor color{rgb(0.92, 0.92, 0.93), rgb(0.23, 0.23, 0.24)};
    return color;
}

// Shares its RGB values with border() and differs only in opacity, so the two should change
// together.
const DynamicColor& Color::separator() {
    static const DynamicColor color{rgb(0.82, 0.82, 0.84, 0.2), rgb(0.33, 0.33, 0.35, 0.3)};
    return color;
}

const DynamicColor& Color::border() {
    static const DynamicColor color{rgb(0.82, 0.82, 0.84, 0.4), rgb(0.33, 0.33, 0.35, 0.5)};
    return color;
}

const DynamicColor& Color::success() {
    static const DynamicColor color = DynamicColor::fixed(rgb(0.2, 0.78, 0.35));
    return color;
}

const DynamicColor& Color::warning() {
    static const DynamicColor color = DynamicColor::fixed(rgb(0.95, 0.75, 0.2));
    return color;
}

const DynamicColor& Color::danger() {
    static const DynamicColor color = DynamicColor::fixed(rgb(0.92, 0.26, 0.24));
    return color;
}

const DynamicColor& Color::textSubdued() {
    static const DynamicColor color{bytes(99, 99, 102), bytes(174, 174, 178)};
    return color;
}

// The dark value is success() in bytes: 0.2, 0.78 and 0.35 of 255 round to 51, 199 and 89.
const DynamicColor& Color::successText() {
    static const DynamicColor color{bytes(25, 122, 50), bytes(51, 199, 89)};
    return color;
}

const DynamicColor& Color::warningText() {
    static const DynamicColor color{bytes(138, 97, 0), bytes(242, 191, 51)};
    return color;
}

const DynamicColor& Color::dangerText() {
    static const DynamicColor color{bytes(185, 28, 28), bytes(255, 157, 151)};
    return color;
}

// The RGB of danger() as a tint, slightly stronger in dark.
const DynamicColor& Color::dangerBackground() {
    static const DynamicColor color{bytes(235, 66, 61, 0.10), bytes(235, 66, 61, 0.18)};
    return color;
}

const DynamicColor& Color::bannerWarningBackground() {
    static const DynamicColor color = DynamicColor::fixed(bytes(242, 191, 51, 0.18));
    return color;
}

const DynamicColor& Color::bannerDangerBackground() {
    static const DynamicColor color = DynamicColor::fixed(bytes(235, 66, 61, 0.13));
    return color;
}

} // namespace palem
