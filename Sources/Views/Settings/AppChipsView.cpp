#include "Views/Settings/AppChipsView.h"

#include "Engine/Settings/AppListModel.h"
#include "PalemDesign/Settings/PalemAppPickerSheet.h"
#include "Views/Settings/AppChipFlow.h"

namespace ferrow {

AppChipsView::AppChipsView(AppListModel& list, QString identifier, QWidget* parent)
    : QWidget(parent), list_(list),
      flow_(new AppChipFlow(std::move(identifier), AppChip::Interaction::hoverAndMenu, this)) {}
AppChipsView::~AppChipsView() = default;
palem::PalemAppPickerSheet* AppChipsView::picker() const {
    return picker_;
}
void AppChipsView::openPicker() {}
void AppChipsView::showEvent(QShowEvent*) {}
void AppChipsView::refresh() {}

} // namespace ferrow
