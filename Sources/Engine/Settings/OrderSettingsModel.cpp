#include "Engine/Settings/OrderSettingsModel.h"

#include "Helpers/Palem/PalemShortcut.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <iterator>
#include <utility>

namespace ferrow {

namespace {

constexpr std::uint16_t tabKey = 48;

// The key-label layer's name for the built-in switcher's shortcut: "Alt+Tab".
std::string commandTab() {
    using palem::PalemShortcut;
    return PalemShortcut{tabKey, PalemShortcut::Modifiers::command}.compactDescription();
}

// "Off" for 0, the singular noun for exactly 1, the plural otherwise.
template <std::size_t N>
std::vector<SettingsChoice<std::int64_t>> countChoices(const std::array<std::int64_t, N>& values,
                                                       const std::string& singular,
                                                       const std::string& plural) {
    std::vector<SettingsChoice<std::int64_t>> choices;
    for (const std::int64_t value : values) {
        if (value == 0)
            choices.push_back({value, "Off"});
        else
            choices.push_back(
                {value, std::to_string(value) + " " + (value == 1 ? singular : plural)});
    }
    return choices;
}

} // namespace

// The pane has no refresh signal of its own: it follows the store alone.
OrderSettingsModel::OrderSettingsModel(Dependencies dependencies)
    : SettingsPaneModel(dependencies.settings), pinList_(dependencies.pinList) {}

const std::vector<SettingsChoice<ArrangeMode>>& OrderSettingsModel::arrangeChoices() {
    static const std::vector<SettingsChoice<ArrangeMode>> choices{
        {ArrangeMode::adaptive, "Adaptive"},
        {ArrangeMode::recent, "Recent"},
        {ArrangeMode::mostUsed, "Most used"},
    };
    return choices;
}

const std::vector<SettingsChoice<FirstStop>>& OrderSettingsModel::firstStopChoices() {
    static const std::vector<SettingsChoice<FirstStop>> choices{
        {FirstStop::previousWindow, "Previous window"},
        {FirstStop::mostLikelyWindow, "Most likely window"},
    };
    return choices;
}

const std::vector<SettingsChoice<std::int64_t>>& OrderSettingsModel::likelyNextChoices() {
    static const auto choices =
        countChoices(FerrowSettings::likelyNextChoices, "suggestion", "suggestions");
    return choices;
}

const std::vector<SettingsChoice<std::int64_t>>& OrderSettingsModel::briefVisitChoices() {
    static const auto choices =
        countChoices(FerrowSettings::briefVisitChoices, "second", "seconds");
    return choices;
}

std::string OrderSettingsModel::arrangeNote() const {
    switch (store().snapshot()->arrange) {
    case ArrangeMode::adaptive:
        return "Your previous window, then your likely next, then the rest by last use.";
    case ArrangeMode::recent:
        return "Strictly by last use. Nothing learned, nothing moved.";
    case ArrangeMode::mostUsed:
        return "Your previous window, then the apps you use most.";
    }
    return {};
}

std::string OrderSettingsModel::firstStopNote() const {
    switch (store().snapshot()->firstStop) {
    case FirstStop::previousWindow:
        return "A quick " + commandTab() + " always goes back to where you just were.";
    case FirstStop::mostLikelyWindow:
        return "A quick " + commandTab() + " goes where you usually go next, when Ferrow is sure.";
    }
    return {};
}

// Every offered count is written as it is; the store's normalisation mends any other.
SettingsPaneModel::Binding<std::int64_t> OrderSettingsModel::likelyNextBinding() {
    return binding(&FerrowSettings::likelyNextCount);
}

std::vector<AppRef> OrderSettingsModel::pins() const {
    return store().snapshot()->pins;
}

// The pin list's merge is exactly the pane's: kept pins first, in order, then new ones by name.
void OrderSettingsModel::applyPins(const AppListModel::Selection& selection) {
    checkThread();
    pinList_.apply(selection);
}

// Read and written in one pass of the store's update path, so the swap sees the pins it moves.
void OrderSettingsModel::movePin(const AppRef& app, int offset) {
    checkThread();
    store().update([&](FerrowSettings& settings) {
        auto& pins = settings.pins;
        const auto found = std::find(pins.begin(), pins.end(), app);
        if (found == pins.end())
            return;
        const auto from = std::distance(pins.begin(), found);
        const auto to = from + offset;
        if (to < 0 || to >= std::ssize(pins))
            return;
        std::swap(pins[std::size_t(from)], pins[std::size_t(to)]);
    });
}

void OrderSettingsModel::checkThread() const {
    assert(std::this_thread::get_id() == thread_ && "OrderSettingsModel is main-thread only");
}

} // namespace ferrow
