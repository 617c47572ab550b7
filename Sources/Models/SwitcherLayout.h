#pragma once

#include "Foundation/Hash.h"
#include "Models/AppRef.h"
#include "Models/EnumStrings.h"
#include "Models/Identifiers.h"
#include "Models/SettingsEnums.h"
#include "Models/Suggestion.h"
#include "Models/TabInfo.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ferrow {

enum class Lane { previous, tabs, pinned, likelyNext, recent, results };

template <> struct EnumStrings<Lane> {
    static constexpr std::array<std::pair<Lane, std::string_view>, 6> table{{
        {Lane::previous, "previous"},
        {Lane::tabs, "tabs"},
        {Lane::pinned, "pinned"},
        {Lane::likelyNext, "likelyNext"},
        {Lane::recent, "recent"},
        {Lane::results, "results"},
    }};
};

// What choosing an item switches to: a window, a tab, or an app that shows no window.
// Distinct wrapper types keep a window and an app with the same number apart.
struct WindowTarget {
    WindowNumber number = 0;
    friend bool operator==(const WindowTarget&, const WindowTarget&) = default;
};
struct TabTarget {
    TabKey key;
    friend bool operator==(const TabTarget&, const TabTarget&) = default;
};
struct AppTarget {
    ProcessID pid = 0;
    friend bool operator==(const AppTarget&, const AppTarget&) = default;
};
using SwitcherTarget = std::variant<WindowTarget, TabTarget, AppTarget>;

struct SwitcherItem {
    SwitcherTarget target;
    Lane lane = Lane::recent;
    AppRef app;
    ProcessID pid = 0;
    std::string title;
    std::optional<SuggestionReason> reason;
    bool isPinned = false;
    bool isMinimized = false;
    bool isAppHidden = false;
    std::optional<std::string> placeLabel;
    std::optional<std::string> host;

    const SwitcherTarget& id() const { return target; }
    friend bool operator==(const SwitcherItem&, const SwitcherItem&) = default;
};

struct LaneSection {
    Lane lane = Lane::recent;
    std::string caption;
    std::vector<SwitcherItem> items;
    friend bool operator==(const LaneSection&, const LaneSection&) = default;
};

// How a layout was ordered: by an arrangement, or by a rule with the text the panel shows.
struct RuleOrder {
    std::string text;
    friend bool operator==(const RuleOrder&, const RuleOrder&) = default;
};
using OrderMode = std::variant<ArrangeMode, RuleOrder>;

struct SwitcherLayout {
    std::vector<LaneSection> sections;
    std::optional<AppRef> fromApp;
    std::string fromTitle;
    OrderMode mode = ArrangeMode::adaptive;
    bool isStillLearning = false;

    // The sections' items joined in order; selection and item numbers index this list.
    std::vector<SwitcherItem> items() const;
    bool isEmpty() const;

    static const SwitcherLayout& empty();
    friend bool operator==(const SwitcherLayout&, const SwitcherLayout&) = default;
};

} // namespace ferrow

template <> struct std::hash<ferrow::SwitcherTarget> {
    std::size_t operator()(const ferrow::SwitcherTarget& target) const noexcept {
        std::size_t payload = std::visit(
            [](const auto& t) -> std::size_t {
                using T = std::decay_t<decltype(t)>;
                if constexpr (std::is_same_v<T, ferrow::WindowTarget>)
                    return std::hash<std::uint32_t>{}(t.number);
                else if constexpr (std::is_same_v<T, ferrow::TabTarget>)
                    return std::hash<ferrow::TabKey>{}(t.key);
                else
                    return std::hash<std::int32_t>{}(t.pid);
            },
            target);
        return ferrow::platform::hashFields(target.index(), payload);
    }
};
