/*
 * Draws one style card by hand and reports a click through the callback it was given, without
 * selecting itself. The measures come from diagramOf() and contentHeight(), which the size hints,
 * the shape positions and the painting share, so the drawing and the space asked for stay in step.
 * A click runs the callback; the card looks different only after its owner calls setSelected().
 * The painted card sits inside a margin kept for the focus ring, and the hit test uses the same
 * inset.
 */
#include "Views/Settings/AppearanceStyleCard.h"

#include "Engine/Settings/AppearanceSettingsModel.h"
#include "PalemDesign/Brand/FerrowColor.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "PalemDesign/Utilities/FocusRing.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace ferrow {

namespace {

using palem::Spacing;

// The card's own measures, off the token scales where they say so.
constexpr double borderOn = 1;
// Widths are in logical pixels. The unselected border is the thinner of the two, so selection
// shows in the stroke as well as in the colour.
constexpr double borderOff = 0.5;
constexpr double subduedOpacity = 0.7;
constexpr int typicalWidth = 150;
// Room on every side for the focus ring, which is drawn around the card. Painting, hit testing and
// size hints must all use it.
constexpr int margin = static_cast<int>(palem::focusRingWidth);

// One diagram: shapes of one size in a row or a column.
struct Diagram {
    int count;
    QSizeF shape;
    double radius;
    Qt::Orientation direction;
    // The gap between neighbouring shapes, not the distance between their starts.
    double spacing;
};

// Icons leaves the switch and takes the final return, so the function has a result on every path.
// A diagram's height has to stay within diagramHeight: the list takes 3 * 4 + 2 * 3 = 18 of the
// 24.
Diagram diagramOf(SwitcherStyle style) {
    switch (style) {
    case SwitcherStyle::previews:
        return {3, {22, 16}, 2, Qt::Horizontal, Spacing::space4};
    case SwitcherStyle::list:
        // Capsules: the radius is half the height.
        return {3, {60, 4}, 2, Qt::Vertical, 3};
    case SwitcherStyle::icons:
        break;
    }
    return {4, {16, 16}, 5, Qt::Horizontal, Spacing::space4};
}

// Takes the title from the model's choices, so that the card and the setting use the same words; a
// style without a choice gets an empty title.
QString titleOf(SwitcherStyle style) {
    for (const auto& choice : AppearanceSettingsModel::styleChoices())
        if (choice.value == style)
            return QString::fromStdString(choice.title);
    return {};
}

// Diagram, gap and one line of title. The font must be the one paintEvent() sets, or the stack
// would no longer be centred.
int contentHeight() {
    return AppearanceStyleCard::diagramHeight + Spacing::space8 +
           QFontMetrics(palem::Font::captionSemibold()).height();
}

} // namespace

AppearanceStyleCard::AppearanceStyleCard(SwitcherStyle style, bool isSelected,
                                         std::function<void()> onSelect, QWidget* parent)
    : QAbstractButton(parent), style_(style), isSelected_(isSelected) {
    setObjectName(QStringLiteral("settings.appearance.style.") +
                  QString::fromUtf8(rawValue(style).data()));
    setText(titleOf(style));
    setAccessibleName(text());
    // Checkable so that it reads as a selected button; only setSelected changes the state.
    setCheckable(true);
    setChecked(isSelected_);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The checked state is untouched by the click, as nextCheckState() does nothing. An empty
    // callback is allowed and makes the click do nothing.
    connect(this, &QAbstractButton::clicked, this, [onSelect = std::move(onSelect)] {
        if (onSelect)
            onSelect();
    });
}

// Keeps two states equal: isSelected_, which the painting reads, and the button's checked state,
// which accessibility tools read.
void AppearanceStyleCard::setSelected(bool isSelected) {
    if (isSelected_ == isSelected)
        return;
    isSelected_ = isSelected;
    setChecked(isSelected);
    update();
}

QSize AppearanceStyleCard::sizeHint() const {
    return {typicalWidth, std::max(minimumHeight, contentHeight()) + 2 * margin};
}

QSize AppearanceStyleCard::minimumSizeHint() const {
    const auto widest = diagramOf(SwitcherStyle::list).shape.width();
    return {int(widest) + 2 * (Spacing::space8 + margin), sizeHint().height()};
}

// Leaves out the focus margin and the corners beyond the rounding, so a press there does not count
// as a click.
bool AppearanceStyleCard::hitButton(const QPoint& position) const {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(margin, margin, -margin, -margin),
                         palem::Radius::medium, palem::Radius::medium);
    return shape.contains(position);
}

// The diagram and the title, stacked and centred in the card.
QRectF AppearanceStyleCard::diagramFrame() const {
    const double top = (height() - contentHeight()) / 2.0;
    return {0, top, double(width()), double(diagramHeight)};
}

// Centres the whole group in the frame, then steps along one axis. For the list, length is 4 and
// extent 18, so the first capsule starts 9 above the centre and the next ones 7 further down each
// time, at -9, -2 and 5. The last ends at 9, which leaves 3 free at the top and bottom of the 24
// high frame.
QList<QRectF> AppearanceStyleCard::diagramShapes() const {
    const Diagram diagram = diagramOf(style_);
    const bool across = diagram.direction == Qt::Horizontal;
    const double length = (across ? diagram.shape.width() : diagram.shape.height());
    const double extent = diagram.count * length + (diagram.count - 1) * diagram.spacing;
    const QRectF frame = diagramFrame();
    const QSizeF whole =
        across ? QSizeF(extent, diagram.shape.height()) : QSizeF(diagram.shape.width(), extent);
    QPointF at(frame.center().x() - whole.width() / 2, frame.center().y() - whole.height() / 2);
    QList<QRectF> shapes;
    for (int index = 0; index < diagram.count; ++index) {
        shapes.append(QRectF(at, diagram.shape));
        (across ? at.rx() : at.ry()) += length + diagram.spacing;
    }
    return shapes;
}

void AppearanceStyleCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = palem::FerrowColor::accent().resolved(*this);

    // The card, its fill and its stroke inside the edge.
    const QRectF card = QRectF(rect()).adjusted(margin, margin, -margin, -margin);
    const double border = isSelected_ ? borderOn : borderOff;
    QPainterPath outline;
    // A pen is centred on its path, so the path moves in by half the border. With a border of 1 it
    // runs 0.5 inside and the stroke covers 0 to 1, never spilling into the focus margin.
    outline.addRoundedRect(card.adjusted(border / 2, border / 2, -border / 2, -border / 2),
                           palem::Radius::medium, palem::Radius::medium);
    if (isSelected_)
        painter.fillPath(outline, palem::FerrowColor::accentTint().resolved(*this));
    painter.setPen(QPen(isSelected_ ? accent : palem::Color::border().resolved(*this), border));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
    if (hasFocus())
        palem::drawFocusRing(painter, *this, card, palem::Radius::medium);

    // The diagram, every shape in one fill.
    QColor shapeFill = accent;
    if (!isSelected_) {
        shapeFill = palem::Color::textSubdued().resolved(*this);
        // Multiplies the colour's own alpha instead of replacing it, so a colour that is already
        // translucent stays in proportion: 0.5 becomes 0.35.
        shapeFill.setAlphaF(shapeFill.alphaF() * subduedOpacity);
    }
    const Diagram diagram = diagramOf(style_);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shapeFill);
    for (const QRectF& shape : diagramShapes())
        painter.drawRoundedRect(shape, diagram.radius, diagram.radius);

    // The title under it.
    const QRectF frame = diagramFrame();
    painter.setFont(palem::Font::captionSemibold());
    painter.setPen(palem::Color::text().resolved(*this));
    // Starts one gap below the diagram, the same stacking that contentHeight() adds up.
    painter.drawText(QRectF(card.left(), frame.bottom() + Spacing::space8, card.width(),
                            QFontMetrics(palem::Font::captionSemibold()).height()),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text());
}

} // namespace ferrow
