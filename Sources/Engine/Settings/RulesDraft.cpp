/*
 * Applies the rule sheet's edits to a draft and derives the order preview and the finished rule
 * from it. Each list setter first cleans the incoming list of repeats and of the rule's own app,
 * then takes what is left out of the other list; choosing an app takes that app out of both. The
 * preview and the rule are computed from the fields on each call and change nothing.
 */
#include "Engine/Settings/RulesDraft.h"

#include <unordered_set>

namespace ferrow {

namespace {

void removeBundle(std::vector<AppRef>& apps, const std::string& bundleID) {
    std::erase_if(apps, [&](const AppRef& app) { return app.bundleID == bundleID; });
}

void removeListed(std::vector<AppRef>& apps, const std::vector<AppRef>& listed) {
    std::unordered_set<std::string> bundles;
    for (const auto& app : listed)
        bundles.insert(app.bundleID);
    std::erase_if(apps, [&](const AppRef& app) { return bundles.contains(app.bundleID); });
}

} // namespace

RulesDraft::RulesDraft(const std::optional<AppRule>& rule, bool isNew)
    : id(rule ? rule->id : platform::UUID::random()), isNew(isNew) {
    // Without a rule the defaults declared with the fields stand; only `id` had to be made.
    if (!rule)
        return;
    app = rule->app;
    arrange = rule->arrange;
    alwaysNext = rule->alwaysNext;
    tabsFirst = rule->tabsFirst;
    hidden = rule->hidden;
    isEnabled = rule->isEnabled;
}

void RulesDraft::choose(const AppRef& chosen) {
    app = chosen;
    removeBundle(alwaysNext, chosen.bundleID);
    removeBundle(hidden, chosen.bundleID);
}

void RulesDraft::setAlwaysNext(const std::vector<AppRef>& apps) {
    // Cleaned before the other list is trimmed: for app a with hidden {b, c}, setting {a, b, b}
    // leaves always-next {b} and hidden {c}.
    alwaysNext = unique(apps, app);
    removeListed(hidden, alwaysNext);
}

void RulesDraft::setHidden(const std::vector<AppRef>& apps) {
    hidden = unique(apps, app);
    removeListed(alwaysNext, hidden);
}

std::vector<RulesPreviewTag> RulesDraft::previewTags(ArrangeMode globalArrange) const {
    const auto mode = arrange.value_or(globalArrange);
    std::vector<RulesPreviewTag> tags;
    if (tabsFirst && app)
        tags.emplace_back(RulesPreviewLabel{app->name + " tabs"});
    // With nothing pinned after it, the previous window is just the first by last use, so one
    // caption covers the whole order.
    if (mode == ArrangeMode::recent && alwaysNext.empty()) {
        tags.emplace_back(RulesPreviewLabel{"Recent"});
        return tags;
    }
    tags.emplace_back(RulesPreviewLabel{"Previous"});
    tags.insert(tags.end(), alwaysNext.begin(), alwaysNext.end());
    if (mode == ArrangeMode::adaptive)
        tags.emplace_back(RulesLikelyNext{});
    tags.emplace_back(RulesPreviewLabel{mode == ArrangeMode::mostUsed ? "Most used" : "Recent"});
    return tags;
}

std::optional<AppRule> RulesDraft::rule() const {
    if (!app)
        return std::nullopt;
    return AppRule{.id = id,
                   .app = *app,
                   .arrange = arrange,
                   .alwaysNext = alwaysNext,
                   .tabsFirst = tabsFirst,
                   .hidden = hidden,
                   .isEnabled = isEnabled};
}

std::vector<AppRef> RulesDraft::unique(const std::vector<AppRef>& apps,
                                       const std::optional<AppRef>& without) {
    // Seeding the set with `without` makes that app count as a repeat: {a, b, a, c} without b
    // gives {a, c}.
    std::unordered_set<std::string> seen;
    if (without)
        seen.insert(without->bundleID);
    std::vector<AppRef> kept;
    for (const auto& app : apps)
        if (seen.insert(app.bundleID).second)
            kept.push_back(app);
    return kept;
}

} // namespace ferrow
