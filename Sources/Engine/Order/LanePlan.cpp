/*
 * Decides which lanes one opening shows and in what order. The constructor settles the rule, the
 * arrangement, the front window and the ordered windows, then builds lookup tables the item
 * methods read. sections() fills the lanes in turn around one shared Taken set, so a window
 * claimed by one lane is skipped by those filled later, and placeFirstStop may then move the
 * likely lane forward.
 */
#include "Engine/Order/LanePlan.h"

#include <algorithm>

namespace ferrow {

namespace {

const AppRule* ruleInForce(const LaneInput& input) {
    if (input.scope == SwitcherScope::currentApp || !input.frontApp)
        return nullptr;
    // The first enabled rule for the front app wins; later rules for the same app have no effect.
    for (const auto& rule : input.settings.rules)
        if (rule.isEnabled && rule.app.bundleID == input.frontApp->app.bundleID)
            return &rule;
    return nullptr;
}

ArrangeMode arrangementInForce(const LaneInput& input, const AppRule* rule) {
    if (input.scope == SwitcherScope::currentApp)
        return ArrangeMode::recent;
    // A rule overrides the setting only when it names an order itself.
    if (rule && rule->arrange)
        return *rule->arrange;
    return input.settings.arrange;
}

const WindowInfo* findFrontWindow(const LaneInput& input) {
    if (!input.frontWindowID)
        return nullptr;
    // Searched in the unfiltered windows, because listable leaves the front window out.
    for (const auto& window : input.windows)
        if (window.id == *input.frontWindowID)
            return &window;
    return nullptr;
}

void insertLane(std::vector<LaneSection>& lanes, std::optional<LaneSection> lane) {
    if (lane && !lane->items.empty())
        lanes.push_back(std::move(*lane));
}

std::optional<std::size_t> firstLane(const std::vector<LaneSection>& lanes, Lane kind) {
    for (std::size_t i = 0; i < lanes.size(); ++i)
        if (lanes[i].lane == kind)
            return i;
    return std::nullopt;
}

} // namespace

// Members are initialised in the order the header declares them; arrange_ and ordered_ read rule_,
// so rule_ must stay declared before both.
LanePlan::LanePlan(const LaneInput& input)
    : input_(input), rule_(ruleInForce(input)), arrange_(arrangementInForce(input, rule_)),
      frontWindow_(findFrontWindow(input)), ordered_(order(listable(input, rule_), input.recency)) {
    // try_emplace keeps the first entry, so an app is represented by its earliest window in
    // switching order: A1, B1, A2 gives A1 for A.
    for (const auto* window : ordered_)
        representative_.try_emplace(window->app.bundleID, window);
    for (const auto& space : input.spaces)
        spaceByID_.try_emplace(space.id, &space);
    // Positions count from 1 because placeLabel prints them as they are.
    for (std::size_t i = 0; i < input.displayIDs.size(); ++i)
        displayPosition_.try_emplace(input.displayIDs[i], i + 1);
}

std::vector<LaneSection> LanePlan::currentAppSections() const {
    LaneSection recent{Lane::recent, "Recent", {}};
    for (const auto* window : ordered_)
        recent.items.push_back(windowItem(*window, Lane::recent));
    std::vector<LaneSection> lanes;
    insertLane(lanes, std::move(recent));
    return lanes;
}

LaneSection LanePlan::restSection(const Taken& taken, bool includeWindowless) const {
    const bool mostUsed = arrange_ == ArrangeMode::mostUsed;
    LaneSection rest{Lane::recent, mostUsed ? "Most used" : "Recent", {}};
    rest.items.reserve(ordered_.size() + (includeWindowless ? input_.windowlessApps.size() : 0));
    for (const auto* window : remaining(taken))
        rest.items.push_back(windowItem(*window, Lane::recent));
    if (includeWindowless)
        for (auto& item : windowlessItems())
            rest.items.push_back(std::move(item));
    return rest;
}

std::vector<LaneSection> LanePlan::sections(bool includeTabs, bool includeWindowless) const {
    if (input_.scope == SwitcherScope::currentApp)
        return currentAppSections();
    const bool recentOrder = arrange_ == ArrangeMode::recent;
    Taken taken;
    LaneSection previous{Lane::previous, "Previous", {}};
    LaneSection pinned{Lane::pinned, "Pinned", {}};
    LaneSection likely{Lane::likelyNext, "Likely next", {}};
    const bool hasAlwaysNext = rule_ && !rule_->alwaysNext.empty();
    // Plain recent order skips this block, so its windows all land in the last lane as one list. A
    // rule with alwaysNext apps needs the block even then, since those apps follow the previous
    // window; pins and likely items still stay out.
    if (!recentOrder || hasAlwaysNext) {
        if (!ordered_.empty()) {
            previous.items.push_back(windowItem(*ordered_.front(), Lane::previous));
            taken.insert(ordered_.front()->id);
        }
        pinned.items = pinnedItems(taken, !recentOrder);
        if (arrange_ == ArrangeMode::adaptive)
            likely.items = likelyItems(taken);
    }
    auto tabs = includeTabs ? tabsSection() : std::nullopt;
    const bool tabsFirst = rule_ && rule_->tabsFirst;
    // Tabs go first under a tabsFirst rule or right after Previous. When neither holds, as in
    // recent order without such a rule, the tabs lane is not inserted.
    const bool tabsAfterPrevious =
        !tabsFirst && !recentOrder && input_.settings.tabPlacement == TabPlacement::afterPrevious;
    std::vector<LaneSection> lanes;
    if (tabsFirst)
        insertLane(lanes, std::move(tabs));
    insertLane(lanes, std::move(previous));
    if (tabsAfterPrevious)
        insertLane(lanes, std::move(tabs));
    insertLane(lanes, std::move(pinned));
    insertLane(lanes, std::move(likely));
    insertLane(lanes, restSection(taken, includeWindowless));
    return placeFirstStop(std::move(lanes));
}

std::vector<LaneSection> LanePlan::placeFirstStop(std::vector<LaneSection> lanes) const {
    if (input_.settings.firstStop != FirstStop::mostLikelyWindow)
        return lanes;
    const auto likely = firstLane(lanes, Lane::likelyNext);
    if (!likely || lanes[*likely].items.empty())
        return lanes;
    // Only the first item's reason is tested, but the whole lane moves.
    if (lanes[*likely].items.front().reason != SuggestionReason::usuallyNext)
        return lanes;
    const auto previous = firstLane(lanes, Lane::previous);
    if (!previous)
        return lanes;
    auto moved = std::move(lanes[*likely]);
    lanes.erase(lanes.begin() + static_cast<std::ptrdiff_t>(*likely));
    // Erasing a lane ahead of Previous shifts Previous down by one: likely at 0 and previous at 2
    // give 1. From sections() likely comes later, so Previous, Pinned, Likely next becomes Likely
    // next, Previous, Pinned.
    const auto at = *previous - (*likely < *previous ? 1 : 0);
    lanes.insert(lanes.begin() + static_cast<std::ptrdiff_t>(at), std::move(moved));
    return lanes;
}

OrderMode LanePlan::mode() const {
    // A rule in force replaces the arrangement in the result, even if all it does is hide apps.
    if (!rule_)
        return arrange_;
    if (rule_->tabsFirst)
        return RuleOrder{"Rule: " + rule_->app.name + " tabs first"};
    return RuleOrder{"Rule for " + rule_->app.name};
}

bool LanePlan::isStillLearning(const std::vector<LaneSection>& sections) const {
    const auto& settings = input_.settings;
    if (arrange_ != ArrangeMode::adaptive || !settings.learnFromSwitching)
        return false;
    // With a count below 1 or resting suggestions likelyItems returns nothing anyway, so a missing
    // lane would be no sign of learning.
    if (settings.likelyNextCount < 1 || input_.suggestionsResting || input_.hasLearnedEnough)
        return false;
    return !firstLane(sections, Lane::likelyNext);
}

} // namespace ferrow
