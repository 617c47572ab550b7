/*
 * Puts a magnifier, a plain line edit and a clear button in a row over a rounded fill that the
 * widget paints itself. The line edit holds the widget's only copy of the query. Typing and the
 * clear button leave through `edited`, while `refresh` brings the outside value in without
 * emitting it.
 */
#include "PalemDesign/Components/PalemSettingsSearchField.h"

#include "PalemDesign/Components/PalemSymbolButton.h"
#include "PalemDesign/Components/PanelSymbol.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "PalemDesign/Utilities/LineEditText.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

namespace palem {
namespace {

constexpr int symbolSize = 11;
// The box's vertical padding, off the spacing scale.
constexpr int verticalPadding = 6;

} // namespace

PalemSettingsSearchField::PalemSettingsSearchField(const QString& text, const QString& placeholder,
                                                   QWidget* parent)
    : QWidget(parent), field_(new QLineEdit(text, this)),
      clear_(new PalemSymbolButton("xmark.circle.fill", symbolSize, symbolSize + Spacing::space4,
                                   Color::textSecondary(), this)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Spacing::space8, verticalPadding, Spacing::space8, verticalPadding);
    row->setSpacing(Spacing::space4);
    row->addWidget(new PanelSymbol("magnifyingglass", symbolSize, &Color::textSecondary(), this), 0,
                   Qt::AlignVCenter);
    makeBare(*field_);
    field_->setFont(Font::calloutRegular());
    field_->setPlaceholderText(placeholder);
    field_->setTextMargins(0, 0, 0, 0);
    row->addWidget(field_, 1, Qt::AlignVCenter);
    row->addWidget(clear_, 0, Qt::AlignVCenter);
    makeClearButton(*clear_, *field_, [this] { emit edited(QString()); });
    // `textEdited` fires for typing but not for `setText`, so a refresh does not come back as an
    // edit.
    connect(field_, &QLineEdit::textEdited, this, &PalemSettingsSearchField::edited);
}

void PalemSettingsSearchField::refresh(const QString& text) {
    // Skips text that is already there, because `setText` moves the cursor to the end. If a caller
    // answers `edited` with a refresh of the same text, someone typing in the middle of a word
    // keeps their place.
    if (text == field_->text())
        return;
    field_->setText(text);
}

QString PalemSettingsSearchField::text() const {
    return field_->text();
}

void PalemSettingsSearchField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), Radius::small, Radius::small);
    painter.fillPath(box, Color::surfaceTertiary().resolved(*this));
}

} // namespace palem
