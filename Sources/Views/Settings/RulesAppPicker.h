#pragma once

#include "Engine/Settings/RulesAppPicking.h"

#include <functional>
#include <vector>

class QWidget;

namespace palem {
class PalemAppPickerSheet;
}

namespace ferrow {

// The app picker of the rule sheet's choosers: the settings' app picker over rows made by
// RulesAppPicking::entries, in their order. Done hands over the ticked set, then the picker
// closes; any other way out changes nothing. The picker deletes itself once closed.
palem::PalemAppPickerSheet*
openRulesAppPicker(QWidget& presenter, const std::vector<RulesCatalogEntry>& rows,
                   const RulesAppPicking::Selection& selection,
                   std::function<void(RulesAppPicking::Selection)> onDone);
// Shows new rows in an open picker (a catalogue that came while it was open); the ticks and the
// search stay.
void setRulesAppPickerRows(palem::PalemAppPickerSheet& picker,
                           const std::vector<RulesCatalogEntry>& rows);

} // namespace ferrow
