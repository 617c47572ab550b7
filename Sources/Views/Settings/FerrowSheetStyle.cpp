#include "Views/Settings/FerrowSheetStyle.h"

#include "PalemDesign/Brand/FerrowColor.h"
#include "PalemDesign/Environment/LegibleContrast.h"

#include <QWidget>

namespace ferrow {

void ferrowSheetStyle(QWidget& content) {
    QPalette tinted = content.palette();
    tinted.setColor(QPalette::Highlight, palem::FerrowColor::accent().resolved(content));
    content.setPalette(tinted);
    palem::palemLegibleContrast(content, true);
}

} // namespace ferrow
