#pragma once

#include "CoreFoundation/Geometry.h"
#include "Engine/Switcher/WhyExplanation.h"
#include "Foundation/Subject.h"
#include "Helpers/Palem/PalemKeyHint.h"
#include "Models/AppPair.h"
#include "Models/AppRef.h"
#include "Models/Identifiers.h"
#include "Models/SettingsEnums.h"
#include "Models/SwitcherLayout.h"
#include "Models/SwitcherMetrics.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace ferrow {

class AppRouting;
struct FerrowSettings;
class PermissionChecking;
class SettingsStore;
class SwitchSession;
class ThumbnailStore;

// The one model behind every switcher view: what to draw (style, size row, lanes or grid,
// selection, number badges, banner, why card, footer text and key hints) and the panel's own
// commands. Re-announces every change of the session, the settings and the thumbnails, so a view
// that observes the model redraws on any of them. Answers are computed afresh on each read.
// Main thread only.
class SwitcherViewModel {
public:
    // Global screen coordinates, origin top-left of the main display, y downward.
    using Point = platform::cf::Point;

    enum class Banner { previewsOff, suggestionsResting };

    // The session, stores and permission service must outlive the model.
    struct Dependencies {
        SwitchSession& session;
        SettingsStore& settings;
        ThumbnailStore& thumbnails;
        const PermissionChecking& permissions;
        // Whether learning currently rests; unset answers false.
        std::function<bool()> isResting;
        // The windows that still exist; none when that cannot be known (unset: none).
        std::function<std::optional<std::unordered_set<WindowNumber>>()> liveWindows;
        // Learned probability of going from `pair.from` to `pair.to`; unset answers none.
        std::function<std::optional<double>(const AppPair&)> probability;
        // Stops suggesting the pair.
        std::function<void(const AppPair&)> block;
        std::weak_ptr<AppRouting> router;
        // The main screen's backing scale; 2 when unset or when it answers no positive number.
        std::function<double()> backingScale;
    };

    static constexpr double initialMaxWidth = 1200;
    static constexpr double initialMaxHeight = 700;
    // How far the pointer must move from where it was at show time before hover selects.
    static constexpr double hoverSlop = 3;

    explicit SwitcherViewModel(Dependencies dependencies);
    SwitcherViewModel(const SwitcherViewModel&) = delete;
    SwitcherViewModel& operator=(const SwitcherViewModel&) = delete;
    ~SwitcherViewModel();

    // Sent before any change the views draw from.
    platform::PassthroughSubject<void> objectWillChange;

    SwitchSession& session() const { return session_; }
    SettingsStore& settings() const { return settings_; }
    ThumbnailStore& thumbnails() const { return thumbnails_; }

    // The style drawn: search results are always a list, and previews without Screen Recording
    // access fall back to a list.
    SwitcherStyle style() const;
    // The size row in force: the setting's, or the small row when the lanes would not fit.
    const SwitcherMetrics& metrics() const;
    // Lanes when they fit maxWidth with the row in force, else a grid.
    bool usesLanes() const;
    bool isSelected(const SwitcherItem& item) const;
    // 1 to 9 for the first nine items; none while searching or with number keys off.
    std::optional<int> number(const SwitcherItem& item) const;
    std::optional<Banner> banner() const;
    std::optional<WhyExplanation> explanation() const;
    // In the order they drop out of a narrow bar, last first.
    std::vector<palem::KeyHint> hints() const;
    std::optional<std::string> footerLead(bool compact) const;

    double maxWidth() const { return maxWidth_; }
    double maxHeight() const { return maxHeight_; }
    // Announces only when either value changes.
    void setMaxSize(double width, double height);

    // Where the pointer was when the panel was last ordered front; none when not tracked.
    std::optional<Point> pointerAtShow() const { return pointerAtShow_; }
    void setPointerAtShow(std::optional<Point> point) { pointerAtShow_ = point; }
    // Hover may select only once the pointer has moved more than hoverSlop points from where it
    // was at show time, horizontally or vertically; never when that place is unknown.
    bool pointerHasMoved(Point pointer) const;

    // Actions. Those that leave the panel end an active session as cancelled first.
    void pin(const AppRef& app);
    void neverShow(const AppRef& app);
    void addRule();
    void makeRule(const WhyExplanation& explanation);
    void blockSuggestion(const WhyExplanation& explanation);
    void bannerAction(Banner banner);
    void openSettings();
    // When the panel is ordered front: previews of the listed windows, in item order.
    void loadThumbnails();
    // When the panel is ordered out: stops the load and forgets pictures of closed windows.
    void panelDidHide();

private:
    SwitcherStyle styleFor(const FerrowSettings& settings) const;
    const SwitcherMetrics& metricsFor(const FerrowSettings& settings, SwitcherStyle style) const;
    bool isSearching() const;
    void endActiveSession();
    void checkThread() const;

    SwitchSession& session_;
    SettingsStore& settings_;
    ThumbnailStore& thumbnails_;
    const PermissionChecking& permissions_;
    std::function<bool()> isResting_;
    std::function<std::optional<std::unordered_set<WindowNumber>>()> liveWindows_;
    std::function<std::optional<double>(const AppPair&)> probability_;
    std::function<void(const AppPair&)> block_;
    std::weak_ptr<AppRouting> router_;
    std::function<double()> backingScale_;
    double maxWidth_ = initialMaxWidth;
    double maxHeight_ = initialMaxHeight;
    std::optional<Point> pointerAtShow_;
    std::thread::id thread_ = std::this_thread::get_id();
    // Last, so they end first: no forwarding reaches a half-destroyed model.
    std::vector<platform::AnyCancellable> subscriptions_;
};

} // namespace ferrow
