#include "Engine/Settings/RulesAppPicking.h"

#include "Engine/Settings/AppPickerRows.h"

namespace ferrow {

std::vector<RulesCatalogEntry>
RulesAppPicking::entries(const std::vector<RulesCatalogEntry>& catalog,
                         const std::vector<AppRef>& current) {
    return AppPickerRows::entries(catalog, current);
}

std::vector<AppRef> RulesAppPicking::merged(const std::vector<AppRef>& current,
                                            const Selection& selection,
                                            const std::vector<RulesCatalogEntry>& entries) {
    // The rule draft drops repeats itself; the chips hand back the list as they were given it.
    return AppPickerRows::merged(
        current, [&](const std::string& bundleID) { return selection.contains(bundleID); }, entries,
        AppPickerRows::Repeats::kept);
}

RulesAppPicking::Selection RulesAppPicking::single(const Selection& old,
                                                   const Selection& proposed) {
    // Ordered sets: the first added identifier is the smallest.
    for (const auto& bundleID : proposed)
        if (!old.contains(bundleID))
            return {bundleID};
    return proposed;
}

AppRef RulesAppPicking::app(const std::string& bundleID, const Names& names) {
    const auto found = names.find(bundleID);
    return {bundleID, found != names.end() ? found->second : bundleID};
}

} // namespace ferrow
