#pragma once

#include <QPushButton>

namespace palem {

// A compact red button for an irreversible action ("Forget Everything…", "Delete Rule"): 22 px
// high, its title 10 px in from either side, dimmed at once while held down. Never the default
// button, so Return does not press it.
class PalemDestructiveButton final : public QPushButton {
    Q_OBJECT

public:
    static constexpr int buttonHeight = 22;

    explicit PalemDestructiveButton(const QString& title, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace palem
