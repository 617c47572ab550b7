#pragma once

#include "Models/SettingsEnums.h"

#include <QAbstractButton>

#include <functional>

namespace ferrow {

// One selectable card of the switcher-style row: a small drawing of the style over its name.
// Clicking anywhere inside the rounded card runs its action; the row decides which card is on.
class AppearanceStyleCard final : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int minimumHeight = 64;
    static constexpr int diagramHeight = 24;

    AppearanceStyleCard(SwitcherStyle style, bool isSelected, std::function<void()> onSelect,
                        QWidget* parent = nullptr);

    SwitcherStyle style() const { return style_; }
    void setSelected(bool isSelected);
    bool isSelected() const { return isSelected_; }

    // The diagram's shapes, centred in the card as drawn.
    QList<QRectF> diagramShapes() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;
    // Only setSelected changes the state.
    void nextCheckState() override {}

private:
    QRectF diagramFrame() const;

    SwitcherStyle style_;
    bool isSelected_;
};

} // namespace ferrow
