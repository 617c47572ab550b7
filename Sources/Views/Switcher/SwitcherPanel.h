#pragma once

#include "Models/KeyStroke.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QKeyEvent;
class QWindow;

namespace ferrow {

// The switcher's window: frameless, above other windows on every desktop, out of task bars and
// pagers, shown without taking focus. It takes focus only while allowed to (the sticky panel),
// and then offers each key press to the key handler before its widgets see it.
class SwitcherPanel final : public QWidget {
public:
    // Answers true when it consumed the key.
    using KeyHandler = std::function<bool(const KeyStroke&)>;

    SwitcherPanel();

    // The panel's whole content; replaces any earlier one.
    void setContent(std::unique_ptr<QWidget> content);
    QWidget* content() const { return content_; }

    bool allowsKey() const { return allowsKey_; }
    // Whether the window manager may give the panel focus; allowing it does not activate it.
    void setAllowsKey(bool allows);
    // Asks for focus; nothing unless allowed.
    void makeKey();

    // Run when the panel loses focus to anything but its own popups and dialogs.
    std::function<void()> onResignKey;
    // Run after the content asked to be laid out again, e.g. because its size changed.
    std::function<void()> onLayoutRequest;

    // While set, each key press aimed at the panel goes to the handler first; what it leaves
    // goes on to the focused widget.
    void setKeyHandler(KeyHandler handler);
    bool hasKeyHandler() const { return static_cast<bool>(keyHandler_); }

    // A key press in the platform's key codes and modifiers; none for a key without a code.
    // Modifiers by position: Alt is command, Super option, Control control, Shift shift.
    static std::optional<KeyStroke> keyStroke(const QKeyEvent& event);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void focusMoved(QWindow* focus);
    // The window with the focus is a menu or dialog that the panel opened.
    bool focusStaysWithin(const QWindow* focus) const;

    QWidget* content_ = nullptr;
    bool allowsKey_ = false;
    // Had the focus, or one of its own windows has it now.
    bool hasFocus_ = false;
    KeyHandler keyHandler_;
};

} // namespace ferrow
