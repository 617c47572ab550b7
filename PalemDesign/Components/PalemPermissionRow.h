#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QPushButton;

namespace palem {

class PanelLabel;

class PalemStatusLabel;

// One row of a permissions list: the permission's name and why it is needed, and on the right
// either a success label with the granted text or a button that asks for it. It shows the flag
// it is given and never reads the permission itself.
class PalemPermissionRow final : public QWidget {
    Q_OBJECT

public:
    PalemPermissionRow(QString title, QString detail, bool isGranted, QString grantedText,
                       QString actionTitle, std::function<void()> action,
                       QWidget* parent = nullptr);

    void setGranted(bool isGranted);
    bool isGranted() const { return isGranted_; }

    QPushButton* button() const { return button_; }
    PalemStatusLabel* statusLabel() const { return status_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool isGranted_ = false;
    palem::PanelLabel* title_;
    palem::PanelLabel* detail_;
    PalemStatusLabel* status_;
    QPushButton* button_;
};

} // namespace palem
