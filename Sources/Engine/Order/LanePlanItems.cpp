// The window filters and the items of each lane.
#include "Engine/Order/LanePlan.h"

#include <algorithm>
#include <cmath>

namespace ferrow {

namespace {

constexpr std::int64_t maximumLikelyItems = 3;

// The set holds views into the settings and the rule, so it must not outlive the input.
std::unordered_set<std::string_view> hiddenApps(const LaneInput& input, const AppRule* rule) {
    std::unordered_set<std::string_view> hidden;
    for (const auto& app : input.settings.neverShow)
        hidden.insert(app.bundleID);
    if (rule)
        for (const auto& app : rule->hidden)
            hidden.insert(app.bundleID);
    return hidden;
}

// The first entry for each Space id decides, as everywhere a Space is looked up by id.
std::unordered_map<SpaceID, bool> currentByID(const std::vector<SpaceInfo>& spaces) {
    std::unordered_map<SpaceID, bool> current;
    for (const auto& space : spaces)
        current.try_emplace(space.id, space.isCurrent);
    return current;
}

// An app on Linux often runs one process per window (xterm), so the app is its bundle id; only an
// app without one is known by its process alone.
bool ofFrontApp(const WindowInfo& window, const RunningApp& front) {
    if (front.app.bundleID.empty())
        return window.pid == front.pid;
    return window.app.bundleID == front.app.bundleID;
}

} // namespace

// Sorting the keys' hashes needs no node per tab, which matters for thousands of cached tabs;
// tabs with equal hashes are then told apart by key. Sorted by (hash, position), the first
// listing of a key comes first in its run and is the one kept.
std::vector<const TabInfo*> LanePlan::uniqueTabs(const std::vector<TabInfo>& tabs) {
    std::vector<std::pair<std::size_t, std::size_t>> hashed;
    hashed.reserve(tabs.size());
    for (std::size_t i = 0; i < tabs.size(); ++i)
        hashed.emplace_back(std::hash<TabKey>{}(tabs[i].key), i);
    std::sort(hashed.begin(), hashed.end());
    std::vector<bool> repeated(tabs.size());
    for (std::size_t run = 0; run < hashed.size();) {
        std::size_t end = run + 1;
        while (end < hashed.size() && hashed[end].first == hashed[run].first)
            ++end;
        // Each listing is compared with the earlier ones of its run. If A, B, A share one hash at
        // positions 0, 1, 2, then 1 differs from 0 and stays, while 2 equals 0 and is marked.
        for (std::size_t i = run + 1; i < end; ++i)
            for (std::size_t j = run; j < i; ++j) {
                const auto earlier = hashed[j].second;
                // Listings already marked can be skipped, because the kept listing with the same
                // key is also in this run and is tried before them.
                if (!repeated[earlier] && tabs[earlier].key == tabs[hashed[i].second].key) {
                    repeated[hashed[i].second] = true;
                    break;
                }
            }
        run = end;
    }
    std::vector<const TabInfo*> unique;
    unique.reserve(tabs.size());
    // Walking the positions again restores the input order that sorting by hash had lost.
    for (std::size_t i = 0; i < tabs.size(); ++i)
        if (!repeated[i])
            unique.push_back(&tabs[i]);
    return unique;
}

std::vector<const WindowInfo*> LanePlan::listable(const LaneInput& input, const AppRule* rule) {
    const auto& settings = input.settings;
    const auto hidden = hiddenApps(input, rule);
    const bool currentApp = input.scope == SwitcherScope::currentApp;
    if (currentApp && !input.frontApp)
        return {};
    // Either the setting or the scope of this opening is enough to limit the list to the current
    // Space.
    const bool currentSpace =
        settings.spaces == SpacesScope::currentSpace || input.scope == SwitcherScope::currentSpace;
    const auto spaceIsCurrent =
        currentSpace ? currentByID(input.spaces) : std::unordered_map<SpaceID, bool>{};
    // Without a known pointer display the filter is off, rather than hiding windows it cannot
    // judge.
    const bool pointerDisplay =
        settings.displays == DisplaysScope::pointerDisplay && input.pointerDisplayID;
    std::vector<const WindowInfo*> result;
    for (const auto& window : input.windows) {
        // ordered_ is made from this result, so the front window gets into no lane and the first
        // window left can serve as Previous.
        if (input.frontWindowID && window.id == *input.frontWindowID)
            continue;
        if (hidden.count(window.app.bundleID))
            continue;
        if (window.isMinimized && !settings.showMinimized)
            continue;
        if (window.isAppHidden && !settings.showHiddenApps)
            continue;
        if (currentApp && !ofFrontApp(window, *input.frontApp))
            continue;
        // Only a window known to be on another Space is dropped. One without a Space id, or with
        // an id not found in input.spaces, stays in the list.
        if (currentSpace && window.spaceID) {
            auto space = spaceIsCurrent.find(*window.spaceID);
            if (space != spaceIsCurrent.end() && !space->second)
                continue;
        }
        // A window whose display is unknown is kept too.
        if (pointerDisplay && window.displayID && *window.displayID != *input.pointerDisplayID)
            continue;
        result.push_back(&window);
    }
    return result;
}

std::vector<const WindowInfo*> LanePlan::order(const std::vector<const WindowInfo*>& windows,
                                               const std::vector<WindowNumber>& recency) {
    std::unordered_map<WindowNumber, const WindowInfo*> index;
    index.reserve(windows.size());
    for (const auto* window : windows)
        index.try_emplace(window->id, window);
    std::vector<const WindowInfo*> result;
    result.reserve(index.size());
    // Erasing a window once it is taken makes each number count once. With windows 3, 5, 7 and
    // recency 7, 3, 7, 9 the result is 7, 3, 5: the second 7 and the unknown 9 find nothing, and
    // the second loop adds only 5.
    auto take = [&](WindowNumber number) {
        auto found = index.find(number);
        if (found == index.end())
            return;
        result.push_back(found->second);
        index.erase(found);
    };
    for (auto number : recency)
        take(number);
    for (const auto* window : windows)
        take(window->id);
    return result;
}

const WindowInfo* LanePlan::representativeOf(std::string_view bundleID) const {
    auto found = representative_.find(bundleID);
    return found == representative_.end() ? nullptr : found->second;
}

bool LanePlan::isFrontApp(std::string_view bundleID) const {
    return input_.frontApp && input_.frontApp->app.bundleID == bundleID;
}

std::vector<SwitcherItem> LanePlan::pinnedItems(Taken& taken, bool includePins) const {
    std::vector<const AppRef*> candidates;
    // The rule's apps are queued before the pins, so an app in both lists keeps the place the rule
    // gives it.
    if (rule_)
        for (const auto& app : rule_->alwaysNext)
            candidates.push_back(&app);
    // Kept apart from the candidates so that isPinned reflects the user's pins: an app that is
    // here only through alwaysNext stays unmarked, while one in both lists is marked.
    std::unordered_set<std::string_view> pinned;
    if (includePins)
        for (const auto& app : input_.settings.pins) {
            candidates.push_back(&app);
            pinned.insert(app.bundleID);
        }
    std::unordered_set<std::string_view> met;
    std::vector<SwitcherItem> items;
    for (const auto* app : candidates) {
        if (isFrontApp(app->bundleID) || !met.insert(app->bundleID).second)
            continue;
        const auto* window = representativeOf(app->bundleID);
        // The insert both tests and claims the window. An app whose representative is already
        // Previous gets no pinned item; its older windows are not tried and remain for the last
        // lane.
        if (!window || !taken.insert(window->id).second)
            continue;
        auto item = windowItem(*window, Lane::pinned);
        item.isPinned = pinned.count(app->bundleID) > 0;
        items.push_back(std::move(item));
    }
    return items;
}

std::vector<SwitcherItem> LanePlan::likelyItems(Taken& taken) const {
    const auto& settings = input_.settings;
    // The setting is capped: a count of 5 gives 3, a count of 2 stays 2, and zero or less ends in
    // an empty lane.
    const auto limit = std::min(settings.likelyNextCount, maximumLikelyItems);
    std::vector<SwitcherItem> items;
    if (limit <= 0 || !settings.learnFromSwitching || input_.suggestionsResting)
        return items;
    for (const auto& suggestion : input_.suggestions) {
        // The limit counts items added, not suggestions read, so a suggestion for the front app or
        // for an app without a free window uses up no place.
        if (static_cast<std::int64_t>(items.size()) >= limit)
            break;
        if (isFrontApp(suggestion.bundleID))
            continue;
        const auto* window = representativeOf(suggestion.bundleID);
        if (!window || !taken.insert(window->id).second)
            continue;
        auto item = windowItem(*window, Lane::likelyNext);
        item.reason = suggestion.reason;
        items.push_back(std::move(item));
    }
    return items;
}

std::vector<const WindowInfo*> LanePlan::remaining(const Taken& taken) const {
    std::vector<const WindowInfo*> rest;
    rest.reserve(ordered_.size());
    for (const auto* window : ordered_)
        if (!taken.count(window->id))
            rest.push_back(window);
    if (arrange_ != ArrangeMode::mostUsed)
        return rest;
    // Use is counted per app, so all windows of one app get the same value, and an app without an
    // entry gets 0.
    auto use = [&](const WindowInfo* window) {
        auto found = input_.appUse.find(window->app.bundleID);
        return found == input_.appUse.end() ? 0.0 : found->second;
    };
    // Each window's use is looked up once here, so the sort need not search the map at every
    // comparison.
    std::vector<std::pair<double, const WindowInfo*>> keyed;
    keyed.reserve(rest.size());
    for (const auto* window : rest)
        keyed.emplace_back(use(window), window);
    // Stable, so equal use keeps the recency order; a use that is not a number counts as none.
    auto key = [](double value) { return std::isnan(value) ? 0.0 : value; };
    // With use 4 for C, 2.5 for A and none for B, the windows B1, A1, C1, A2 become C1, A1, A2,
    // B1.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [&](const auto& a, const auto& b) { return key(a.first) > key(b.first); });
    for (std::size_t i = 0; i < rest.size(); ++i)
        rest[i] = keyed[i].second;
    return rest;
}

std::vector<SwitcherItem> LanePlan::windowlessItems() const {
    const auto& settings = input_.settings;
    std::vector<SwitcherItem> items;
    if (!settings.showWindowlessApps || input_.scope == SwitcherScope::currentApp)
        return items;
    const auto hidden = hiddenApps(input_, rule_);
    std::unordered_set<ProcessID> listed;
    for (const auto& running : input_.windowlessApps) {
        // The front app is recognised by process here, so another process with the same bundle id
        // can still be listed.
        if (input_.frontApp && running.pid == input_.frontApp->pid)
            continue;
        if (hidden.count(running.app.bundleID))
            continue;
        if (running.isHidden && !settings.showHiddenApps)
            continue;
        if (!listed.insert(running.pid).second)
            continue;
        SwitcherItem item;
        item.target = AppTarget{running.pid};
        // searchCandidates replaces this lane with its own; restSection keeps it.
        item.lane = Lane::recent;
        item.app = running.app;
        item.pid = running.pid;
        item.title = running.app.name;
        item.isAppHidden = running.isHidden;
        items.push_back(std::move(item));
    }
    return items;
}

std::optional<std::string> LanePlan::placeLabel(const WindowInfo& window) const {
    std::optional<std::string_view> reference;
    // Windows on the reference display need no display label. The reference is the front window's
    // display, or the first in screen order when that is unknown.
    if (frontWindow_ && frontWindow_->displayID)
        reference = *frontWindow_->displayID;
    else if (!input_.displayIDs.empty())
        reference = input_.displayIDs.front();
    if (reference && window.displayID && *window.displayID != *reference) {
        // With displays a, b, c and the front window on a, a window on c is labelled "Display 3".
        // A display missing from the list falls through to the Space label.
        auto position = displayPosition_.find(*window.displayID);
        if (position != displayPosition_.end())
            return "Display " + std::to_string(position->second);
    }
    if (!window.spaceID)
        return std::nullopt;
    auto found = spaceByID_.find(*window.spaceID);
    // The current Space needs no label, and an unknown one has nothing to show.
    if (found == spaceByID_.end() || found->second->isCurrent)
        return std::nullopt;
    const auto& space = *found->second;
    // Tested before the number, so a full-screen Space that also has a desktop number is still
    // called full screen.
    if (space.isFullScreen)
        return "Full screen";
    if (space.desktopNumber)
        return "Desktop " + std::to_string(*space.desktopNumber);
    return std::nullopt;
}

std::optional<LaneSection> LanePlan::tabsSection() const {
    const auto& settings = input_.settings;
    if (!settings.showTabs || input_.scope == SwitcherScope::currentApp || !input_.frontApp)
        return std::nullopt;
    const auto& front = input_.frontApp->app;
    const bool tabApp =
        std::any_of(settings.tabApps.begin(), settings.tabApps.end(),
                    [&](const AppRef& app) { return app.bundleID == front.bundleID; });
    // Turning away zero and negative counts also protects the cast below, where -1 would become a
    // huge unsigned number and show every tab.
    if (!tabApp || settings.tabsPerApp <= 0)
        return std::nullopt;
    const auto all = uniqueTabs(input_.tabs);
    std::vector<const TabInfo*> shown;
    for (const auto* tab : all)
        if (!(tab->isActive && tab->windowOrder == 0))
            shown.push_back(tab);
    const auto count = std::min(shown.size(), static_cast<std::size_t>(settings.tabsPerApp));
    if (count == 0)
        return std::nullopt;
    LaneSection section{Lane::tabs, front.name + " tabs", {}};
    // The total includes the omitted active tab. With 10 tabs, one of them omitted, a tabsPerApp
    // of 4 adds "4 most recent of 10", while 9 cuts nothing and leaves the caption plain.
    if (count < shown.size())
        section.caption +=
            " \u00b7 " + std::to_string(count) + " most recent of " + std::to_string(all.size());
    for (std::size_t i = 0; i < count; ++i)
        section.items.push_back(tabItem(*shown[i], Lane::tabs, front.name));
    return section;
}

std::string LanePlan::appName(const TabInfo& tab) const {
    // The table is filled at the first call and reused, so a search over many tabs scans the
    // windows once. The first name for a bundle id stays: the tab apps in the settings come before
    // the windows, and the front app comes last.
    if (!tabAppNames_) {
        auto& names = tabAppNames_.emplace();
        for (const auto& app : input_.settings.tabApps)
            names.try_emplace(app.bundleID, app.name);
        for (const auto& window : input_.windows)
            names.try_emplace(window.app.bundleID, window.app.name);
        if (input_.frontApp)
            names.try_emplace(input_.frontApp->app.bundleID, input_.frontApp->app.name);
    }
    auto found = tabAppNames_->find(tab.key.bundleID);
    // An app found in none of the sources is shown by its bundle id.
    return std::string(found == tabAppNames_->end() ? tab.key.bundleID : found->second);
}

// Fills in what is known from the window alone; pinnedItems and likelyItems add isPinned and
// reason afterwards.
SwitcherItem LanePlan::windowItem(const WindowInfo& window, Lane lane) const {
    SwitcherItem item;
    item.target = WindowTarget{window.id};
    item.lane = lane;
    item.app = window.app;
    item.pid = window.pid;
    item.title = window.title;
    item.isMinimized = window.isMinimized;
    item.isAppHidden = window.isAppHidden;
    item.placeLabel = placeLabel(window);
    return item;
}

// The name is passed in because a tab carries only a bundle id: tabsSection gives the front app's
// name, and the search gives what appName finds.
SwitcherItem LanePlan::tabItem(const TabInfo& tab, Lane lane, std::string appName) {
    SwitcherItem item;
    item.target = TabTarget{tab.key};
    item.lane = lane;
    item.app = {tab.key.bundleID, std::move(appName)};
    item.pid = tab.pid;
    item.title = tab.title;
    item.host = tab.host;
    return item;
}

} // namespace ferrow
