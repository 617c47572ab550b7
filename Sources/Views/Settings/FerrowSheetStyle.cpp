/*
 * Applies the product accent to a sheet's content widget, then switches legible contrast on for
 * it.
 */
#include "Views/Settings/FerrowSheetStyle.h"

#include "PalemDesign/Environment/LegibleContrast.h"
#include "Views/Shared/AccentTint.h"

#include <QWidget>

namespace ferrow {

void ferrowSheetStyle(QWidget& content) {
    tintWithProductAccent(content);
    palem::palemLegibleContrast(content, true);
}

} // namespace ferrow
