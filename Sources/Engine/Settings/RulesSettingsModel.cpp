/*
 * Connects the rule sheet's draft, the app catalogue and the stored rules. A draft is opened from
 * a rule, edited as a copy and announced on each change, and reaches the store only on save.
 * Changes to the stored rules go through one helper that turns the current list into the next
 * within a store update; saving a draft and extending a rule from a suggestion also pass through
 * the merge that leaves a single rule for the app concerned. Suggestions are built afresh from the
 * learning service, with names from the catalogue where it has them.
 */
#include "Engine/Settings/RulesSettingsModel.h"

#include "Engine/Learning/LearningService.h"
#include "Engine/Settings/LoadInstalledApps.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace ferrow {

namespace {

bool sameBundle(const AppRef& a, const AppRef& b) {
    return a.bundleID == b.bundleID;
}

// Gives the first match, or `end()`. The iterator points into the caller's vector, so it must not
// be used after that vector grows.
std::vector<AppRule>::iterator withID(std::vector<AppRule>& rules, const platform::UUID& id) {
    return std::find_if(rules.begin(), rules.end(),
                        [&](const AppRule& rule) { return rule.id == id; });
}

} // namespace

RulesSettingsModel::RulesSettingsModel(Dependencies dependencies)
    : SettingsPaneModel(dependencies.settings, dependencies.refresh),
      learning_(dependencies.learning), appList_(dependencies.appList),
      mainQueue_(dependencies.mainQueue), installedName_(std::move(dependencies.installedName)) {}

RulesSettingsModel::~RulesSettingsModel() = default;

void RulesSettingsModel::setDraft(std::optional<RulesDraft> draft) {
    checkThread();
    // Sent before the assignment, so a listener that reads the draft during the call still sees
    // the old one.
    objectWillChange.send();
    draft_ = std::move(draft);
}

void RulesSettingsModel::editDraft(const std::function<void(RulesDraft&)>& edit) {
    if (!draft_)
        return;
    // The edit works on a copy, so `draft_` keeps its old value until `setDraft` has announced the
    // change.
    auto copy = *draft_;
    edit(copy);
    setDraft(std::move(copy));
}

void RulesSettingsModel::loadApps() {
    checkThread();
    if (!catalog_.empty())
        return;
    // The callback holds a bare `this`. It runs on the main queue and only while `alive_` still
    // exists, which is why the model has to be destroyed on the main thread too.
    loadInstalledApps(appList_, mainQueue_, alive_,
                      [this](std::vector<InstalledApp> apps) { setCatalog(std::move(apps)); });
}

void RulesSettingsModel::setCatalog(std::vector<RulesCatalogEntry> catalog) {
    checkThread();
    objectWillChange.send();
    catalog_ = std::move(catalog);
}

std::vector<RulesPreviewTag> RulesSettingsModel::previewTags() const {
    if (!draft_)
        return {};
    return draft_->previewTags(store().snapshot()->arrange);
}

std::vector<RulesSuggestion> RulesSettingsModel::suggestions() const {
    // The store's lock is released before the learning service takes its own.
    const auto rules = settings().rules;
    const auto suggested = learning_.suggestedRules(rules);
    RulesAppPicking::Names names;
    for (const auto& entry : catalog_)
        names[entry.app.bundleID] = entry.app.name;
    std::vector<RulesSuggestion> suggestions;
    suggestions.reserve(suggested.size());
    for (const auto& rule : suggested)
        suggestions.push_back(
            {.pair = rule.pair,
             .from = RulesAppPicking::app(rule.pair.from, names, installedName_),
             .to = RulesAppPicking::app(rule.pair.to, names, installedName_),
             .why = "You go there " + std::to_string(rule.timesOutOfTen) + " times out of 10"});
    return suggestions;
}

void RulesSettingsModel::beginEditing(const std::optional<AppRule>& rule) {
    checkThread();
    auto rules = settings().rules;
    // Only the id is looked up; the draft is filled from the rule passed in, even when that rule
    // is not stored.
    const bool stored = rule && withID(rules, rule->id) != rules.end();
    setDraft(RulesDraft(rule, !stored));
}

void RulesSettingsModel::save() {
    checkThread();
    if (!draft_)
        return;
    const auto rule = draft_->rule();
    if (!rule)
        return;
    setRules([&](std::vector<AppRule> rules) { return applying(*rule, rules); });
    setDraft(std::nullopt);
}

void RulesSettingsModel::deleteDraft() {
    checkThread();
    if (draft_) {
        // Copied out of the draft for the lambda to compare with. A draft that was never stored
        // matches no rule, and the list comes back unchanged.
        const auto id = draft_->id;
        setRules([&](std::vector<AppRule> rules) {
            std::erase_if(rules, [&](const AppRule& rule) { return rule.id == id; });
            return rules;
        });
    }
    setDraft(std::nullopt);
}

void RulesSettingsModel::setEnabled(bool enabled, const AppRule& rule) {
    checkThread();
    // Only the flag is taken from the call. The other fields stay as stored, so an outdated copy
    // of the rule in a row cannot overwrite them.
    setRules([&](std::vector<AppRule> rules) {
        if (auto found = withID(rules, rule.id); found != rules.end())
            found->isEnabled = enabled;
        return rules;
    });
}

void RulesSettingsModel::add(const RulesSuggestion& suggestion) {
    checkThread();
    setRules([&](std::vector<AppRule> rules) {
        const auto found = std::find_if(rules.begin(), rules.end(), [&](const AppRule& rule) {
            return sameBundle(rule.app, suggestion.from);
        });
        if (found == rules.end()) {
            rules.push_back({.id = platform::UUID::random(),
                             .app = suggestion.from,
                             .arrange = std::nullopt,
                             .alwaysNext = {suggestion.to},
                             .tabsFirst = false,
                             .hidden = {},
                             .isEnabled = true});
            return rules;
        }
        // Changed as a copy that keeps its id and app, so `applying` finds the same place again
        // and also drops further rules for that app.
        auto changed = *found;
        changed.alwaysNext.push_back(suggestion.to);
        std::erase_if(changed.hidden,
                      [&](const AppRef& app) { return sameBundle(app, suggestion.to); });
        return applying(changed, rules);
    });
}

// Example: a draft with id 2, first made for app B, is saved for app A into {A id 1, B id 2, A id
// 3}. No rule has both id 2 and app A, so the second place is taken by id; the other two are for A
// and go, leaving {A id 2}.
std::vector<AppRule> RulesSettingsModel::applying(const AppRule& rule,
                                                  const std::vector<AppRule>& rules) {
    auto copy = rules;
    const auto forApp = [&](const AppRule& other) { return sameBundle(other.app, rule.app); };
    // A stored file may give two apps' rules one id: the rule's own app's is the one it edits.
    auto place = std::find_if(copy.begin(), copy.end(), [&](const AppRule& other) {
        return other.id == rule.id && forApp(other);
    });
    if (place == copy.end())
        place = withID(copy, rule.id);
    if (place == copy.end())
        place = std::find_if(copy.begin(), copy.end(), forApp);
    // Taken as an index because `push_back` may invalidate `place`. When nothing matched it equals
    // the old size, which is where the appended rule lands: with three rules, index 3.
    const auto placed = static_cast<std::size_t>(place - copy.begin());
    if (place == copy.end())
        copy.push_back(rule);
    else
        *place = rule;
    // Other stored rules for the app collapse into the one placed, even one with its id; a rule
    // for another app stays, even one with its id.
    std::vector<AppRule> result;
    result.reserve(copy.size());
    for (std::size_t index = 0; index < copy.size(); ++index) {
        if (index == placed || !forApp(copy[index]))
            result.push_back(copy[index]);
    }
    return result;
}

// `change` gets the current list by value and returns the whole new one; a rule it leaves out is
// deleted.
void RulesSettingsModel::setRules(
    const std::function<std::vector<AppRule>(std::vector<AppRule>)>& change) {
    // A change that leaves the rules as they are writes and announces nothing.
    store().update(
        [&](FerrowSettings& settings) { settings.rules = change(std::move(settings.rules)); });
}

// The thread that constructed the model counts as the main one. The check is an assert, so builds
// with `NDEBUG` skip it.
void RulesSettingsModel::checkThread() const {
    assert(std::this_thread::get_id() == thread_ && "RulesSettingsModel is main-thread only");
}

} // namespace ferrow
