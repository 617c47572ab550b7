#include "Views/Highlight/GlowWindow.h"

#include "PalemDesign/Brand/FerrowColor.h"
#include "PalemDesign/Environment/Appearance.h"
#include "Views/Highlight/OverlayWindowSystem.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <algorithm>

namespace ferrow {
namespace {

// A rounded rectangle as whole pixels.
QRegion roundedRegion(const QRectF& rect, double radius) {
    if (rect.width() <= 0 || rect.height() <= 0)
        return {};
    QPainterPath path;
    const double r = std::max(0.0, radius);
    path.addRoundedRect(rect, r, r);
    return QRegion(path.toFillPolygon().toPolygon());
}

// Geometry that changes what is drawn, apart from where the window sits.
bool sameLook(const GlowGeometry& a, const GlowGeometry& b) {
    return a.panel.size() == b.panel.size() && a.outline == b.outline &&
           a.cornerRadius == b.cornerRadius && a.lineWidth == b.lineWidth &&
           a.glowRadius == b.glowRadius;
}

} // namespace

GlowWindow::GlowWindow()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput |
                           Qt::NoDropShadowWindowHint) {
    setObjectName(QStringLiteral("glow"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setFocusPolicy(Qt::NoFocus);
    winId();
    OverlayWindowSystem::placeOnEveryDesktop(*this);
}

bool GlowWindow::present(const GlowGeometry& geometry, HighlightColor color, bool compositing) {
    const bool changed = !geometry_ || !sameLook(*geometry_, geometry) || color != color_ ||
                         compositing != compositing_;
    geometry_ = geometry;
    color_ = color;
    compositing_ = compositing;
    if (changed) {
        const QRegion region = shape();
        if (region.isEmpty())
            return false;
        setMask(region);
        update();
    }
    setGeometry(geometry.panel);
    return true;
}

GlowStyle GlowWindow::style() const {
    const palem::AppearanceKind kind = palem::Appearance::of(*this);
    const bool dark = kind == palem::AppearanceKind::dark;
    GlowStyle style;
    switch (color_) {
    case HighlightColor::accent:
        style.color = palem::FerrowColor::accent().resolved(kind);
        break;
    case HighlightColor::system:
        style.color = palette().color(QPalette::Highlight);
        break;
    case HighlightColor::white:
        style.color = Qt::white;
        break;
    }
    style.lineOpacity = dark ? 0.9 : 0.75;
    style.glowOpacity = dark ? 0.5 : 0.35;
    return style;
}

// With a compositor: the band around the outline, leaving out the window's content well
// inside the line, so the content is never blended. Without one: the line alone.
QRegion GlowWindow::shape() const {
    if (!geometry_)
        return {};
    const GlowGeometry& g = *geometry_;
    const double half = g.lineWidth / 2;
    if (!compositing_) {
        if (g.lineWidth <= 0)
            return {};
        return roundedRegion(g.outline.adjusted(-half, -half, half, half), g.cornerRadius + half)
            .subtracted(
                roundedRegion(g.outline.adjusted(half, half, -half, -half), g.cornerRadius - half));
    }
    // Two pixels of room for the line's smoothed inner edge.
    const double inset = half + 2;
    return QRegion(QRect(QPoint(0, 0), g.panel.size()))
        .subtracted(roundedRegion(g.outline.adjusted(inset, inset, -inset, -inset),
                                  g.cornerRadius - inset));
}

void GlowWindow::paintEvent(QPaintEvent* event) {
    if (!geometry_)
        return;
    QPainter painter(this);
    painter.setClipRegion(event->region());
    const GlowStyle look = style();
    if (!compositing_) {
        // Only the line's pixels are left of the window: fill them.
        painter.fillRect(rect(), look.color);
        return;
    }
    band_.paint(painter, *geometry_, look, devicePixelRatioF());
}

void GlowWindow::changeEvent(QEvent* event) {
    // A new appearance or palette changes the colours.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace ferrow
