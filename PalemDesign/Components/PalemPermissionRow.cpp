/*
 * Lays out a title and a wrapping detail beside two widgets that share the trailing place, a
 * status label and a button, of which the flag shows one at a time. Pressing the button only runs
 * the caller's action; the row changes when the caller passes the new flag to `setGranted`. The
 * rounded background and border are painted by the row itself, beneath its children.
 */
#include "PalemDesign/Components/PalemPermissionRow.h"

#include "PalemDesign/Components/PalemStatusLabel.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Components/ProminentButton.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace palem {

namespace {

// Above and below the row's content, off the spacing scale.
constexpr int verticalPadding = 10;
constexpr double borderWidth = 0.5;

} // namespace

PalemPermissionRow::PalemPermissionRow(QString title, QString detail, bool isGranted,
                                       QString grantedText, QString actionTitle,
                                       std::function<void()> action, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Spacing::space12, verticalPadding, Spacing::space12, verticalPadding);
    row->setSpacing(Spacing::space12);

    auto* text = new QVBoxLayout;
    text->setSpacing(Spacing::space2);
    title_ = new palem::PanelLabel(title, Font::bodySemibold(), this);
    title_->setColor(&Color::text());
    detail_ = new palem::PanelLabel(this);
    detail_->setFont(Font::caption());
    detail_->setColor(&Color::textSubdued());
    // Wraps rather than being cut; the row grows with it.
    detail_->setWordWrap(true);
    detail_->setText(detail);
    text->addWidget(title_);
    text->addWidget(detail_);
    row->addLayout(text, 1);

    status_ =
        new PalemStatusLabel(std::move(grantedText), PalemStatusTone::success, std::nullopt, this);
    button_ = new palem::ProminentButton(actionTitle, this);
    // An empty function is allowed and makes the press do nothing; calling it unchecked would
    // throw.
    connect(button_, &QPushButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
    row->addWidget(status_, 0, Qt::AlignVCenter);
    row->addWidget(button_, 0, Qt::AlignVCenter);
    // Starts from the opposite flag so that `setGranted` gets past its equality check. With false
    // passed and the field at its default false, it would return early and leave both the label
    // and the button visible.
    isGranted_ = !isGranted;
    setGranted(isGranted);
}

void PalemPermissionRow::setGranted(bool isGranted) {
    if (isGranted_ == isGranted)
        return;
    isGranted_ = isGranted;
    status_->setVisible(isGranted);
    button_->setVisible(!isGranted);
}

void PalemPermissionRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen straddles the path, so an inset of half its width, 0.25, keeps the whole 0.5 stroke
    // inside the widget.
    const double inset = borderWidth / 2;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), Radius::medium,
                         Radius::medium);
    painter.fillPath(shape, Color::surfaceSecondary().resolved(*this));
    painter.setPen(QPen(Color::border().resolved(*this), borderWidth));
    painter.drawPath(shape);
}

} // namespace palem
