#pragma once

#include "Foundation/UUID.h"
#include "Models/AppRef.h"
#include "Models/AppRule.h"
#include "Models/SettingsEnums.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ferrow {

// A grey caption in the order preview: the app's tabs, "Previous", "Recent" or "Most used".
struct RulesPreviewLabel {
    std::string text;
    friend bool operator==(const RulesPreviewLabel&, const RulesPreviewLabel&) = default;
};

// The preview's "Likely next" tag.
struct RulesLikelyNext {
    friend bool operator==(const RulesLikelyNext&, const RulesLikelyNext&) = default;
};

// One stop of the order preview; an `AppRef` is an always-next app, drawn as its icon.
using RulesPreviewTag = std::variant<RulesPreviewLabel, AppRef, RulesLikelyNext>;

// The editable copy of one rule while the rule sheet is open. Its edits keep the two app lists
// free of the rule's own app, apart from each other and without repeats; apps are compared by
// bundle identifier alone. A stored rule's lists are taken as they are until edited.
struct RulesDraft {
    platform::UUID id;
    // No stored rule has `id`: the sheet offers no Delete.
    bool isNew = true;
    // None until one is chosen; a draft without an app cannot be saved.
    std::optional<AppRef> app;
    // None follows the settings' arrangement ("As usual").
    std::optional<ArrangeMode> arrange;
    std::vector<AppRef> alwaysNext;
    bool tabsFirst = false;
    std::vector<AppRef> hidden;
    bool isEnabled = true;

    // Without a rule: a fresh id, no app, nothing set, enabled.
    RulesDraft(const std::optional<AppRule>& rule, bool isNew);

    void choose(const AppRef& chosen);
    // The list edited last wins: an app put into one list leaves the other.
    void setAlwaysNext(const std::vector<AppRef>& apps);
    void setHidden(const std::vector<AppRef>& apps);

    // What comes after a press of the switcher shortcut from the rule's app, in lane order.
    std::vector<RulesPreviewTag> previewTags(ArrangeMode globalArrange) const;
    // The rule Save writes: every field but `isNew`; none while no app is chosen.
    std::optional<AppRule> rule() const;

    // The first entry of each bundle identifier, in order, leaving out `without`.
    static std::vector<AppRef> unique(const std::vector<AppRef>& apps,
                                      const std::optional<AppRef>& without);

    friend bool operator==(const RulesDraft&, const RulesDraft&) = default;
};

} // namespace ferrow
