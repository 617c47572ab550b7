#pragma once

#include <QString>
#include <QWidget>

namespace palem {
class PanelLabel;
}

namespace ferrow {

// A settings row: a title over a short caption (none when empty), and a control at the trailing
// edge, at least 8 px away from the text.
class SettingsTitledRow final : public QWidget {
    Q_OBJECT

public:
    static constexpr int minimumGap = 8;

    // The row takes ownership of the control.
    SettingsTitledRow(const QString& title, const QString& caption, QWidget* control,
                      QWidget* parent = nullptr);

    QWidget* control() const { return control_; }
    // For a caption that follows the control's value.
    void setCaption(const QString& caption);
    QString caption() const;

private:
    QWidget* control_;
    palem::PanelLabel* caption_;
};

} // namespace ferrow
