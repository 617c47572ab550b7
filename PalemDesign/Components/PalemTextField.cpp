#include "PalemDesign/Components/PalemTextField.h"

#include "Helpers/Palem/PalemNumericText.h"
#include "PalemDesign/Tokens/PalemFont.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

namespace palem {
namespace {

bool endsTheEdit(Qt::FocusReason reason) {
    // The focus comes back when the window is active again or the popup closes.
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

bool isEscape(const QEvent* event) {
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
}

} // namespace

PalemTextField::PalemTextField(const QString& text, Configuration configuration, QWidget* parent,
                               Scheduler scheduler)
    : QLineEdit(parent), configuration_(std::move(configuration)),
      scheduler_(std::move(scheduler)) {
    if (!scheduler_) {
        scheduler_ = [this](std::chrono::milliseconds delay, std::function<void()> run) {
            QTimer::singleShot(delay, this, std::move(run));
        };
    }
    setFrame(configuration_.bordered);
    if (!configuration_.bordered) {
        QPalette bare = palette();
        bare.setColor(QPalette::Base, Qt::transparent);
        setPalette(bare);
    }
    setFont(configuration_.font.value_or(Font::body()));
    setPlaceholderText(configuration_.placeholder);
    setAlignment(configuration_.alignment);
    setText(text);
    connect(this, &QLineEdit::textEdited, this, [this] { userEdited(); });
    connect(this, &QLineEdit::returnPressed, this, [this] { clearFocus(); });
    if (configuration_.autoFocus)
        scheduleFocus(focusRetries);
}

PalemTextField::~PalemTextField() {
    watchClicks(false);
}

void PalemTextField::refresh(const QString& text) {
    if (editing_ || text == this->text())
        return;
    setText(text);
}

void PalemTextField::reconfigure(Configuration configuration) {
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

void PalemTextField::beginEdit() {
    if (editing_)
        return;
    editing_ = true;
    originalValue_ = text();
    watchClicks(true);
}

void PalemTextField::finishEdit(Ending ending) {
    if (!editing_)
        return;
    editing_ = false;
    watchClicks(false);
    if (ending == Ending::cancel) {
        setText(originalValue_);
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
        const QString typed = text();
        const PalemNumericText::Edit kept = PalemNumericText::keepNumeric(
            std::u16string_view(reinterpret_cast<const char16_t*>(typed.utf16()), typed.size()),
            static_cast<std::size_t>(cursorPosition()));
        const QString filtered = QString::fromStdU16String(kept.text);
        if (filtered != typed) {
            setText(filtered);
            setCursorPosition(static_cast<int>(kept.caret));
        }
    }
    emit edited(text());
}

void PalemTextField::watchClicks(bool watch) {
    if (watch == watchingClicks_)
        return;
    watchingClicks_ = watch;
    if (watch)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

// A press anywhere else in the field's own window commits; it still reaches what was clicked.
// Presses in other windows, its popups among them, leave the edit open.
bool PalemTextField::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress || !editing_)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton && mouse->button() != Qt::RightButton)
        return false;
    const auto* target = qobject_cast<QWidget*>(watched);
    if (target == nullptr || target->window() != window())
        return false;
    const QPoint local = mapFromGlobal(mouse->globalPosition().toPoint());
    if (!rect().contains(local))
        finishEdit(Ending::commit);
    return false;
}

void PalemTextField::scheduleFocus(int attemptsLeft) {
    scheduler_(std::chrono::milliseconds(0), [field = QPointer(this), attemptsLeft] {
        if (field)
            field->attemptFocus(attemptsLeft);
    });
}

void PalemTextField::attemptFocus(int attemptsLeft) {
    if (isVisible()) {
        if (!isActiveWindow())
            window()->activateWindow();
        setFocus(Qt::OtherFocusReason);
        if (window()->focusWidget() == this) {
            selectAll();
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
