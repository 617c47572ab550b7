/*
 * Turns a catalogue and a stored list into picker rows, and turns the ticked rows back into a list
 * to store. Both directions track bundle identifiers in a set, so the first occurrence decides
 * which name and record are used. Neither function changes its inputs.
 */
#include "Engine/Settings/AppPickerRows.h"

#include "Helpers/System/NameCollator.h"

#include <algorithm>
#include <unordered_set>

namespace ferrow {

std::vector<InstalledApp> AppPickerRows::entries(const std::vector<InstalledApp>& catalog,
                                                 const std::vector<AppRef>& current) {
    std::unordered_set<std::string> seen;
    std::vector<InstalledApp> rows;
    rows.reserve(catalog.size() + current.size());
    for (const auto& entry : catalog) {
        // `insert` reports true only for a new identifier, so later duplicates are skipped.
        if (seen.insert(entry.id()).second)
            rows.push_back(entry);
    }
    for (const auto& app : current) {
        if (seen.insert(app.bundleID).second)
            rows.push_back({app, false});
    }
    // Equal names keep the order above: catalogue entries before list-only ones.
    const auto& collator = NameCollator::shared();
    std::stable_sort(rows.begin(), rows.end(), [&](const InstalledApp& a, const InstalledApp& b) {
        return collator.before(a.app.name, b.app.name);
    });
    return rows;
}

std::vector<AppRef> AppPickerRows::merged(const std::vector<AppRef>& current,
                                          const std::function<bool(const std::string&)>& isTicked,
                                          const std::vector<InstalledApp>& rows, Repeats repeats) {
    std::unordered_set<std::string> taken;
    std::vector<AppRef> result;
    for (const auto& app : current) {
        if (!isTicked(app.bundleID))
            continue;
        // The insert must come first: it records the identifier even when repeats are kept, which
        // stops the rows below from adding the app again. With A, A stored, A and C ticked and
        // rows A, C, `kept` gives A, A, C and `collapsed` gives A, C.
        if (taken.insert(app.bundleID).second || repeats == Repeats::kept)
            result.push_back(app);
    }
    for (const auto& row : rows) {
        if (isTicked(row.id()) && taken.insert(row.id()).second)
            result.push_back(row.app);
    }
    return result;
}

} // namespace ferrow
