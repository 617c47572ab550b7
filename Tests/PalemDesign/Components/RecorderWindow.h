#pragma once

#include "PalemDesign/Components/PalemShortcutRecorder.h"

#include <QAction>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace palem::testing {

// A window with a recorder and a text field after it, and shortcuts of the window's own: Alt+W
// closes it and Ctrl+Q counts a quit, so a key that reaches them instead of the recorder shows.
// Keeps every value and recording state the recorder tells; the window goes first, so the
// recorder never tells a record that is gone.
struct RecorderWindow {
    using Shortcut = std::optional<PalemShortcut>;

    explicit RecorderWindow(PalemShortcutRecorder::Configuration configuration)
        : window(std::make_unique<QWidget>()) {
        configuration.onChange = [this](const Shortcut& value) { changes.push_back(value); };
        configuration.onRecordingChange = [this](bool recording) {
            recordings.push_back(recording);
        };
        auto* column = new QVBoxLayout(window.get());
        recorder = new PalemShortcutRecorder(std::move(configuration), window.get());
        column->addWidget(recorder);
        next = new QLineEdit(window.get());
        column->addWidget(next);
        addShortcut(QKeySequence(Qt::AltModifier | Qt::Key_W), [this] { window->close(); });
        addShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_Q), [this] { ++quits; });
    }

    std::vector<Shortcut> changes;
    std::vector<bool> recordings;
    int quits = 0;
    std::unique_ptr<QWidget> window;
    PalemShortcutRecorder* recorder = nullptr;
    QLineEdit* next = nullptr;

private:
    template <typename Action> void addShortcut(const QKeySequence& keys, Action action) {
        auto* shortcut = new QAction(window.get());
        shortcut->setShortcut(keys);
        QObject::connect(shortcut, &QAction::triggered, window.get(), action);
        window->addAction(shortcut);
    }
};

} // namespace palem::testing
