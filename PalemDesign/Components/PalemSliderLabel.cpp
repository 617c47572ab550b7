#include "PalemDesign/Components/PalemSliderLabel.h"

#include "Helpers/Palem/PalemSliderLabelText.h"
#include "PalemDesign/Tokens/PalemFont.h"

#include <QApplication>
#include <QMouseEvent>

#include <string_view>
#include <utility>

namespace palem {
namespace {

namespace text = PalemSliderLabelText;

std::u16string_view units(const QString& string) {
    return {reinterpret_cast<const char16_t*>(string.utf16()),
            static_cast<std::size_t>(string.size())};
}

} // namespace

PalemSliderLabel::PalemSliderLabel(double value, const PalemSliderScale& scale, Format format,
                                   QWidget* parent)
    : QLineEdit(parent), value_(value), scale_(scale), format_(std::move(format)) {
    setFrame(false);
    QPalette bare = palette();
    bare.setColor(QPalette::Base, Qt::transparent);
    setPalette(bare);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setFont(Font::mono());
    setFixedWidth(labelWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    showValue();
    connect(this, &QLineEdit::textEdited, this, [this] { filterTyping(); });
    connect(this, &QLineEdit::returnPressed, this, [this] { clearFocus(); });
}

PalemSliderLabel::~PalemSliderLabel() {
    watchClicks(false);
}

QString PalemSliderLabel::formatted(double value) const {
    return QString::fromStdU16String(
        text::formatted(value, format_.fractionDigits, units(format_.suffix)));
}

void PalemSliderLabel::showValue() {
    const QString shown = formatted(value_);
    if (shown != text())
        setText(shown);
}

void PalemSliderLabel::setValue(double value) {
    value_ = value;
    if (!editing_)
        showValue();
}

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
    if (editing_)
        return;
    editing_ = true;
    // The window may hand the label its focus when it opens; the user's first click still
    // selects the number then. After Tab the number is selected already.
    selectOnPress_ =
        event->reason() != Qt::TabFocusReason && event->reason() != Qt::BacktabFocusReason;
    watchClicks(true);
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
    const text::Range range = text::numberSelection(units(text()), units(format_.suffix));
    setSelection(static_cast<int>(range.start), static_cast<int>(range.length));
}

void PalemSliderLabel::filterTyping() {
    const QString typed = text();
    selectOnPress_ = false;
    const PalemNumericText::Edit kept = text::filterTyping(
        units(typed), static_cast<std::size_t>(cursorPosition()), units(format_.suffix));
    const QString filtered = QString::fromStdU16String(kept.text);
    if (filtered == typed)
        return;
    setText(filtered);
    setCursorPosition(static_cast<int>(kept.caret));
}

void PalemSliderLabel::commit() {
    if (!editing_)
        return;
    editing_ = false;
    watchClicks(false);
    const std::optional<double> number =
        text::parse(text::numericPart(units(text()), units(format_.suffix)));
    if (number)
        value_ = scale_.accepted(*number);
    showValue();
    if (number)
        emit entered(value_);
}

void PalemSliderLabel::watchClicks(bool watch) {
    if (watch == watchingClicks_)
        return;
    watchingClicks_ = watch;
    if (watch)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

// A press elsewhere in the label's own window ends the edit; presses in other windows do not.
bool PalemSliderLabel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress || !editing_)
        return false;
    const auto* target = qobject_cast<QWidget*>(watched);
    if (target == nullptr || target->window() != window())
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (!rect().contains(mapFromGlobal(mouse->globalPosition().toPoint())))
        clearFocus();
    return false;
}

} // namespace palem
