#include "PalemDesign/Components/PalemCard.h"

#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemMetrics.h"

#include <QEvent>
#include <QGraphicsEffect>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace palem {
namespace {

QPainterPath cardShape(const QRectF& bounds) {
    QPainterPath shape;
    shape.addRoundedRect(bounds, Radius::medium, Radius::medium);
    return shape;
}

void drawBorder(QPainter& painter, const QRectF& bounds, const QWidget& card);

// Draws the card and its children through the rounded shape, smooth at the corners (a widget
// mask or a clip path would be jagged), then the border over the children.
class RoundedClip final : public QGraphicsEffect {
public:
    explicit RoundedClip(PalemCard& card) : QGraphicsEffect(&card), card_(card) {}

protected:
    void draw(QPainter* painter) override {
        QPoint offset;
        const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, NoPad);
        if (source.isNull())
            return;
        const qreal ratio = source.devicePixelRatio();
        const QRectF bounds(QPointF(0, 0), source.deviceIndependentSize());
        QImage cut(source.size(), QImage::Format_ARGB32_Premultiplied);
        cut.setDevicePixelRatio(ratio);
        cut.fill(Qt::transparent);
        {
            QPainter mask(&cut);
            mask.setRenderHint(QPainter::Antialiasing);
            mask.fillPath(cardShape(bounds), Qt::black);
            mask.setCompositionMode(QPainter::CompositionMode_SourceIn);
            mask.drawPixmap(0, 0, source);
            if (card_.showsBorder()) {
                mask.setCompositionMode(QPainter::CompositionMode_SourceOver);
                drawBorder(mask, bounds, card_);
            }
        }
        painter->drawImage(offset, cut);
    }

private:
    PalemCard& card_;
};

// What the content must keep clear along each edge for a child never to reach a corner's cut:
// a rounded corner's arc lies no further in than this.
int cornerClearance() {
    return int(std::ceil(Radius::medium * (1 - std::numbers::sqrt2 / 2)));
}

void drawBorder(QPainter& painter, const QRectF& bounds, const QWidget& card) {
    // Inside the edge, so its outer side meets the fill's.
    const double inset = PalemCard::borderWidth / 2;
    painter.setPen(QPen(Color::border().resolved(card), PalemCard::borderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), Radius::medium - inset,
                            Radius::medium - inset);
}

} // namespace

PalemCard::PalemCard(QWidget* content, bool showBorder, QWidget* parent)
    : QWidget(parent), content_(content), showBorder_(showBorder), cut_(new RoundedClip(*this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    setGraphicsEffect(cut_);
    if (content_) {
        column->addWidget(content_);
        content_->installEventFilter(this);
    }
    reconsiderCut();
}

void PalemCard::setShowBorder(bool show) {
    if (show == showBorder_)
        return;
    showBorder_ = show;
    update();
}

bool PalemCard::cutsContent() const {
    return cut_->isEnabled();
}

void PalemCard::reconsiderCut() {
    bool cut = false;
    if (content_) {
        // A widget of its own class may draw up to its edges; so may a filled one.
        const bool drawsItself =
            content_->metaObject() != &QWidget::staticMetaObject || content_->autoFillBackground();
        QMargins padding = content_->contentsMargins();
        if (const QLayout* layout = content_->layout())
            padding += layout->contentsMargins();
        const int least =
            std::min({padding.left(), padding.top(), padding.right(), padding.bottom()});
        cut = drawsItself || !content_->layout() || least < cornerClearance();
    }
    if (cut == cut_->isEnabled())
        return;
    cut_->setEnabled(cut);
    update();
}

bool PalemCard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == content_ &&
        (event->type() == QEvent::LayoutRequest || event->type() == QEvent::ContentsRectChange))
        reconsiderCut();
    return QWidget::eventFilter(watched, event);
}

void PalemCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    painter.fillPath(cardShape(bounds), Color::surfaceSecondary().resolved(*this));
    // Content padded clear of the edge never covers the border, so it can be drawn first.
    if (showBorder_ && !cutsContent())
        drawBorder(painter, bounds, *this);
}

} // namespace palem
