#pragma once

#include <QFont>
#include <QLineEdit>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace palem {

class OutsideClickWatch;

// The library's one-line text field. Beyond a plain line edit it has an optional numeric filter,
// commit and cancel callbacks (a cancel restores the text the edit began with), optional focus
// as soon as it is shown, and an edit that ends when the user clicks elsewhere in its window.
// An edit runs from taking the focus until Return, Tab, a click elsewhere in the window or
// another loss of focus (a commit) or Escape (a cancel); the window losing activation or a
// popup opening over it leaves the edit open.
class PalemTextField final : public QLineEdit {
    Q_OBJECT

public:
    struct Configuration {
        QString placeholder{};
        // None: the system font at its standard size; later none keeps the font the field has.
        std::optional<QFont> font{};
        Qt::Alignment alignment = Qt::AlignLeading;
        // Read only when the field is made, as is autoFocus.
        bool bordered = true;
        bool numericOnly = false;
        bool autoFocus = false;
        std::function<void()> onCommit{};
        std::function<void()> onCancel{};
    };
    // Runs a focus attempt after a delay; tests run them by hand. None: Qt's timers.
    using Scheduler = std::function<void(std::chrono::milliseconds, std::function<void()>)>;

    // A field that appears with autoFocus tries once on the next turn of the event loop and,
    // while it has no window or the window refuses it, again after each delay.
    static constexpr int focusRetries = 5;
    static constexpr std::chrono::milliseconds focusRetryDelay{50};

    PalemTextField(const QString& text, Configuration configuration, QWidget* parent = nullptr,
                   Scheduler scheduler = {});
    ~PalemTextField() override;

    // The bound text as it is outside; while the user edits, what they typed stays.
    void refresh(const QString& text);
    // Placeholder, font, alignment, the filter and the callbacks; bordered and autoFocus stay.
    void reconfigure(Configuration configuration);

    bool isEditing() const { return editing_; }
    // The text as drawn: outside an edit, a text too long for the field ends in an ellipsis.
    QString shownText() const;
    const Configuration& configuration() const { return configuration_; }

signals:
    // The user changed the text: each keystroke after the filter, and the restored text after a
    // cancel. Callers keep their copy of the text with it.
    void edited(const QString& text);

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    enum class Ending { commit, cancel };

    void beginEdit();
    void finishEdit(Ending ending);
    void userEdited();
    QRect textRect() const;
    void scheduleFocus(int attemptsLeft);
    void attemptFocus(int attemptsLeft);

    Configuration configuration_;
    Scheduler scheduler_;
    QString originalValue_;
    bool editing_ = false;
    std::unique_ptr<OutsideClickWatch> clickWatch_;
};

} // namespace palem
