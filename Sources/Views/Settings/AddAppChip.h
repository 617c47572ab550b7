#pragma once

#include <QAbstractButton>

namespace ferrow {

// The chip that ends a chip list: "Add App…" after a plus, subdued, outlined and unfilled.
class AddAppChip final : public QAbstractButton {
    Q_OBJECT

public:
    explicit AddAppChip(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ferrow
