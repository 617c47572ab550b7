#pragma once

#include <QWidget>

namespace palem {

class PanelLabel;

// The small subdued footnote a pane places under a control: caption text that wraps onto as
// many lines as it needs, at the leading edge of the full width.
class PalemSettingsNote final : public QWidget {
    Q_OBJECT

public:
    explicit PalemSettingsNote(const QString& text, QWidget* parent = nullptr);

    // Notes that follow a value are given their new text here.
    void setText(const QString& text);
    QString text() const;

private:
    PanelLabel* label_;
};

} // namespace palem
