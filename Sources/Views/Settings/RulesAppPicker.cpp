#include "Views/Settings/RulesAppPicker.h"

#include "Views/Settings/AppPicker.h"

namespace ferrow {

palem::PalemAppPickerSheet*
openRulesAppPicker(QWidget& presenter, const std::vector<RulesCatalogEntry>& rows,
                   const RulesAppPicking::Selection& selection,
                   std::function<void(RulesAppPicking::Selection)> onDone) {
    std::vector<AppListModel::Entry> entries;
    entries.reserve(rows.size());
    for (const auto& row : rows)
        entries.push_back({row.app, row.running});
    return openAppPicker(presenter, entries,
                         AppListModel::Selection(selection.begin(), selection.end()),
                         [onDone = std::move(onDone)](const AppListModel::Selection& ticked) {
                             if (onDone)
                                 onDone(RulesAppPicking::Selection(ticked.begin(), ticked.end()));
                         });
}

} // namespace ferrow
