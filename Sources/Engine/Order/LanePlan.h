#pragma once

#include "Engine/Order/LaneInput.h"
#include "Models/SwitcherLayout.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ferrow {

// One planning of the switcher's lanes from one input: which rule applies, the switching order
// of the windows, and what each lane holds. It refers to the input, which must outlive it.
class LanePlan {
public:
    using Taken = std::unordered_set<WindowNumber>;

    explicit LanePlan(const LaneInput& input);
    LanePlan(LaneInput&&) = delete;

    const AppRule* rule() const { return rule_; }
    const WindowInfo* frontWindow() const { return frontWindow_; }
    const std::vector<const WindowInfo*>& ordered() const { return ordered_; }

    // The lanes in display order, empty lanes left out.
    std::vector<LaneSection> sections(bool includeTabs, bool includeWindowless) const;
    OrderMode mode() const;
    bool isStillLearning(const std::vector<LaneSection>& sections) const;

    // The windows that may be shown, in input order.
    static std::vector<const WindowInfo*> listable(const LaneInput& input, const AppRule* rule);
    // Each window once: those the recency order knows, most recent first, then the rest.
    static std::vector<const WindowInfo*> order(const std::vector<const WindowInfo*>& windows,
                                                const std::vector<WindowNumber>& recency);

    std::vector<SwitcherItem> pinnedItems(Taken& taken, bool includePins) const;
    std::vector<SwitcherItem> likelyItems(Taken& taken) const;
    std::vector<const WindowInfo*> remaining(const Taken& taken) const;
    std::vector<SwitcherItem> windowlessItems() const;
    std::optional<std::string> placeLabel(const WindowInfo& window) const;
    std::optional<LaneSection> tabsSection() const;
    std::string appName(const TabInfo& tab) const;

    SwitcherItem windowItem(const WindowInfo& window, Lane lane) const;
    static SwitcherItem tabItem(const TabInfo& tab, Lane lane, std::string appName);
    // A tab listed twice under one key is one tab: the first listing counts.
    static std::vector<const TabInfo*> uniqueTabs(const std::vector<TabInfo>& tabs);

private:
    std::vector<LaneSection> currentAppSections() const;
    LaneSection restSection(const Taken& taken, bool includeWindowless) const;
    std::vector<LaneSection> placeFirstStop(std::vector<LaneSection> lanes) const;
    const WindowInfo* representativeOf(std::string_view bundleID) const;
    bool isFrontApp(std::string_view bundleID) const;

    const LaneInput& input_;
    const AppRule* rule_ = nullptr;
    ArrangeMode arrange_ = ArrangeMode::adaptive;
    const WindowInfo* frontWindow_ = nullptr;
    std::vector<const WindowInfo*> ordered_;
    std::unordered_map<std::string_view, const WindowInfo*> representative_;
    // Built once, so that labels and names need no scan per item.
    std::unordered_map<SpaceID, const SpaceInfo*> spaceByID_;
    std::unordered_map<std::string_view, std::size_t> displayPosition_;
    mutable std::optional<std::unordered_map<std::string_view, std::string_view>> tabAppNames_;
};

} // namespace ferrow
