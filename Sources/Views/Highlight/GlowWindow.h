#pragma once

#include "Models/SettingsEnums.h"
#include "Views/Highlight/GlowBand.h"
#include "Views/Highlight/GlowGeometry.h"

#include <QRegion>
#include <QWidget>

#include <optional>

namespace ferrow {

// The overlay's window: click-through, never focused, above normal windows, on every desktop.
// It draws one outline; its colours are resolved when it paints, from its appearance.
class GlowWindow final : public QWidget {
public:
    GlowWindow();

    // Moves the window and draws the outline, repainting only when its look changed. Without a
    // compositor nothing blends, so the window is cut to the line and drawn opaque; answers
    // false when that leaves nothing to show.
    bool present(const GlowGeometry& geometry, HighlightColor color, bool compositing);

    // The look it paints in now.
    GlowStyle style() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QRegion shape() const;

    std::optional<GlowGeometry> geometry_;
    HighlightColor color_ = HighlightColor::accent;
    bool compositing_ = true;
    GlowBand band_;
};

} // namespace ferrow
