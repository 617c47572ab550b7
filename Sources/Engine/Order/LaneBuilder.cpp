/*
 * Runs a LanePlan over one input and packs its results, either as captioned lanes for display or
 * as one flat list for searching; the plan lives only for the call.
 */
#include "Engine/Order/LaneBuilder.h"

#include "Engine/Order/LanePlan.h"

namespace ferrow::LaneBuilder {

SwitcherLayout build(const LaneInput& input) {
    const LanePlan plan(input);
    SwitcherLayout layout;
    layout.sections = plan.sections(true, true);
    if (input.frontApp)
        layout.fromApp = input.frontApp->app;
    if (plan.frontWindow())
        layout.fromTitle = plan.frontWindow()->title;
    layout.mode = plan.mode();
    layout.isStillLearning = plan.isStillLearning(layout.sections);
    return layout;
}

std::vector<SwitcherItem> searchCandidates(const LaneInput& input) {
    const LanePlan plan(input);
    std::vector<SwitcherItem> items;
    items.reserve(plan.ordered().size() + input.allTabs.size() + input.windowlessApps.size());
    // Tabs and windowless apps are switched off here because they are appended below; otherwise
    // they could be listed twice.
    for (auto& section : plan.sections(false, false))
        for (auto& item : section.items)
            items.push_back(std::move(item));
    for (const auto* tab : LanePlan::uniqueTabs(input.allTabs))
        items.push_back(LanePlan::tabItem(*tab, Lane::results, plan.appName(*tab)));
    for (auto& item : plan.windowlessItems())
        items.push_back(std::move(item));
    // Window and windowless items arrive marked with the lane they were built for, so the mark is
    // overwritten last.
    for (auto& item : items)
        item.lane = Lane::results;
    return items;
}

} // namespace ferrow::LaneBuilder
