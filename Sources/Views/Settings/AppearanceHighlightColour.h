#pragma once

#include "Models/SettingsEnums.h"

#include <QIcon>

class QWidget;

namespace ferrow {

// The small colour dot beside each highlight-colour choice.
namespace AppearanceHighlightColour {

inline constexpr int dotSize = 10;

// A new icon on every call. Its colours are looked up each time it is drawn, in the appearance
// and palette `widget` has then, so a dot shown before a switch to dark is drawn dark after it.
// Once the widget is gone it draws in the application's appearance. The system colour is the
// untinted palette's accent: a window tinted with the product's has that in its own palette.
QIcon dot(HighlightColor colour, const QWidget& widget);

} // namespace AppearanceHighlightColour
} // namespace ferrow
