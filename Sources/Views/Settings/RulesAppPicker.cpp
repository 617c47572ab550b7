/*
 * Adapts the rule types to the settings' shared app picker. Catalogue rows become list entries and
 * the ticked set is rebuilt in the picker's own selection type, then converted back when the
 * wrapped callback runs.
 */
#include "Views/Settings/RulesAppPicker.h"

#include "PalemDesign/Settings/PalemAppPickerSheet.h"
#include "Views/Settings/AppPicker.h"

namespace ferrow {

namespace {

// Keeps the order and number of the rows, taking only the app and its running flag from each.
std::vector<AppListModel::Entry> entriesOf(const std::vector<RulesCatalogEntry>& rows) {
    std::vector<AppListModel::Entry> entries;
    entries.reserve(rows.size());
    for (const auto& row : rows)
        entries.push_back({row.app, row.running});
    return entries;
}

} // namespace

palem::PalemAppPickerSheet*
openRulesAppPicker(QWidget& presenter, const std::vector<RulesCatalogEntry>& rows,
                   const RulesAppPicking::Selection& selection,
                   std::function<void(RulesAppPicking::Selection)> onDone) {
    return openAppPicker(presenter, entriesOf(rows),
                         AppListModel::Selection(selection.begin(), selection.end()),
                         [onDone = std::move(onDone)](const AppListModel::Selection& ticked) {
                             // The callback is moved in, so it outlives this call; an empty one is
                             // skipped, since calling it would throw.
                             if (onDone)
                                 onDone(RulesAppPicking::Selection(ticked.begin(), ticked.end()));
                         });
}

void setRulesAppPickerRows(palem::PalemAppPickerSheet& picker,
                           const std::vector<RulesCatalogEntry>& rows) {
    picker.setItems(appPickerItems(entriesOf(rows)));
}

} // namespace ferrow
