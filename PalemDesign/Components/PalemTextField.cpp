/*
 * Runs a one-line field as a series of edits, opened by beginEdit and closed by finishEdit, with
 * editing_ as the state they share. Focus, typing and a successful automatic focus can each open
 * an edit; a loss of focus, a click elsewhere and Escape can each close it, and a repeated request
 * finds the flag already changed and does nothing. While an edit is open, refresh leaves the text
 * alone. Without focus, the field paints a text that is too long by itself, with an ellipsis.
 */
#include "PalemDesign/Components/PalemTextField.h"

#include "Helpers/Palem/PalemNumericText.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Utilities/LineEditText.h"
#include "PalemDesign/Utilities/OutsideClickWatch.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>

namespace palem {
namespace {

// For these two reasons the edit stays open, so when the focus returns beginEdit does nothing and
// the text kept for a cancel survives.
bool endsTheEdit(Qt::FocusReason reason) {
    // The focus comes back when the window is active again or the popup closes.
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

// QLineEdit's own inset of the text within its contents.
constexpr int lineEditTextInset = 2;

// The cast is unchecked: pass key events only, which ShortcutOverride events are too.
bool isEscape(const QEvent* event) {
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
}

} // namespace

PalemTextField::PalemTextField(const QString& text, Configuration configuration, QWidget* parent,
                               Scheduler scheduler)
    : QLineEdit(parent), configuration_(std::move(configuration)), scheduler_(std::move(scheduler)),
      // A press anywhere else in the field's window commits (Qt gives no focus to a plain
      // background); presses in other windows leave the edit open.
      clickWatch_(std::make_unique<OutsideClickWatch>(*this, Qt::LeftButton | Qt::RightButton,
                                                      [this] { finishEdit(Ending::commit); })) {
    if (!scheduler_) {
        scheduler_ = [this](std::chrono::milliseconds delay, std::function<void()> run) {
            // The field is the timer's context, so a pending call is dropped when the field is
            // destroyed.
            QTimer::singleShot(delay, this, std::move(run));
        };
    }
    if (!configuration_.bordered)
        makeBare(*this);
    setFont(configuration_.font.value_or(Font::body()));
    setPlaceholderText(configuration_.placeholder);
    setAlignment(configuration_.alignment);
    setText(text);
    connect(this, &QLineEdit::textEdited, this, [this] { userEdited(); });
    // Dropping the focus is enough: focusOutEvent sees a reason that ends the edit and commits.
    connect(this, &QLineEdit::returnPressed, this, [this] { clearFocus(); });
    if (configuration_.autoFocus)
        scheduleFocus(focusRetries);
}

// Defined here, where OutsideClickWatch is a complete type, as the unique_ptr needs to delete it.
PalemTextField::~PalemTextField() = default;

void PalemTextField::refresh(const QString& text) {
    // Skipping an equal text also leaves the cursor in place, which setText would move to the end.
    if (editing_ || text == this->text())
        return;
    setText(text);
}

void PalemTextField::reconfigure(Configuration configuration) {
    // Carries over the two settings that are read at construction, so configuration() goes on
    // reporting what the field was made with.
    configuration.bordered = configuration_.bordered;
    configuration.autoFocus = configuration_.autoFocus;
    if (configuration.font)
        setFont(*configuration.font);
    setPlaceholderText(configuration.placeholder);
    setAlignment(configuration.alignment);
    configuration_ = std::move(configuration);
}

bool PalemTextField::event(QEvent* event) {
    // Escape ends the edit here, before a window's shortcut or a dialog can take it.
    if (event->type() == QEvent::ShortcutOverride && editing_ && isEscape(event)) {
        // An accepted override makes Qt deliver Escape as an ordinary key press, which
        // keyPressEvent turns into the cancel.
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void PalemTextField::keyPressEvent(QKeyEvent* event) {
    if (editing_ && isEscape(event)) {
        event->accept();
        finishEdit(Ending::cancel);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void PalemTextField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    beginEdit();
}

void PalemTextField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (endsTheEdit(event->reason()))
        finishEdit(Ending::commit);
}

// The area shared by the eliding and the drawing, so the text is cut to the width it is painted
// in: contents 100 wide without text margins leave 96.
QRect PalemTextField::textRect() const {
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    return contents.marginsRemoved(textMargins())
        .adjusted(lineEditTextInset, 0, -lineEditTextInset, 0);
}

QString PalemTextField::shownText() const {
    // Other echo modes stay with QLineEdit's painting, since the code below would draw a password
    // in clear.
    if (hasFocus() || echoMode() != QLineEdit::Normal)
        return text();
    return fontMetrics().elidedText(text(), Qt::ElideRight, textRect().width());
}

// A line edit scrolls rather than elides; outside an edit the field shows where it is cut.
void PalemTextField::paintEvent(QPaintEvent* event) {
    const QString shown = shownText();
    // An empty text also comes back unchanged, which leaves the placeholder to QLineEdit.
    if (shown == text()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(
        textRect(),
        int(QStyle::visualAlignment(layoutDirection(), alignment())) | Qt::TextSingleLine, shown);
}

void PalemTextField::beginEdit() {
    if (editing_)
        return;
    editing_ = true;
    originalValue_ = text();
    clickWatch_->setOn(true);
}

void PalemTextField::finishEdit(Ending ending) {
    if (!editing_)
        return;
    // Cleared before anything else because clearFocus below comes back here through focusOutEvent;
    // with the flag still set, a cancel would also commit.
    editing_ = false;
    clickWatch_->setOn(false);
    if (ending == Ending::cancel) {
        setText(originalValue_);
        // setText does not emit textEdited, so the restored text has to be announced by hand.
        emit edited(originalValue_);
    }
    // The focus goes before the callback, which may hide the field or move the focus itself.
    clearFocus();
    const std::function<void()>& callback =
        ending == Ending::cancel ? configuration_.onCancel : configuration_.onCommit;
    if (callback)
        callback();
}

void PalemTextField::userEdited() {
    beginEdit();
    if (configuration_.numericOnly) {
        // Text and cursor both count in UTF-16 units, so the position fits the string passed with
        // it.
        applyFilteredEdit(*this, PalemNumericText::keepNumeric(
                                     utf16(text()), static_cast<std::size_t>(cursorPosition())));
    }
    emit edited(text());
}

void PalemTextField::scheduleFocus(int attemptsLeft) {
    // A caller's scheduler may run this after the field is gone, hence the guarded pointer.
    scheduler_(std::chrono::milliseconds(0), [field = QPointer(this), attemptsLeft] {
        if (field)
            field->attemptFocus(attemptsLeft);
    });
}

// Starting from 5 and stopping after the attempt at 0, this makes up to six attempts, about 50 ms
// apart.
void PalemTextField::attemptFocus(int attemptsLeft) {
    if (isVisible()) {
        if (!isActiveWindow())
            window()->activateWindow();
        setFocus(Qt::OtherFocusReason);
        // Asks the window rather than hasFocus, which stays false until the window is active.
        if (window()->focusWidget() == this) {
            selectAll();
            // The focus event may come only with the window's activation; if it has already come,
            // this does nothing.
            beginEdit();
            return;
        }
    }
    if (attemptsLeft == 0)
        return;
    scheduler_(focusRetryDelay, [field = QPointer(this), attemptsLeft] {
        if (field)
            field->scheduleFocus(attemptsLeft - 1);
    });
}

} // namespace palem
