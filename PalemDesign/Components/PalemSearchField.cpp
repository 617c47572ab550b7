/*
 * Builds a row of a magnifier, a borderless text field and a clear button, and reports edits
 * through one signal. Edits in the field are forwarded unchanged from its own `edited`, and
 * clearing emits `edited` with an empty string. `refresh` passes outside text down to the field
 * and `text` reads it back from there, so the row keeps no copy of the query.
 */
#include "PalemDesign/Components/PalemSearchField.h"

#include "PalemDesign/Components/PalemSymbolButton.h"
#include "PalemDesign/Components/PalemTextField.h"
#include "PalemDesign/Components/PanelSymbol.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "PalemDesign/Tokens/PalemMotion.h"

#include <QHBoxLayout>

namespace palem {
namespace {

// The row's vertical padding, off the spacing scale.
constexpr int verticalPadding = 5;
constexpr double symbolOpacity = 0.6;
constexpr double clearButtonScale = 0.95;

// Sizes both glyphs, the magnifier and the clear symbol, so they match each other and follow the
// caption font.
int captionSize() {
    return Font::caption().pixelSize();
}

} // namespace

PalemSearchField::PalemSearchField(const QString& text, const QString& placeholder, QWidget* parent)
    : QWidget(parent), field_(new PalemTextField(text,
                                                 {.placeholder = placeholder,
                                                  .font = Font::body(),
                                                  .alignment = Qt::AlignLeading,
                                                  .bordered = false,
                                                  .numericOnly = false,
                                                  .autoFocus = true},
                                                 this)),
      clear_(new PalemSymbolButton("xmark.circle.fill", captionSize(),
                                   captionSize() + Spacing::space4, Color::textSecondary(), this)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Spacing::space8, verticalPadding, Spacing::space8, verticalPadding);
    row->setSpacing(Spacing::space4);
    auto* magnifier =
        new PanelSymbol("magnifyingglass", captionSize(), &Color::textSecondary(), this);
    magnifier->setOpacity(symbolOpacity);
    row->addWidget(magnifier, 0, Qt::AlignVCenter);
    // The stretch of 1 gives the field the spare width, which keeps the clear button at the
    // trailing edge.
    row->addWidget(field_, 1, Qt::AlignVCenter);
    clear_->setOpacity(symbolOpacity);
    clear_->setTransition({.scale = clearButtonScale, .opacity = true}, Animation::fadeQuick());
    row->addWidget(clear_, 0, Qt::AlignVCenter);
    // Listeners hear of the empty query before the focus goes back to the field.
    makeClearButton(*clear_, *field_, [this] {
        emit edited(QString());
        // The press ended the edit; the user goes on typing a new query.
        field_->setFocus(Qt::OtherFocusReason);
    });
    connect(field_, &PalemTextField::edited, this, &PalemSearchField::edited);
}

void PalemSearchField::refresh(const QString& text) {
    field_->refresh(text);
}

QString PalemSearchField::text() const {
    return field_->text();
}

} // namespace palem
