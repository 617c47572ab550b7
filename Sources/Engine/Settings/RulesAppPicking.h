#pragma once

#include "Models/AppRef.h"
#include "Protocols/AppListing.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace ferrow {

// One app of the rule choosers' catalogue: what the installed-app listing gives, identified by
// the bundle identifier.
using RulesCatalogEntry = InstalledApp;

// The rule choosers' pure steps: picker rows from the catalogue and the current apps, a ticked
// set back into a list, a selection held to one app, and naming an app by bundle identifier.
struct RulesAppPicking {
    using Names = std::unordered_map<std::string, std::string>;
    using Selection = std::set<std::string>;
    // The display name of the installed app with this bundle identifier, found without the
    // catalogue (here, from its desktop file); nothing when no such app is installed.
    using InstalledName = std::function<std::optional<std::string>(const std::string& bundleID)>;

    // The first catalogue entry per bundle identifier, then each current app not yet listed (not
    // running), stably sorted by name, case ignored.
    static std::vector<RulesCatalogEntry> entries(const std::vector<RulesCatalogEntry>& catalog,
                                                  const std::vector<AppRef>& current);
    // The current apps still selected, in their order (a repeat stays), then the newly selected
    // rows in row order, with the rows' names.
    static std::vector<AppRef> merged(const std::vector<AppRef>& current,
                                      const Selection& selection,
                                      const std::vector<RulesCatalogEntry>& entries);
    // What a single-app picker accepts: a proposal that adds nothing as it is, else only the
    // smallest added identifier.
    static Selection single(const Selection& old, const Selection& proposed);
    // Named from `names`, else by the installed app's display name less every ".app" in it, else
    // by its bundle identifier. The lookup names apps before the catalogue has answered, and
    // those the listing leaves out (not shown in menus); none skips it.
    static AppRef app(const std::string& bundleID, const Names& names,
                      const InstalledName& installedName = {});
};

} // namespace ferrow
