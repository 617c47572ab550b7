/*
 * Supplies icons that paint a small ringed circle on demand instead of holding finished pixels.
 * dot() wraps an engine that remembers the colour choice and a weak pointer to a widget. At each
 * paint the engine looks up the fill and the ring for that widget, or for the application once the
 * widget is gone. Requests for a pixmap go through the same painting code.
 */
#include "Views/Settings/AppearanceHighlightColour.h"

#include "PalemDesign/Brand/FerrowColor.h"
#include "PalemDesign/Environment/Appearance.h"
#include "PalemDesign/Tokens/PalemColor.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace ferrow::AppearanceHighlightColour {

namespace {

constexpr double ringWidth = 0.5;

// Tries three sources in turn: the widget, the current appearance service, and last the
// application's palette, which serves when there is neither widget nor service.
palem::AppearanceKind appearanceOf(const QWidget* widget) {
    if (widget)
        return palem::Appearance::of(*widget);
    if (auto* service = palem::Appearance::current())
        return service->kind();
    return palem::Appearance::judge(QGuiApplication::palette());
}

QColor resolve(const palem::DynamicColor& colour, const QWidget* widget) {
    return widget ? colour.resolved(*widget) : colour.resolved(appearanceOf(nullptr));
}

QColor fill(HighlightColor colour, const QWidget* widget) {
    switch (colour) {
    case HighlightColor::accent:
        return resolve(palem::FerrowColor::accent(), widget);
    case HighlightColor::system:
        // Resolved by appearance kind even when there is a widget, unlike the other colours, which
        // go through resolve().
        return palem::Color::accent().resolved(appearanceOf(widget));
    case HighlightColor::white:
        // White leaves the switch for the shared return, which also covers a value outside the
        // enumeration.
        break;
    }
    return Qt::white;
}

// Draws at every request, never from a cache, so the colours are those of the moment.
class DotEngine final : public QIconEngine {
public:
    DotEngine(HighlightColor colour, const QWidget& widget) : colour_(colour), widget_(&widget) {}

    // Fits the largest centred circle, inset by the ring's width. A 16 by 10 rectangle gives a
    // side of 10 starting at x = 3, then an oval from 3.5 to 12.5. The painter is the caller's, so
    // its state is saved and restored.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        const QWidget* widget = widget_.data();
        const double side = std::min(rect.width(), rect.height());
        QRectF oval(0, 0, side, side);
        oval.moveCenter(QRectF(rect).center());
        oval.adjust(ringWidth, ringWidth, -ringWidth, -ringWidth);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setBrush(fill(colour_, widget));
        painter->setPen(QPen(resolve(palem::Color::separator(), widget), ringWidth));
        painter->drawEllipse(oval);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap image(size);
        // A new pixmap has undefined contents; without this the area around the circle would show
        // them.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return image;
    }

    // Caps each dimension at 10 but never enlarges: 16 by 16 becomes 10 by 10, and 8 by 20 becomes
    // 8 by 10.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        return size.boundedTo(QSize(dotSize, dotSize));
    }

    // A copy tracks the same widget, so copied icons follow its appearance too.
    QIconEngine* clone() const override { return new DotEngine(*this); }

private:
    HighlightColor colour_;
    // Becomes null when the widget is destroyed, as an icon can outlive it.
    QPointer<const QWidget> widget_;
};

} // namespace

QIcon dot(HighlightColor colour, const QWidget& widget) {
    // QIcon takes ownership of the engine.
    return QIcon(new DotEngine(colour, widget));
}

} // namespace ferrow::AppearanceHighlightColour
