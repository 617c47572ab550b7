/*
 * Answers what the switcher panel should draw and carries out its commands, on top of a session, a
 * settings store and a thumbnail store that it references but does not own. A read that needs both
 * style and size row takes one settings snapshot and hands it to styleFor and then metricsFor, so
 * the two agree within a call. The maximum size feeds the choice between size rows and between
 * lanes and grid, so setMaxSize has to run before those answers count. Commands that open another
 * screen take what they need from the session, cancel it and only then call the router.
 */
#include "Engine/Switcher/SwitcherViewModel.h"

#include "Engine/Session/SwitchSession.h"
#include "Engine/Switcher/ThumbnailStore.h"
#include "Helpers/Palem/PalemKeyLabels.h"
#include "Helpers/Palem/PalemShortcut.h"
#include "Models/AppRule.h"
#include "Models/FerrowSettings.h"
#include "Protocols/AppRouting.h"
#include "Protocols/SystemStateReading.h"
#include "Store/SettingsStore.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

namespace ferrow {

namespace {

// Compares the target alone, so an item whose other fields differ still counts as the selected
// one. Without a selection nothing matches.
bool sameTarget(const std::optional<SwitcherItem>& selected, const SwitcherItem& item) {
    return selected && selected->target == item.target;
}

// A section counts by its lane, even when it holds no items.
bool hasLane(const SwitcherLayout& layout, Lane lane) {
    return std::any_of(layout.sections.begin(), layout.sections.end(),
                       [&](const LaneSection& section) { return section.lane == lane; });
}

// Key codes of the keys the hints name.
constexpr std::uint16_t returnKey = 36, tabKey = 48, deleteKey = 51, escapeKey = 53,
                        downArrow = 125, upArrow = 126;

std::vector<std::string> caps(std::uint16_t keyCode, ModifierSet modifiers = {}) {
    return palem::PalemShortcut{keyCode, palem::PalemShortcut::Modifiers(modifiers.rawValue)}
        .keycaps();
}

std::vector<std::string> caps(ModifierSet modifiers) {
    return palem::PalemShortcut::Modifiers(modifiers.rawValue).keycaps();
}

// Each call draws a new random id, so two rules made for the same app remain separate entries. The
// rule starts enabled and with no arrangement of its own.
AppRule newRule(AppRef app, std::vector<AppRef> alwaysNext = {}) {
    AppRule rule;
    rule.id = platform::UUID::random();
    rule.app = std::move(app);
    rule.arrange = std::nullopt;
    rule.alwaysNext = std::move(alwaysNext);
    rule.tabsFirst = false;
    rule.hidden = {};
    rule.isEnabled = true;
    return rule;
}

} // namespace

SwitcherViewModel::SwitcherViewModel(Dependencies dependencies)
    : session_(dependencies.session), settings_(dependencies.settings),
      thumbnails_(dependencies.thumbnails), permissions_(dependencies.permissions),
      isResting_(std::move(dependencies.isResting)),
      liveWindows_(std::move(dependencies.liveWindows)),
      probability_(std::move(dependencies.probability)), block_(std::move(dependencies.block)),
      router_(std::move(dependencies.router)), backingScale_(std::move(dependencies.backingScale)) {
    // Captures this, which holds because the model can be neither copied nor moved and owns the
    // subscriptions made with it.
    auto forward = [this] { objectWillChange.send(); };
    subscriptions_.push_back(session_.objectWillChange.sink(forward));
    subscriptions_.push_back(settings_.objectWillChange().sink(forward));
    subscriptions_.push_back(thumbnails_.objectWillChange.sink(forward));
}

SwitcherViewModel::~SwitcherViewModel() = default;

// MARK: what the views read

bool SwitcherViewModel::isSearching() const {
    // A query counts only in the sticky state; in other states its text does not affect the style
    // or the number badges.
    return session_.state() == SwitchSession::State::sticky && !session_.query().empty();
}

// Search is tested first, so it overrides the icon style as well as previews. The settings come in
// as a parameter so that callers can use the same snapshot for the metrics.
SwitcherStyle SwitcherViewModel::styleFor(const FerrowSettings& settings) const {
    if (isSearching())
        return SwitcherStyle::list;
    if (settings.style != SwitcherStyle::previews)
        return settings.style;
    return permissions_.current().screenRecording ? SwitcherStyle::previews : SwitcherStyle::list;
}

// The small row is returned without checking that it fits; usesLanes makes that check. With a
// maximum of 1200, lanes that need 1300 in the set row switch to the small one, and if they still
// need 1250 there, usesLanes answers false and the grid is drawn with small metrics. The list
// keeps its set row at any width.
const SwitcherMetrics& SwitcherViewModel::metricsFor(const FerrowSettings& settings,
                                                     SwitcherStyle style) const {
    const auto& row = SwitcherMetrics::forSize(settings.size);
    if (style == SwitcherStyle::list)
        return row;
    if (maxWidth_ >= row.lanesWidth(session_.layout().sections, style))
        return row;
    return SwitcherMetrics::forSize(SwitcherSize::small);
}

SwitcherStyle SwitcherViewModel::style() const {
    checkThread();
    // The temporary snapshot lives until the end of this expression, so the reference passed on is
    // valid throughout the call.
    return styleFor(*settings_.snapshot());
}

const SwitcherMetrics& SwitcherViewModel::metrics() const {
    checkThread();
    // Read many times a frame: the stored value, not a copy of it.
    const auto snapshot = settings_.snapshot();
    // Refers into the snapshot, which therefore has to stay in scope as long as this name is used.
    const auto& settings = *snapshot;
    return metricsFor(settings, styleFor(settings));
}

bool SwitcherViewModel::usesLanes() const {
    checkThread();
    const auto snapshot = settings_.snapshot();
    const auto& settings = *snapshot;
    const auto style = styleFor(settings);
    // Measures with the row that metricsFor settled on, not the one in the settings, so lanes that
    // fit only after shrinking still count as fitting.
    return maxWidth_ >= metricsFor(settings, style).lanesWidth(session_.layout().sections, style);
}

bool SwitcherViewModel::isSelected(const SwitcherItem& item) const {
    checkThread();
    return sameTarget(session_.selectedItem(), item);
}

std::optional<int> SwitcherViewModel::number(const SwitcherItem& item) const {
    checkThread();
    if (!settings_.snapshot()->showNumberKeys || isSearching())
        return std::nullopt;
    // Only the first nine carry a number, so the search stops there.
    int position = 0;
    // Positions run on across sections. With sections of four and seven items, the second one
    // starts at number 5, its fifth item is 9 and its sixth gets none. A target listed twice
    // answers with its first position.
    for (const auto& section : session_.layout().sections)
        for (const auto& listed : section.items) {
            if (position == 9)
                return std::nullopt;
            if (listed.target == item.target)
                return position + 1;
            ++position;
        }
    return std::nullopt;
}

std::optional<SwitcherViewModel::Banner> SwitcherViewModel::banner() const {
    checkThread();
    const auto snapshot = settings_.snapshot();
    const auto& settings = *snapshot;
    // Tests the style in the settings, not the one drawn: styleFor has already fallen back to the
    // list when access is missing, so it could never show the mismatch. This banner also takes
    // precedence over the one about suggestions.
    if (settings.style == SwitcherStyle::previews && !permissions_.current().screenRecording)
        return Banner::previewsOff;
    // Resting matters only while suggestions are both shown and learned, so the callback is not
    // asked otherwise.
    if (settings.arrange == ArrangeMode::adaptive && settings.learnFromSwitching && isResting_ &&
        isResting_())
        return Banner::suggestionsResting;
    return std::nullopt;
}

std::optional<WhyExplanation> SwitcherViewModel::explanation() const {
    checkThread();
    if (!session_.isExplaining())
        return std::nullopt;
    // Only an item that carries a reason can be explained; one listed without it gets no card.
    const auto item = session_.selectedItem();
    if (!item || !item->reason)
        return std::nullopt;
    const auto& fromApp = session_.layout().fromApp;
    if (!fromApp || !probability_)
        return std::nullopt;
    // The pair has a direction, from the app being left to the selected one. A probability of 0 is
    // still an answer; only a missing one suppresses the card.
    const auto probability = probability_(AppPair{fromApp->bundleID, item->app.bundleID});
    if (!probability)
        return std::nullopt;
    return WhyExplanation::make(*fromApp, item->app, *probability);
}

std::vector<palem::KeyHint> SwitcherViewModel::hints() const {
    checkThread();
    const auto& layout = session_.layout();
    // Checked before the sticky state, so an empty search result offers only Close.
    if (layout.isEmpty())
        return {{caps(escapeKey), "Close"}};
    if (session_.state() == SwitchSession::State::sticky)
        return {{caps(returnKey), "Switch"},
                {{palem::PalemKeyLabels::label(upArrow), palem::PalemKeyLabels::label(downArrow)},
                 "Move"},
                {caps(deleteKey), "Clear"},
                {caps(escapeKey), "Close"}};

    const auto snapshot = settings_.snapshot();
    const auto& settings = *snapshot;
    // The sticky state has returned above, so no search is running and this is the set style, or
    // the list when previews lack access.
    const auto style = styleFor(settings);
    std::vector<palem::KeyHint> hints{{caps(tabKey), "Next"},
                                      {caps(tabKey, ModifierSet::shift), "Back"}};
    if (settings.showNumberKeys)
        hints.push_back({{"1\u20139"}, "Jump"});
    hints.push_back({{"/"}, "Search"});
    if (style != SwitcherStyle::icons)
        hints.push_back({{"W"}, "Close"});
    if (style == SwitcherStyle::previews) {
        hints.push_back({{"M"}, "Minimise"});
        hints.push_back({{"Q"}, "Quit"});
    }
    if (hasLane(layout, Lane::likelyNext)) {
        // Option (Super) already belongs to the switcher's shortcut, so Control explains instead.
        const auto& switcher = session_.switcher();
        // Without a known shortcut Option counts as free and is the key shown.
        const bool optionTaken = switcher && switcher->shortcut &&
                                 switcher->shortcut->modifiers.contains(ModifierSet::option);
        hints.push_back({caps(optionTaken ? ModifierSet::control : ModifierSet::option), "Why"});
    }
    return hints;
}

std::optional<std::string> SwitcherViewModel::footerLead(bool compact) const {
    checkThread();
    const auto& layout = session_.layout();
    if (session_.state() == SwitchSession::State::sticky || layout.isEmpty())
        return std::nullopt;
    // Comes before the release text, so the user reads about learning instead of the shortcut
    // while it lasts.
    if (layout.isStillLearning)
        return compact ? "Learning your habits"
                       : "Learning your habits \u00B7 suggestions start once Ferrow is sure";
    const auto& switcher = session_.switcher();
    // Command stands in when the session has no switcher or the switcher has no shortcut, so the
    // text always names a key to release.
    const auto modifiers =
        switcher && switcher->shortcut ? switcher->shortcut->modifiers : ModifierSet::command;
    return "Release " + palem::PalemShortcut::Modifiers(modifiers.rawValue).compactDescription() +
           " to switch";
}

void SwitcherViewModel::setMaxSize(double width, double height) {
    checkThread();
    if (width == maxWidth_ && height == maxHeight_)
        return;
    // Sent before the assignment, so an observer that reads at once still sees the old size. The
    // early return above keeps a layout pass that reports the same size from causing another
    // redraw.
    objectWillChange.send();
    maxWidth_ = width;
    maxHeight_ = height;
}

bool SwitcherViewModel::pointerHasMoved(Point pointer) const {
    if (!pointerAtShow_)
        return false;
    // Each axis is compared on its own and the limit itself does not count: from (100, 100), a
    // move to (103, 103) is still at rest, while (104, 100) has moved.
    return std::abs(pointer.x - pointerAtShow_->x) > hoverSlop ||
           std::abs(pointer.y - pointerAtShow_->y) > hoverSlop;
}

// MARK: actions

void SwitcherViewModel::endActiveSession() {
    // Ends a session that is not idle and reports it cancelled; nothing otherwise.
    session_.cancel();
}

void SwitcherViewModel::pin(const AppRef& app) {
    checkThread();
    const auto pins = settings_.snapshot()->pins;
    if (std::find(pins.begin(), pins.end(), app) != pins.end())
        return;
    settings_.update([&](FerrowSettings& settings) { settings.pins.push_back(app); });
    // Follows the update, so the rebuild can see the new pin. The session is not cancelled and the
    // panel stays open.
    session_.rebuildLayout();
}

void SwitcherViewModel::neverShow(const AppRef& app) {
    checkThread();
    // Normalising keeps the first entry per bundle, so a repeat changes nothing.
    settings_.update([&](FerrowSettings& settings) { settings.neverShow.push_back(app); });
    session_.rebuildLayout();
}

void SwitcherViewModel::addRule() {
    checkThread();
    // Copied before the session ends, since cancelling may change the layout it comes from.
    // Without an app the editor is opened with no rule filled in.
    const auto fromApp = session_.layout().fromApp;
    endActiveSession();
    auto router = router_.lock();
    if (!router)
        return;
    router->editRule(fromApp ? std::optional<AppRule>(newRule(*fromApp)) : std::nullopt);
}

void SwitcherViewModel::makeRule(const WhyExplanation& explanation) {
    checkThread();
    // Copied: the card that passed it may go with the session.
    const auto chosen = explanation;
    endActiveSession();
    if (auto router = router_.lock())
        router->editRule(newRule(chosen.from, {chosen.suggested}));
}

void SwitcherViewModel::blockSuggestion(const WhyExplanation& explanation) {
    checkThread();
    // Built before the session ends, because the explanation may belong to a card that goes with
    // it. The session is cancelled even when no block callback is set.
    const AppPair pair{explanation.from.bundleID, explanation.suggested.bundleID};
    if (block_)
        block_(pair);
    endActiveSession();
}

void SwitcherViewModel::bannerAction(Banner banner) {
    checkThread();
    // Runs before the router is looked up, so the panel's session ends even if the router is gone.
    endActiveSession();
    auto router = router_.lock();
    if (!router)
        return;
    switch (banner) {
    case Banner::previewsOff:
        router->openScreenRecordingSettings();
        break;
    case Banner::suggestionsResting:
        router->openSettings(SettingsSection::learning);
        break;
    }
}

void SwitcherViewModel::openSettings() {
    checkThread();
    endActiveSession();
    if (auto router = router_.lock())
        router->openSettings(std::nullopt);
}

void SwitcherViewModel::loadThumbnails() {
    checkThread();
    const auto snapshot = settings_.snapshot();
    const auto& settings = *snapshot;
    const auto style = styleFor(settings);
    // Other styles draw no window pictures, so nothing is requested for them.
    if (style != SwitcherStyle::previews)
        return;
    std::vector<WindowNumber> windows;
    for (const auto& section : session_.layout().sections)
        for (const auto& item : section.items)
            if (const auto* window = std::get_if<WindowTarget>(&item.target))
                windows.push_back(window->number);
    double scale = backingScale_ ? backingScale_() : 0;
    // Written as a negated comparison so that NaN is caught along with zero and negative values;
    // infinity needs the second test.
    if (!(scale > 0) || !std::isfinite(scale))
        scale = 2;
    // Uses the row in force, so pictures match the size drawn. A preview width of 200 at scale 2
    // asks for 400 pixels.
    const auto& row = metricsFor(settings, style);
    thumbnails_.load(std::move(windows), {row.previewWidth * scale, row.previewHeight * scale});
}

void SwitcherViewModel::panelDidHide() {
    checkThread();
    // Stops the load whether or not the live windows are known.
    thumbnails_.cancel();
    if (!liveWindows_)
        return;
    // An unknown answer skips the pruning and leaves the stored pictures alone, whereas an empty
    // set is passed on as a real answer that no window is left.
    if (auto live = liveWindows_())
        thumbnails_.keep(*live);
}

void SwitcherViewModel::checkThread() const {
    // Compares with the thread that constructed the model, so it has to be built on the main
    // thread. With NDEBUG defined the check disappears.
    assert(std::this_thread::get_id() == thread_ && "the switcher view model is main-thread only");
}

} // namespace ferrow
