/*
 * Draws a slider's groove, fill and thumb and turns left-button presses and moves into scale
 * values. The groove and fill are painted here, while the thumb is a child widget that setValue,
 * setScale and a resize move into place from the same fraction of the scale. The pointer does not
 * change the value by itself: a drag just emits the signal, and the picture follows once a caller
 * hands the value back through setValue.
 */
#include "PalemDesign/Components/PalemSliderTrack.h"

#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemShadow.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace palem {
namespace {

// A child of its own so that the shadow token draws around it.
class Thumb final : public QWidget {
public:
    explicit Thumb(QWidget* parent) : QWidget(parent) {
        // Lets the mouse through to the track beneath, so a press on the thumb starts a drag like
        // a press on the groove.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(PalemSliderTrack::thumbSide, PalemSliderTrack::thumbSide);
        palemShadow(*this, PalemShadow::thumb());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(rect()));
    }
};

void fillCapsule(QPainter& painter, const QRectF& capsule, const QBrush& brush) {
    QPainterPath shape;
    const double radius = capsule.height() / 2;
    shape.addRoundedRect(capsule, radius, radius);
    painter.fillPath(shape, brush);
}

} // namespace

PalemSliderTrack::PalemSliderTrack(const PalemSliderScale& scale, QWidget* parent)
    : QWidget(parent), scale_(scale), value_(scale.lower()), thumb_(new Thumb(this)) {
    setFixedHeight(trackHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // In a layout this keeps the thumb's travel, width less 16, from going negative.
    setMinimumWidth(thumbSide);
}

void PalemSliderTrack::setValue(double value) {
    // NaN never equals itself; a second one changes nothing either.
    if (value == value_ || (std::isnan(value) && std::isnan(value_)))
        return;
    value_ = value;
    placeThumb();
    update();
}

void PalemSliderTrack::setScale(const PalemSliderScale& scale) {
    scale_ = scale;
    placeThumb();
    update();
}

void PalemSliderTrack::setTint(std::optional<DynamicColor> tint) {
    tint_ = std::move(tint);
    update();
}

QColor PalemSliderTrack::tint() const {
    return tint_ ? tint_->resolved(*this) : palette().color(QPalette::Highlight);
}

QRect PalemSliderTrack::thumbGeometry() const {
    return thumb_->geometry();
}

double PalemSliderTrack::fillWidth() const {
    // Never narrower than the groove is high, so the capsule keeps its round ends: at width 200 a
    // fraction of 0.01 gives 2, which is raised to 5.
    return std::max<double>(grooveHeight, width() * scale_.fraction(value_));
}

void PalemSliderTrack::placeThumb() {
    // The fraction is kept to 0…1, so the offset is always a small finite number.
    const double offset = scale_.fraction(value_) * (width() - thumbSide);
    // At width 216 and fraction 0.25 the offset is 0.25 × 200 = 50, and the fill ends at 54, under
    // a thumb that spans 50 to 66.
    thumb_->move(static_cast<int>(std::lround(offset)), (trackHeight - thumbSide) / 2);
}

void PalemSliderTrack::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double top = (trackHeight - grooveHeight) / 2.0;
    fillCapsule(painter, QRectF(0, top, width(), grooveHeight),
                Color::surfaceTertiary().resolved(*this));
    const QRectF fill(0, top, fillWidth(), grooveHeight);
    const QColor end = tint();
    QColor leading = end;
    // Scales the tint's own alpha instead of replacing it, so a tint at 0.5 starts at 0.4.
    leading.setAlphaF(leading.alphaF() * 0.8f);
    QLinearGradient gradient(fill.topLeft(), fill.topRight());
    gradient.setColorAt(0, leading);
    gradient.setColorAt(1, end);
    fillCapsule(painter, fill, gradient);
}

void PalemSliderTrack::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeThumb();
}

void PalemSliderTrack::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        drag(*event);
}

void PalemSliderTrack::mouseMoveEvent(QMouseEvent* event) {
    // A move names no single button, so the held ones are tested; a drag with another button alone
    // does nothing.
    if (event->buttons() & Qt::LeftButton)
        drag(*event);
}

// Qt keeps sending moves to the pressed widget, so x may be below 0 or beyond the width when it
// reaches the scale.
void PalemSliderTrack::drag(const QMouseEvent& event) {
    emit dragged(scale_.dragged(event.position().x(), width()));
}

} // namespace palem
