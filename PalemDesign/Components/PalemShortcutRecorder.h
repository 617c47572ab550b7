#pragma once

#include "Helpers/Palem/PalemShortcut.h"
#include "Helpers/Palem/PalemShortcutValidator.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>

class QAbstractButton;

namespace palem {

class PalemShortcutCaptureView;
class PalemShortcutRecorderModel;

// The shortcut field: a rounded box showing the shortcut as keycaps, or a placeholder, which a
// click, an accessibility press, or Enter or Space while it has the focus puts into recording.
// Around it: a reset button on its left while the shortcut is not the default, a clear button
// inside it, and a line under it for a problem or a hint.
class PalemShortcutRecorder final : public QWidget {
    Q_OBJECT

public:
    using Shortcut = std::optional<PalemShortcut>;

    struct Configuration {
        // The field's accessible label.
        QString label{};
        // The owner's value when the recorder is made.
        Shortcut shortcut{};
        Shortcut defaultShortcut{};
        PalemShortcutValidator::UsedBy usedBy{};
        std::unordered_set<PalemShortcut> allowing{};
        // The owner's write: each value the user gives, never one set from outside.
        std::function<void(const Shortcut&)> onChange{};
        std::function<void(bool)> onRecordingChange{};
    };

    explicit PalemShortcutRecorder(Configuration configuration, QWidget* parent = nullptr);
    // Ends a recording still going, which the recording callback hears.
    ~PalemShortcutRecorder() override;

    // The owner's value changed: shows it without calling onChange.
    void setShortcut(Shortcut shortcut);

    const PalemShortcutRecorderModel& model() const { return *model_; }
    PalemShortcutCaptureView& capture() const { return *capture_; }
    QAbstractButton& clearButton() const;
    QAbstractButton& resetButton() const;
    // The note under the field: its text and symbol name, empty when it shows nothing.
    QString noteText() const;
    QString noteSymbol() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Parts;

    void refresh();
    // Keeps the focus on a field that records, as a recording started without a click may lack it.
    void refocusWhileRecording();

    std::shared_ptr<PalemShortcutRecorderModel> model_;
    PalemShortcutCaptureView* capture_;
    std::unique_ptr<Parts> parts_;
};

} // namespace palem
