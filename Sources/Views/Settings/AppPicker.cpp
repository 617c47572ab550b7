#include "Views/Settings/AppPicker.h"

#include "PalemDesign/Settings/PalemAppPickerSheet.h"

namespace ferrow {

std::vector<palem::PalemAppPickerItem> appPickerItems(const std::vector<AppListModel::Entry>&) {
    return {};
}

palem::PalemAppPickerSheet* openAppPicker(QWidget&, const std::vector<AppListModel::Entry>&,
                                          const AppListModel::Selection&,
                                          std::function<void(AppListModel::Selection)>) {
    return nullptr;
}

} // namespace ferrow
