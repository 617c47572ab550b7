#pragma once

#include <QPushButton>

namespace palem {

// A button filled with the accent, for the one action a card or sheet leads to.
class ProminentButton final : public QPushButton {
    Q_OBJECT
public:
    // The height of the button and of the plain buttons beside it.
    static constexpr int buttonHeight = 22;

    explicit ProminentButton(const QString& text, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace palem
