#include "PalemDesign/Components/PalemToggle.h"

#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "PalemDesign/Tokens/PalemMotion.h"
#include "PalemDesign/Tokens/PalemShadow.h"
#include "PalemDesign/Utilities/AnimatedValue.h"
#include "PalemDesign/Utilities/FocusRing.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace palem {
namespace {

// Larger than half the height, so the ends are fully round; off the radius scale.
constexpr double trackRadius = 16;
// The thumb sits this far inside its square of the switch's height.
constexpr double thumbInset = 3;
constexpr double disabledOpacity = 0.4;
constexpr int margin = static_cast<int>(focusRingWidth);

QColor mix(const QColor& from, const QColor& to, double amount) {
    const auto blend = [amount](float a, float b) { return float(a + (b - a) * amount); };
    return QColor::fromRgbF(blend(from.redF(), to.redF()), blend(from.greenF(), to.greenF()),
                            blend(from.blueF(), to.blueF()), blend(from.alphaF(), to.alphaF()));
}

void drawThumb(QPainter& painter, const QRectF& circle) {
    // The thumb's shadow, as a soft disc under it: a painted circle has no graphics effect.
    const PalemShadow& shadow = PalemShadow::thumb();
    const QRectF cast = circle.translated(shadow.x, shadow.y);
    const double reach = cast.width() / 2 + shadow.radius;
    QRadialGradient falloff(cast.center(), reach);
    const double edge = cast.width() / 2 / reach;
    falloff.setColorAt(0, shadow.color);
    falloff.setColorAt(edge, shadow.color);
    falloff.setColorAt(1, Qt::transparent);
    painter.setPen(Qt::NoPen);
    painter.setBrush(falloff);
    painter.drawEllipse(cast.center(), reach, reach);
    painter.setBrush(Qt::white);
    painter.drawEllipse(circle);
}

} // namespace

PalemToggle::PalemToggle(const QString& label, QWidget* parent) : QAbstractButton(parent) {
    setText(label);
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setFont(Font::body());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    configure(thumb_, Animation::springSnappy(), 0);
    connect(&thumb_, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void PalemToggle::setLabelHidden(bool hidden) {
    if (hidden == labelHidden_)
        return;
    labelHidden_ = hidden;
    updateGeometry();
    update();
}

// A refresh sets the flag inside a QSignalBlocker, so the thumb cannot wait for `toggled`.
void PalemToggle::checkStateSet() {
    QAbstractButton::checkStateSet();
    follow(isChecked());
}

// A click flips the flag without calling checkStateSet.
void PalemToggle::nextCheckState() {
    QAbstractButton::nextCheckState();
    follow(isChecked());
}

void PalemToggle::follow(bool on) {
    const double target = on ? 1 : 0;
    if (thumb_.endValue().toDouble() == target)
        return;
    // Out of sight there is nothing to watch: the thumb is where it belongs when shown.
    if (!isVisible()) {
        jumpTo(thumb_, target);
        update();
        return;
    }
    animateTo(thumb_, target);
}

double PalemToggle::thumbPosition() const {
    return thumb_.currentValue().toDouble();
}

QRectF PalemToggle::switchRect() const {
    const double top = (height() - switchHeight) / 2.0;
    const double left =
        labelHidden_ ? (width() - switchWidth) / 2.0 : width() - margin - double(switchWidth);
    return {left, top, double(switchWidth), double(switchHeight)};
}

QSize PalemToggle::sizeHint() const {
    const QSize bare(switchWidth + 2 * margin, switchHeight + 2 * margin);
    if (labelHidden_ || text().isEmpty())
        return bare;
    const QFontMetrics metrics = fontMetrics();
    return {metrics.horizontalAdvance(text()) + Spacing::space8 + bare.width(),
            std::max(bare.height(), metrics.height())};
}

QSize PalemToggle::minimumSizeHint() const {
    return {switchWidth + 2 * margin, sizeHint().height()};
}

bool PalemToggle::hitButton(const QPoint& position) const {
    return switchRect().contains(position);
}

void PalemToggle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(disabledOpacity);
    const QRectF track = switchRect();

    if (!labelHidden_ && !text().isEmpty()) {
        const QRectF label(0, 0, track.left() - Spacing::space8, height());
        painter.setFont(font());
        painter.setPen(Color::text().resolved(*this));
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, int(label.width()));
        painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }

    // The spring may overshoot; the track and the thumb stay within their ends.
    const double position = std::clamp(thumbPosition(), 0.0, 1.0);
    QPainterPath shape;
    shape.addRoundedRect(track, trackRadius, trackRadius);
    painter.fillPath(shape, mix(Color::surfaceTertiary().resolved(*this),
                                Color::accent().resolved(*this), position));

    const double travel = track.width() - track.height();
    const QRectF square(track.left() + travel * position, track.top(), track.height(),
                        track.height());
    drawThumb(painter, square.adjusted(thumbInset, thumbInset, -thumbInset, -thumbInset));

    if (hasFocus())
        drawFocusRing(painter, *this, track, track.height() / 2);
}

} // namespace palem
