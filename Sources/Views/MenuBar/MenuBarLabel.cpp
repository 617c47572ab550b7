/*
 * Draws the product glyph with an optional badge beside it, either into the widget or into a
 * pixmap. The static methods work from a state passed in: badge picks the symbol, fittingSize
 * makes room for it and paint draws at matching offsets, so a change to the layout has to touch
 * both. The widget keeps the current state and feeds it to the same methods, so it looks like the
 * pixmap.
 */
#include "Views/MenuBar/MenuBarLabel.h"

#include "PalemDesign/Brand/FerrowGlyph.h"
#include "PalemDesign/Utilities/SystemSymbol.h"

#include <QPainter>

#include <cmath>

namespace ferrow {
namespace {

constexpr double glyphSize = 20;
constexpr double glyphStroke = 1.9;
constexpr double badgeSize = 9;
constexpr double spacing = 3;
constexpr double padding = 2;

} // namespace

MenuBarLabel::MenuBarLabel(MenuBarIconState state, QWidget* parent)
    : QWidget(parent), state_(state) {
    setObjectName(QStringLiteral("menubar.icon"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(text(state));
}

// The badge changes the width, so a new state asks the layout for a fresh size hint as well as a
// repaint.
void MenuBarLabel::setState(MenuBarIconState state) {
    state_ = state;
    setAccessibleName(text(state));
    updateGeometry();
    update();
}

QString MenuBarLabel::text(MenuBarIconState state) {
    switch (state) {
    case MenuBarIconState::on:
        return QStringLiteral("Ferrow is on");
    case MenuBarIconState::paused:
        return QStringLiteral("Ferrow is paused");
    case MenuBarIconState::secureInput:
        return QStringLiteral("Ferrow is waiting: a password field has the keyboard");
    case MenuBarIconState::needsAccessibility:
        return QStringLiteral("Ferrow needs Accessibility");
    }
    return {};
}

const char* MenuBarLabel::badge(MenuBarIconState state) {
    switch (state) {
    case MenuBarIconState::secureInput:
        return "lock.fill";
    case MenuBarIconState::needsAccessibility:
        return "exclamationmark.triangle.fill";
    case MenuBarIconState::on:
    case MenuBarIconState::paused:
        break;
    }
    return "";
}

double MenuBarLabel::glyphOpacity(MenuBarIconState state) {
    return state == MenuBarIconState::on ? 1.0 : 0.45;
}

QSizeF MenuBarLabel::fittingSize(MenuBarIconState state) {
    // The first character decides whether a badge takes space, so badge() must not return null.
    // With a badge the width is 2 + 20 + (3 + 9) + 2 = 36, without one 24; the height stays 20.
    const double badgeWidth = *badge(state) ? spacing + badgeSize : 0;
    return {padding + glyphSize + badgeWidth + padding, glyphSize};
}

void MenuBarLabel::paint(QPainter& painter, MenuBarIconState state, const QColor& color) {
    painter.save();
    painter.setOpacity(glyphOpacity(state));
    palem::FerrowGlyphView::paint(painter, QRectF(padding, 0, glyphSize, glyphSize), glyphStroke,
                                  color);
    // Dimming is for the glyph alone; without this reset the badge would fade with it.
    painter.setOpacity(1);
    if (const char* name = badge(state); *name) {
        // Centred on the glyph's middle, as a stack centres its children.
        const QRectF square(padding + glyphSize + spacing, (glyphSize - badgeSize) / 2, badgeSize,
                            badgeSize);
        palem::SystemSymbol::draw(painter, square, name, color);
    }
    painter.restore();
}

QPixmap MenuBarLabel::pixmap(MenuBarIconState state, const QColor& color, qreal devicePixelRatio) {
    const QSizeF size = fittingSize(state);
    QPixmap image(QSize(std::ceil(size.width() * devicePixelRatio),
                        std::ceil(size.height() * devicePixelRatio)));
    // The bitmap is sized in device pixels, rounded up so that no edge is cut; with the ratio set,
    // paint keeps working in points.
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter, state, color);
    return image;
}

QSize MenuBarLabel::sizeHint() const {
    return fittingSize(state_).toSize();
}

void MenuBarLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, state_, palette().color(QPalette::WindowText));
}

} // namespace ferrow
