#pragma once

class QWidget;

namespace ferrow {

// The look of every settings sheet's content: the product's accent as its tint and accent
// colour, and legible contrast on. It sets no size or spacing.
void ferrowSheetStyle(QWidget& content);

} // namespace ferrow
