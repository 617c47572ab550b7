#include "Engine/Settings/RulesAppPicking.h"

#include "Helpers/System/NameCollator.h"

#include <algorithm>
#include <unordered_set>

namespace ferrow {

std::vector<RulesCatalogEntry>
RulesAppPicking::entries(const std::vector<RulesCatalogEntry>& catalog,
                         const std::vector<AppRef>& current) {
    std::unordered_set<std::string> seen;
    std::vector<RulesCatalogEntry> rows;
    for (const auto& entry : catalog)
        if (seen.insert(entry.app.bundleID).second)
            rows.push_back(entry);
    for (const auto& app : current)
        if (seen.insert(app.bundleID).second)
            rows.push_back({app, false});
    const auto& collator = NameCollator::shared();
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const RulesCatalogEntry& a, const RulesCatalogEntry& b) {
                         return collator.before(a.app.name, b.app.name);
                     });
    return rows;
}

std::vector<AppRef> RulesAppPicking::merged(const std::vector<AppRef>& current,
                                            const Selection& selection,
                                            const std::vector<RulesCatalogEntry>& entries) {
    std::vector<AppRef> result;
    std::unordered_set<std::string> collected;
    for (const auto& app : current) {
        if (!selection.contains(app.bundleID))
            continue;
        result.push_back(app);
        collected.insert(app.bundleID);
    }
    for (const auto& entry : entries)
        if (selection.contains(entry.app.bundleID) && collected.insert(entry.app.bundleID).second)
            result.push_back(entry.app);
    return result;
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
