/*
 * Makes a line edit behave as a number label with editing sessions. Gaining the focus opens a
 * session and selects the number; each edit is filtered; Return, a lost focus or a click elsewhere
 * in the window leads to commit(), which parses the text, fits the number to the scale, shows it
 * and emits it. The editing_ flag ties this together: it keeps outside values from overwriting
 * typed text and lets a session commit only once.
 */
#include "PalemDesign/Components/PalemSliderLabel.h"

#include "Helpers/Palem/PalemSliderLabelText.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Utilities/LineEditText.h"
#include "PalemDesign/Utilities/OutsideClickWatch.h"

#include <QMouseEvent>

#include <string_view>
#include <utility>

namespace palem {
namespace {

namespace text = PalemSliderLabelText;

} // namespace

PalemSliderLabel::PalemSliderLabel(double value, const PalemSliderScale& scale, Format format,
                                   QWidget* parent)
    : QLineEdit(parent), value_(value), scale_(scale), format_(std::move(format)),
      // Only a press in the label's own window ends the edit: one in another window says
      // nothing about this label.
      clickWatch_(std::make_unique<OutsideClickWatch>(*this, Qt::LeftButton, [this] {
          // Losing the focus normally commits by itself, and the call after it then finds editing_
          // false and returns. That call matters when the label had no focus left to lose.
          clearFocus();
          commit();
      })) {
    makeBare(*this);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setFont(Font::mono());
    setFixedWidth(labelWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    showValue();
    connect(this, &QLineEdit::textEdited, this, [this] { filterTyping(); });
    // Return only gives up the focus; focusOutEvent() does the commit.
    connect(this, &QLineEdit::returnPressed, this, [this] { clearFocus(); });
}

PalemSliderLabel::~PalemSliderLabel() = default;

QString PalemSliderLabel::formatted(double value) const {
    return QString::fromStdU16String(
        text::formatted(value, format_.fractionDigits, utf16(format_.suffix)));
}

void PalemSliderLabel::showValue() {
    const QString shown = formatted(value_);
    // setText() moves the caret and drops the selection even for an equal text, so it is skipped
    // then.
    if (shown != text())
        setText(shown);
}

void PalemSliderLabel::setValue(double value) {
    value_ = value;
    if (!editing_)
        showValue();
}

// Leaves the present value as it is; the new scale counts from the next commit.
void PalemSliderLabel::setScale(const PalemSliderScale& scale) {
    scale_ = scale;
}

void PalemSliderLabel::setFormat(Format format) {
    format_ = std::move(format);
    if (!editing_)
        showValue();
}

void PalemSliderLabel::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // The focus is back after a window switch or a popup, which left the session open, so the
    // typed text and the caret stay.
    if (editing_)
        return;
    editing_ = true;
    // The window may hand the label its focus when it opens; the user's first click still
    // selects the number then. After Tab the number is selected already.
    selectOnPress_ =
        event->reason() != Qt::TabFocusReason && event->reason() != Qt::BacktabFocusReason;
    clickWatch_->setOn(true);
    selectNumber();
}

void PalemSliderLabel::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        commit();
}

void PalemSliderLabel::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    // The focus arrives before its press, which puts the caret where it landed.
    if (std::exchange(selectOnPress_, false) && event->button() == Qt::LeftButton) {
        activatingPress_ = true;
        selectNumber();
    }
}

void PalemSliderLabel::mouseMoveEvent(QMouseEvent* event) {
    if (!activatingPress_)
        QLineEdit::mouseMoveEvent(event);
}

void PalemSliderLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLineEdit::mouseReleaseEvent(event);
    activatingPress_ = false;
}

void PalemSliderLabel::selectNumber() {
    const text::Range range = text::numberSelection(utf16(text()), utf16(format_.suffix));
    setSelection(static_cast<int>(range.start), static_cast<int>(range.length));
}

void PalemSliderLabel::filterTyping() {
    // Once the user has typed, a click should place the caret instead of selecting the number
    // again.
    selectOnPress_ = false;
    applyFilteredEdit(*this,
                      text::filterTyping(utf16(text()), static_cast<std::size_t>(cursorPosition()),
                                         utf16(format_.suffix)));
}

void PalemSliderLabel::commit() {
    if (!editing_)
        return;
    // Cleared before the signal goes out, because the slider answers it with setValue(), which
    // would not update the text during a session.
    editing_ = false;
    clickWatch_->setOn(false);
    const std::optional<double> number =
        text::parse(text::numericPart(utf16(text()), utf16(format_.suffix)));
    // Text that does not parse leaves value_ alone; showValue() then puts the old number back and
    // nothing is emitted.
    if (number)
        value_ = scale_.accepted(*number);
    showValue();
    if (number)
        emit entered(value_);
}

} // namespace palem
