#include "Engine/Settings/RulesAppPicking.h"

#include "Engine/Settings/AppPickerRows.h"

#include <string_view>
#include <utility>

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

namespace {

// Every ".app", in that case, wherever it stands; one pass from the left.
std::string withoutAppExtension(const std::string& name) {
    constexpr std::string_view extension = ".app";
    std::string result;
    result.reserve(name.size());
    for (std::size_t at = 0; at < name.size();) {
        if (std::string_view(name).substr(at).starts_with(extension)) {
            at += extension.size();
        } else {
            result += name[at];
            ++at;
        }
    }
    return result;
}

} // namespace

AppRef RulesAppPicking::app(const std::string& bundleID, const Names& names,
                            const InstalledName& installedName) {
    if (const auto found = names.find(bundleID); found != names.end())
        return {bundleID, found->second};
    if (const auto name = installedName ? installedName(bundleID) : std::nullopt) {
        // A name that was nothing but the extension would leave the chip blank.
        if (auto shown = withoutAppExtension(*name); !shown.empty())
            return {bundleID, std::move(shown)};
    }
    return {bundleID, bundleID};
}

} // namespace ferrow
