/*
 * Draws an icon-only button for a footer action in one of two styles. The toolbar style fades in a
 * fill on hover and scales on press; the key hint bar style draws just its symbol. Mouse and press
 * events set the targets of two animated values, whose changes request repaints, and painting
 * reads their current state. Clicks run whichever action is stored at that moment, so a host can
 * replace it at any time through setAction.
 */
#include "PalemDesign/Components/PalemFooterButton.h"

#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "PalemDesign/Tokens/PalemMotion.h"
#include "PalemDesign/Utilities/AnimatedValue.h"
#include "PalemDesign/Utilities/SystemSymbol.h"

#include <QPainter>
#include <QPainterPath>

namespace palem {
namespace {

constexpr int barSide = 22;
constexpr int barSymbol = 13;
constexpr int toolbarSymbol = 14;
constexpr int toolbarPadding = 4;

} // namespace

PalemFooterButton::PalemFooterButton(PalemFooterAction action, Style style, QWidget* parent)
    : QAbstractButton(parent), action_(std::move(action)), style_(style) {
    // 0 and 1 are the resting values: no hover fill and full size.
    configure(hoverFill_, Animation::fadeQuick(), 0);
    configure(pressScale_, Animation::springSnappy(), 1);
    connect(&hoverFill_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(&pressScale_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(this, &QAbstractButton::pressed, this, [this] { animatePress(); });
    connect(this, &QAbstractButton::released, this, [this] { animatePress(); });
    connect(this, &QAbstractButton::clicked, this, [this] { action_.run(); });
    // The switcher's footer must not take focus from its search field.
    setFocusPolicy(style == Style::keyHintBar ? Qt::NoFocus : Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    // The size depends on the style, which the initialiser list has already stored, and does not
    // change afterwards.
    setFixedSize(sizeHint());
    // Passes a copy of the stored action to itself: the icons are equal, so this just sets the
    // tooltip, spoken name and object name.
    setAction(action_);
}

void PalemFooterButton::setAction(PalemFooterAction action) {
    // Compared before the move below, which overwrites the old icon.
    const bool redraw = action.icon() != action_.icon();
    action_ = std::move(action);
    // Hosts hand over fresh actions on every update; unchanged texts announce nothing.
    if (toolTip() != action_.tooltip())
        setToolTip(action_.tooltip());
    if (accessibleName() != action_.tooltip())
        setAccessibleName(action_.tooltip());
    // An action without an identifier gives an empty object name, which also clears one left by
    // the previous action.
    const QString identifier = action_.accessibilityID().value_or(QString());
    if (objectName() != identifier)
        setObjectName(identifier);
    if (redraw)
        update();
}

QSize PalemFooterButton::sizeHint() const {
    if (style_ == Style::keyHintBar)
        return {barSide, barSide};
    // 14 + 2 * 4 = 22, the same side as in the key hint bar.
    const int side = toolbarSymbol + 2 * toolbarPadding;
    return {side, side};
}

void PalemFooterButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    if (style_ == Style::keyHintBar) {
        // In a 22 square the centre is 11, so the 13 symbol runs from 4.5 to 17.5.
        const QRectF square(bounds.center() - QPointF(barSymbol / 2.0, barSymbol / 2.0),
                            QSizeF(barSymbol, barSymbol));
        SystemSymbol::draw(painter, square, action_.icon().toStdString(),
                           Color::textSubdued().resolved(*this));
        return;
    }
    const double scale = pressScale_.currentValue().toDouble();
    // Moves the origin to the centre, scales and moves back; scaling alone would pull the button
    // towards its top left corner.
    painter.translate(bounds.center());
    painter.scale(scale, scale);
    painter.translate(-bounds.center());
    const double fill = hoverFill_.currentValue().toDouble();
    if (fill > 0) {
        QColor colour = Color::surfaceTertiary().resolved(*this);
        // Multiplied rather than set, so the colour keeps its own transparency: an alpha of 0.8
        // halfway through the fade gives 0.4.
        colour.setAlphaF(float(colour.alphaF() * fill));
        QPainterPath shape;
        shape.addRoundedRect(bounds, Radius::small, Radius::small);
        painter.fillPath(shape, colour);
    }
    SystemSymbol::draw(
        painter, bounds.adjusted(toolbarPadding, toolbarPadding, -toolbarPadding, -toolbarPadding),
        action_.icon().toStdString(), Color::textSecondary().resolved(*this));
}

void PalemFooterButton::enterEvent(QEnterEvent* event) {
    setHovering(true);
    QAbstractButton::enterEvent(event);
}

void PalemFooterButton::leaveEvent(QEvent* event) {
    setHovering(false);
    QAbstractButton::leaveEvent(event);
}

void PalemFooterButton::setHovering(bool hovering) {
    if (hovering == hovering_)
        return;
    // Recorded in both styles, but only the toolbar has a fill to fade. A repeated event returns
    // above and does not restart the fade.
    hovering_ = hovering;
    if (style_ == Style::toolbar)
        animateTo(hoverFill_, hovering ? 1 : 0);
}

// Serves both press and release, working out the target anew each time. The key hint bar never
// paints the scale, so animating it would cause useless repaints.
void PalemFooterButton::animatePress() {
    if (style_ == Style::toolbar)
        animateTo(pressScale_, targetScale());
}

} // namespace palem
