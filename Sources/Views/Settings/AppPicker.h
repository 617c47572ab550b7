#pragma once

#include "Engine/Settings/AppListModel.h"
#include "PalemDesign/Settings/PalemAppPickerItem.h"

#include <functional>
#include <vector>

class QWidget;

namespace palem {
class PalemAppPickerSheet;
}

namespace ferrow {

// The picker rows of app entries, in their order: the bundle identifier as id and detail, the
// name as it is stored, the shared app-icon cache's icon read when the row is drawn.
std::vector<palem::PalemAppPickerItem>
appPickerItems(const std::vector<AppListModel::Entry>& entries);

// Opens the design library's app picker over `entries`, "Search apps…", with the app's sheet
// look, window-modal on `presenter`'s window, starting from `selection`. Done closes it and calls
// `onDone` with the ticked set; any other way out changes nothing. The sheet deletes
// itself once closed.
palem::PalemAppPickerSheet* openAppPicker(QWidget& presenter,
                                          const std::vector<AppListModel::Entry>& entries,
                                          const AppListModel::Selection& selection,
                                          std::function<void(AppListModel::Selection)> onDone);

} // namespace ferrow
