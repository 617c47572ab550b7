#pragma once

#include "Helpers/Palem/PalemSliderScale.h"
#include "PalemDesign/Tokens/DynamicColor.h"

#include <QWidget>

#include <optional>

namespace palem {

// The slider's drawn track: a groove, a gradient fill up to the value and a round white thumb.
// A press already counts as a drag; each move reports the snapped value under the pointer.
class PalemSliderTrack final : public QWidget {
    Q_OBJECT

public:
    static constexpr int trackHeight = 20;
    static constexpr int grooveHeight = 5;
    static constexpr int thumbSide = 16;

    explicit PalemSliderTrack(const PalemSliderScale& scale, QWidget* parent = nullptr);

    void setValue(double value);
    void setScale(const PalemSliderScale& scale);
    // None: the palette's accent.
    void setTint(std::optional<DynamicColor> tint);

    // Where the thumb sits, in the track's coordinates.
    QRect thumbGeometry() const;
    double fillWidth() const;
    QColor tint() const;

signals:
    void dragged(double value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void placeThumb();
    void drag(const QMouseEvent& event);

    PalemSliderScale scale_;
    double value_;
    std::optional<DynamicColor> tint_;
    QWidget* thumb_;
};

} // namespace palem
