#pragma once

#include "PalemDesign/Environment/AppearanceKind.h"

#include <QColor>
#include <QPalette>

#include <optional>

class QWidget;

namespace palem {

// A colour with a light and a dark form, chosen when it is drawn from the appearance of the
// widget that draws it, so nothing is rebuilt when the appearance changes.
class DynamicColor {
public:
    DynamicColor(QColor light, QColor dark) : light_(light), dark_(dark) {}
    // One colour for both appearances.
    static DynamicColor fixed(QColor color) { return {color, color}; }
    // A colour of the palette, which follows the appearance by itself.
    static DynamicColor system(QPalette::ColorRole role);

    QColor resolved(AppearanceKind kind) const;
    QColor resolved(const QWidget& widget) const;

    std::optional<QPalette::ColorRole> role() const { return role_; }

private:
    QColor light_;
    QColor dark_;
    std::optional<QPalette::ColorRole> role_;
};

} // namespace palem
