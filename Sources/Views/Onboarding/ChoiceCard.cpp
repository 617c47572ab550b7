/*
 * Paints and measures a selectable card: a radio ring, an optional keycap with a title, and a
 * wrapped caption below. Height depends on width through the caption, so heightForWidth and
 * paintEvent use the same paddings, row height and fonts; a change in one must be made in the
 * other or text gets cut. The look follows isOn_, set through setOn, while a click runs the
 * owner's action.
 */
#include "Views/Onboarding/ChoiceCard.h"

#include "PalemDesign/Brand/FerrowColor.h"
#include "PalemDesign/Components/PalemKeycap.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace ferrow {

namespace {

using palem::Spacing;

// The card's own measures, off the spacing scale.
constexpr int horizontalPadding = 11;
constexpr int verticalPadding = 9;
constexpr int radioSize = 12;
constexpr int radioDrop = 2;
constexpr int radioGap = 9;
constexpr double radioStrokeOn = 3.5;
constexpr double radioStrokeOff = 1;
constexpr double borderOn = 1;
constexpr double borderOff = 0.5;
constexpr int keycapGap = Spacing::space4;
constexpr int typicalWidth = 240;

// The rectangle is tall enough that the wrapped caption alone sets the result. The width is held
// to at least 1 because textWidth goes negative on a very narrow card: 30 gives 30 - 22 - 12 - 9 =
// -13.
int captionHeight(const QString& caption, int width) {
    return QFontMetrics(palem::Font::caption())
        .boundingRect(QRect(0, 0, std::max(width, 1), 100000), Qt::TextWordWrap, caption)
        .height();
}

// Counts the keycap's height whether or not the card has one, so cards with and without a keycap
// share one row height.
int titleRowHeight() {
    return std::max(QFontMetrics(palem::Font::bodySemibold()).height(),
                    palem::PalemKeycap::capHeight);
}

} // namespace

ChoiceCard::ChoiceCard(QString title, std::optional<QString> keycap, QString caption,
                       std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), title_(std::move(title)), keycap_(std::move(keycap)),
      caption_(std::move(caption)) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Without this flag a layout would not ask heightForWidth, and a caption that wraps further
    // would not get its extra lines.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFocusPolicy(Qt::StrongFocus);
    // Checkable so that it reads as selected or not; only setOn changes the state.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    // Built from the members, since the parameters have been moved from.
    setAccessibleName(spokenLabel());
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

void ChoiceCard::setOn(bool isOn) {
    if (isOn_ == isOn)
        return;
    isOn_ = isOn;
    setChecked(isOn);
    update();
}

QString ChoiceCard::spokenLabel() const {
    return (keycap_ ? *keycap_ + QLatin1Char(' ') : QString()) + title_ + QStringLiteral(". ") +
           caption_;
}

int ChoiceCard::textWidth(int width) const {
    // At the typical width this leaves 240 - 22 - 12 - 9 = 197.
    return width - 2 * horizontalPadding - radioSize - radioGap;
}

int ChoiceCard::heightForWidth(int width) const {
    return verticalPadding + titleRowHeight() + Spacing::space2 +
           captionHeight(caption_, textWidth(width)) + verticalPadding;
}

QSize ChoiceCard::sizeHint() const {
    return {typicalWidth, heightForWidth(typicalWidth)};
}

QSize ChoiceCard::minimumSizeHint() const {
    const int narrow = 2 * horizontalPadding + radioSize + radioGap + Spacing::space24;
    // The height is the one for 240 although the width is narrower: measured at the narrow width,
    // a caption would wrap into many lines and demand a very tall minimum.
    return {narrow, heightForWidth(typicalWidth)};
}

void ChoiceCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = palem::FerrowColor::accent().resolved(*this);

    // The card, its fill and its inner stroke.
    const double border = isOn_ ? borderOn : borderOff;
    QPainterPath shape;
    // A pen straddles its path, so the path is inset by half the stroke to keep the border inside
    // the widget: 0.5 when on, 0.25 when off.
    shape.addRoundedRect(QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2),
                         palem::Radius::medium, palem::Radius::medium);
    painter.fillPath(shape, isOn_ ? palem::FerrowColor::accentTint().resolved(*this)
                                  : palem::Color::surfaceSecondary().resolved(*this));
    painter.setPen(QPen(isOn_ ? accent : palem::Color::border().resolved(*this), border));
    painter.drawPath(shape);
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        painter.drawPath(shape);
    }

    // The radio circle, stroked on its inside.
    const double stroke = isOn_ ? radioStrokeOn : radioStrokeOff;
    const QRectF radio(horizontalPadding, verticalPadding + radioDrop, radioSize, radioSize);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(isOn_ ? accent : palem::Color::textSubdued().resolved(*this), stroke));
    // The inset keeps the outer diameter at 12 for either stroke. When on, 3.5 leaves a hole 12 -
    // 7 = 5 across; when off, 1 leaves 10.
    painter.drawEllipse(radio.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2));

    // The keycap and the title, then the caption.
    int x = horizontalPadding + radioSize + radioGap;
    const int rowHeight = titleRowHeight();
    if (keycap_) {
        const QSize cap = palem::PalemKeycap::sizeFor(*keycap_);
        palem::PalemKeycap::paint(painter,
                                  QRectF(x, verticalPadding + (rowHeight - cap.height()) / 2.0,
                                         cap.width(), cap.height()),
                                  *keycap_, *this);
        // The keycap shifts the title alone; the caption below still starts at textLeft, 11 + 12 +
        // 9 = 32 from the card's edge.
        x += cap.width() + keycapGap;
    }
    painter.setFont(palem::Font::bodySemibold());
    painter.setPen(palem::Color::text().resolved(*this));
    painter.drawText(QRect(x, verticalPadding, width() - x - horizontalPadding, rowHeight),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title_);

    const int textLeft = horizontalPadding + radioSize + radioGap;
    const int captionTop = verticalPadding + rowHeight + Spacing::space2;
    painter.setFont(palem::Font::caption());
    painter.setPen(palem::Color::textSubdued().resolved(*this));
    painter.drawText(QRect(textLeft, captionTop, textWidth(width()), height() - captionTop),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, caption_);
}

} // namespace ferrow
