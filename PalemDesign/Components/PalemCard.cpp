/*
 * Shows content on a rounded surface and cuts both to the same outline. The card's paint event
 * fills the surface; the graphics effect then takes the rendered card and children as one pixmap,
 * masks it and strokes the border on top. Both steps use the same shape, so their edges agree. The
 * effect reads the border flag while drawing, so changing it needs only a repaint.
 */
#include "PalemDesign/Components/PalemCard.h"

#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemMetrics.h"

#include <QGraphicsEffect>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace palem {
namespace {

QPainterPath cardShape(const QRectF& bounds) {
    QPainterPath shape;
    shape.addRoundedRect(bounds, Radius::medium, Radius::medium);
    return shape;
}

// Draws the card and its children through the rounded shape, smooth at the corners (a widget
// mask or a clip path would be jagged), then the border over the children.
class RoundedClip final : public QGraphicsEffect {
public:
    explicit RoundedClip(PalemCard& card) : QGraphicsEffect(&card), card_(card) {}

protected:
    void draw(QPainter* painter) override {
        QPoint offset;
        // Without padding the pixmap has exactly the card's bounds, so the rounded shape can start
        // at 0, 0; the offset says where to put the result.
        const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, NoPad);
        if (source.isNull())
            return;
        const qreal ratio = source.devicePixelRatio();
        const QRectF bounds(QPointF(0, 0), source.deviceIndependentSize());
        // The size is in device pixels and the ratio maps drawing back to logical ones: a card of
        // 200 by 100 at ratio 2 gets an image of 400 by 200.
        QImage cut(source.size(), QImage::Format_ARGB32_Premultiplied);
        cut.setDevicePixelRatio(ratio);
        cut.fill(Qt::transparent);
        {
            // The inner block ends this painter before the finished image is drawn.
            QPainter mask(&cut);
            mask.setRenderHint(QPainter::Antialiasing);
            mask.fillPath(cardShape(bounds), Qt::black);
            // Keeps the pixmap in proportion to the mask's alpha: a corner pixel half covered by
            // the shape keeps half its opacity, which makes the curve smooth.
            mask.setCompositionMode(QPainter::CompositionMode_SourceIn);
            mask.drawPixmap(0, 0, source);
            if (card_.showsBorder()) {
                mask.setCompositionMode(QPainter::CompositionMode_SourceOver);
                // Inside the edge, so its outer side meets the fill's.
                const double inset = PalemCard::borderWidth / 2;
                mask.setPen(QPen(Color::border().resolved(card_), PalemCard::borderWidth));
                mask.setBrush(Qt::NoBrush);
                // At a width of 0.5 the path runs 0.25 inside, so the stroke covers 0 to 0.5 from
                // the edge. The radius shrinks by the same amount to keep the curves parallel.
                mask.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset),
                                     Radius::medium - inset, Radius::medium - inset);
            }
        }
        painter->drawImage(offset, cut);
    }

private:
    PalemCard& card_;
};

} // namespace

PalemCard::PalemCard(QWidget* content, bool showBorder, QWidget* parent)
    : QWidget(parent), content_(content), showBorder_(showBorder) {
    // Leaves the corners outside the rounded fill transparent.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (content_)
        column->addWidget(content_);
    // The card owns the effect, so the reference back to the card stays valid as long as it is
    // used.
    setGraphicsEffect(new RoundedClip(*this));
}

void PalemCard::setShowBorder(bool show) {
    if (show == showBorder_)
        return;
    showBorder_ = show;
    update();
}

void PalemCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(cardShape(QRectF(rect())), Color::surfaceSecondary().resolved(*this));
}

} // namespace palem
