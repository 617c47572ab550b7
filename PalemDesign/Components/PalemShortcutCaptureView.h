#pragma once

#include <QString>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace palem {

class PalemKeycap;
class PanelLabel;
class PalemShortcutRecorderModel;

// The focusable part of a shortcut field: it holds the keycap row and takes the keys as the
// window's focused control, without any grab of the keyboard. While the model records, a press
// that Qt would answer as a shortcut comes here instead (so Ctrl+Q quits nothing), held
// modifiers follow the presses and releases of the modifier keys, and losing the focus or the
// window's activation ends the recording. It holds the model weakly: once the model is gone it
// passes every event on.
class PalemShortcutCaptureView final : public QWidget {
    Q_OBJECT

public:
    explicit PalemShortcutCaptureView(QWidget* parent = nullptr);
    ~PalemShortcutCaptureView() override;

    void setModel(std::weak_ptr<PalemShortcutRecorderModel> model);
    std::shared_ptr<PalemShortcutRecorderModel> model() const { return model_.lock(); }

    // The caps, by position, then the placeholder; an empty placeholder shows none.
    void setContent(const std::vector<std::string>& keycaps, const QString& placeholder);
    QString placeholder() const;
    // The caps shown now.
    std::vector<QString> keycaps() const;

    // What a screen reader reads as the field's value.
    QString accessibleValue() const;
    // Starts recording as a click does, with the focus here.
    void press();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    void resizeEvent(QResizeEvent* event) override;

private:
    // Whether the key was taken; an event not taken goes on as it would to any widget.
    bool keyPressed(const QKeyEvent& event);
    void keyReleased(const QKeyEvent& event);
    void lostFocusOrWindow();
    void placeCaps();

    std::weak_ptr<PalemShortcutRecorderModel> model_;
    std::vector<PalemKeycap*> caps_;
    PanelLabel* placeholder_;
};

} // namespace palem
