#pragma once

#include "Engine/Settings/RulesAppPicking.h"
#include "Engine/Settings/RulesDraft.h"
#include "Engine/Settings/SettingsPaneModel.h"
#include "Foundation/MainQueue.h"
#include "Models/AppPair.h"
#include "Models/AppRule.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ferrow {

class LearningService;

// A rule learned from the user's habits, as its row offers it; identified by its pair.
struct RulesSuggestion {
    AppPair pair;
    // The app the rule would be for.
    AppRef from;
    // The app that would come right after the previous window.
    AppRef to;
    // "You go there 7 times out of 10".
    std::string why;

    const AppPair& id() const { return pair; }
    friend bool operator==(const RulesSuggestion&, const RulesSuggestion&) = default;
};

// The Rules pane and its rule sheet: the rule being edited, the installed apps the choosers
// offer, and the rule list in the settings kept at one rule per app. Suggestions are computed
// from the learned habits on every read. Main thread only.
class RulesSettingsModel final : public SettingsPaneModel {
public:
    // All must outlive the model; `refresh` fires on the main thread when the learned data change.
    struct Dependencies {
        SettingsStore& settings;
        const LearningService& learning;
        const AppListing& appList;
        // Where the installed-app scan's answer comes back to.
        platform::MainQueue& mainQueue;
        platform::PassthroughSubject<void>* refresh = nullptr;
        // Names the suggested apps that the catalogue does not (not loaded yet, or left out of
        // the listing); none names them by bundle identifier.
        RulesAppPicking::InstalledName installedName{};
    };

    explicit RulesSettingsModel(Dependencies dependencies);
    ~RulesSettingsModel() override;

    // The rule being edited; none while no sheet is shown.
    const std::optional<RulesDraft>& draft() const { return draft_; }
    // Every assignment announces. The sheet stores each edited copy here, and none on Cancel or a
    // dismissal; the draft keeps its id, so the sheet keyed by it stays open.
    void setDraft(std::optional<RulesDraft> draft);
    // Applies one edit to a copy of the draft and stores it back; nothing without a draft.
    void editDraft(const std::function<void(RulesDraft&)>& edit);

    // The installed apps, in the listing's order; empty until `loadApps` has found some.
    const std::vector<RulesCatalogEntry>& catalog() const { return catalog_; }
    // Returns at once and fills the catalogue on the main queue; once filled it stays, while an
    // empty answer leaves it to the next call to scan again.
    void loadApps();

    // The draft's order preview under the stored arrangement; empty without a draft.
    std::vector<RulesPreviewTag> previewTags() const;
    std::vector<RulesSuggestion> suggestions() const;

    // A stored rule (by id) is edited as it is; any other rule, or none, starts a new draft.
    void beginEditing(const std::optional<AppRule>& rule);
    // Writes the draft and ends editing; a draft without an app stays open and writes nothing.
    void save();
    // Removes the draft's stored rule, if any, and ends editing.
    void deleteDraft();
    // A rule no longer stored writes nothing.
    void setEnabled(bool enabled, const AppRule& rule);
    // Extends the from-app's rule in its place (a hidden to-app leaves `hidden`, a switched-off
    // rule stays off), or appends a new one. The draft is left alone.
    void add(const RulesSuggestion& suggestion);

    // One rule per app: replaces the rule with its id (for its app first, as stored ids may
    // repeat), else the first rule for its app, else appends it; then drops every other rule for
    // its app, whatever its id. Other apps' rules stay, in their order.
    static std::vector<AppRule> applying(const AppRule& rule, const std::vector<AppRule>& rules);

private:
    void setRules(const std::function<std::vector<AppRule>(std::vector<AppRule>)>& change);
    void setCatalog(std::vector<RulesCatalogEntry> catalog);
    void checkThread() const;

    const LearningService& learning_;
    const AppListing& appList_;
    platform::MainQueue& mainQueue_;
    const RulesAppPicking::InstalledName installedName_;
    std::optional<RulesDraft> draft_;
    std::vector<RulesCatalogEntry> catalog_;
    std::thread::id thread_ = std::this_thread::get_id();
    // A scan that answers after the model is gone finds it expired.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace ferrow
