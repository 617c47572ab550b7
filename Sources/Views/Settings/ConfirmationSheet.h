#pragma once

#include <QDialog>
#include <QString>

#include <functional>

namespace ferrow {

// The small sheet before an action that cannot be undone: the product mark, a title, a message
// that wraps to its full height, then Cancel and the confirming button sharing the width.
// Cancel is the cancel action (Escape, and closing the sheet); the confirming button has no key,
// so Return chooses nothing. The sheet only calls back: its presenter closes it. Opened
// window-modal with open().
class ConfirmationSheet : public QDialog {
    Q_OBJECT

public:
    static constexpr int sheetWidth = 260;

    struct Texts {
        // The sheet's identifier.
        QString identifier;
        QString title;
        QString message;
        QString confirmTitle;
        // Of the message and the two buttons: stem + ".message", ".cancel", ".confirm".
        QString stem;
    };

    ConfirmationSheet(const Texts& texts, std::function<void()> onCancel,
                      std::function<void()> onConfirm, QWidget* parent = nullptr);

    // In the settings sheets' look, window-modal over its parent.
    void present();
    // Closes the sheet and deletes it once control is back in the event loop.
    void dismiss();

    // Escape and the window's close run onCancel, as Cancel does.
    void reject() override;

private:
    std::function<void()> onCancel_;
    std::function<void()> onConfirm_;
};

} // namespace ferrow
