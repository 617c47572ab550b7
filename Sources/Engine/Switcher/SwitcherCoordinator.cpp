/*
 * Connects window tracking, learning, tabs and settings to one switch session. A shortcut or the
 * menu command first refreshes the takeover state, then opens the session, which calls back
 * through its environment for layouts, searches, switching and outlines. Registry announcements
 * travel the other way: they feed the learning service, refresh or drop cached tabs and rebuild
 * the layout of an open session. Callbacks given to longer-lived objects hold a weak token, so
 * they do nothing once the coordinator is gone. Call start() before relying on any of these
 * announcements, and stop() to wind them down.
 */
#include "Engine/Switcher/SwitcherCoordinator.h"

#include "Engine/Order/LaneBuilder.h"
#include "Engine/Search/SearchMatcher.h"

#include <algorithm>
#include <cassert>
#include <type_traits>
#include <variant>

namespace ferrow {

// The three references are bound from the parameter before it is moved into dependencies_,
// following the order in which the members are declared.
SwitcherCoordinator::SwitcherCoordinator(Dependencies dependencies)
    : registry_(dependencies.registry), learning_(dependencies.learning),
      takeover_(dependencies.takeover), dependencies_(std::move(dependencies)) {
    // Created in the body because session_ is declared before dependencies_: in the initialiser
    // list it would be built while dependencies_ was still uninitialised.
    session_ = std::make_unique<SwitchSession>(environment(), dependencies_.keys,
                                               dependencies_.secureInput, dependencies_.settings,
                                               dependencies_.clock);
}

SwitcherCoordinator::~SwitcherCoordinator() {
    // Callbacks left on the registry, the trigger source or the takeover now do nothing.
    token_.reset();
    takeoverWatch_.reset();
}

SessionEnvironment SwitcherCoordinator::environment() {
    // The session dies with the coordinator, so its callbacks may hold it plainly.
    SessionEnvironment environment;
    // The input is gathered anew for each layout, so a rebuild in an open session picks up the
    // current windows, settings and pointer position.
    environment.layout = [this](const SwitcherConfig& switcher) {
        return LaneBuilder::build(input(switcher));
    };
    environment.search = [this](const std::string& query, const SwitcherConfig& switcher) {
        return search(query, switcher);
    };
    environment.switchTo = [this](const SwitcherItem& item) { switchTo(item); };
    environment.isInFront = [this](const SwitcherItem& item) { return isInFront(item); };
    environment.perform = [this](WindowAction action, const SwitcherItem& item) {
        perform(action, item);
    };
    environment.selectionChanged = [this](const std::optional<SwitcherItem>& item) {
        selectionChanged(item);
    };
    environment.switched = [this](const SwitchOutcome& outcome) { switched(outcome); };
    // A cancelled session only takes the outline down; unlike a finished switch, it reports
    // nothing to the learning service from here.
    environment.cancelled = [this] { dependencies_.outliner.hide(); };
    return environment;
}

SwitcherLayout SwitcherCoordinator::search(const std::string& query,
                                           const SwitcherConfig& switcher) const {
    auto layout = SearchMatcher::layout(
        SearchMatcher::matches(query, LaneBuilder::searchCandidates(input(switcher))));
    // The origin of the switch is filled in from the registry after matching. With no front app
    // fromApp stays empty, and with no front window the title is an empty string.
    const auto front = registry_.frontApp();
    layout.fromApp = front ? std::optional<AppRef>(front->app) : std::nullopt;
    const auto window = registry_.frontWindow();
    layout.fromTitle = window ? window->title : std::string();
    return layout;
}

void SwitcherCoordinator::switchTo(const SwitcherItem& item) {
    // The branch is picked at compile time for each target type. Window and tab targets take the
    // process from the item, whereas the last branch reads it from the target, so a new target
    // type without a pid member would fail to compile there.
    std::visit(
        [&](const auto& target) {
            using T = std::decay_t<decltype(target)>;
            if constexpr (std::is_same_v<T, WindowTarget>) {
                dependencies_.focusing.focus(
                    target.number, item.pid,
                    dependencies_.settings.current().focusOnlyChosenWindow);
            } else if constexpr (std::is_same_v<T, TabTarget>) {
                // The tab directory can only raise a tab once its app is in front.
                dependencies_.focusing.activate(item.pid);
                if (dependencies_.tabs.activate)
                    dependencies_.tabs.activate(target.key);
            } else {
                dependencies_.focusing.activate(target.pid);
            }
        },
        item.target);
}

bool SwitcherCoordinator::isInFront(const SwitcherItem& item) const {
    const auto* target = std::get_if<WindowTarget>(&item.target);
    // Tabs and apps have no window number to compare, so they count as having arrived; only a
    // window target can answer false.
    if (!target)
        return true;
    const auto front = registry_.frontWindow();
    return front && front->id == target->number;
}

void SwitcherCoordinator::perform(WindowAction action, const SwitcherItem& item) {
    if (const auto* target = std::get_if<WindowTarget>(&item.target)) {
        dependencies_.acting.perform(action, target->number, item.pid);
        return;
    }
    // Without a window only the two app-wide actions make sense, and other actions are dropped. No
    // window number exists to pass, so 0 goes in its place and the pid tells which app is meant.
    if (action == WindowAction::hideApp || action == WindowAction::quitApp)
        dependencies_.acting.perform(action, 0, item.pid);
}

// False means that the window is not listed or that the planner wants no outline. Nothing is
// hidden in that case; an outline already on screen is left for the caller to deal with.
bool SwitcherCoordinator::showOutline(WindowNumber number, HighlightPlanner::Moment moment) {
    const auto* window = registry_.window(number);
    if (!window)
        return false;
    const HighlightPlanner::DisplayOptions display{
        dependencies_.displayAccessibility.reduceMotion(),
        dependencies_.displayAccessibility.increaseContrast()};
    const auto outline = HighlightPlanner::outline(*window, moment, registry_.snapshot(), display,
                                                   dependencies_.systemMajorVersion,
                                                   dependencies_.settings.current());
    if (!outline)
        return false;
    dependencies_.outliner.show(*outline);
    return true;
}

void SwitcherCoordinator::selectionChanged(const std::optional<SwitcherItem>& item) {
    // No selection, a tab and an app all give a null target and so reach the hide below, as does a
    // window with no planned outline. Otherwise the outline of the previous selection would stay
    // up.
    const auto* target = item ? std::get_if<WindowTarget>(&item->target) : nullptr;
    if (target && showOutline(target->number, HighlightPlanner::Moment::choosing))
        return;
    dependencies_.outliner.hide();
}

void SwitcherCoordinator::switched(const SwitchOutcome& outcome) {
    // The learning service hears of the switch whatever the target was; the outline below is for
    // windows alone.
    learning_.sessionEnded(outcome.shownSuggestions, outcome.choseSuggestion);
    if (const auto* target = std::get_if<WindowTarget>(&outcome.item.target))
        showOutline(target->number, HighlightPlanner::Moment::afterSwitching);
}

void SwitcherCoordinator::start() {
    checkThread();
    const std::weak_ptr<SwitcherCoordinator*> weak = token_;
    // The callbacks are set before registry_.start(), so changes found by the first read already
    // reach them.
    registry_.setOnFrontChange(
        [weak](const std::optional<RunningApp>& app, const std::optional<WindowInfo>&) {
            if (const auto token = weak.lock()) {
                (*token)->learning_.frontAppChanged(app ? std::optional(app->app.bundleID)
                                                        : std::nullopt);
                (*token)->refreshTabsIfNeeded();
            }
        });
    registry_.setOnChange([weak] {
        if (const auto token = weak.lock()) {
            auto& self = **token;
            // Tabs of apps that quit are dropped before the layout is rebuilt, so an open session
            // does not list them again.
            self.forgetTabsOfAppsThatQuit();
            self.refreshTabsIfNeeded();
            if (self.session_->state() != SwitchSession::State::idle)
                self.session_->rebuildLayout();
        }
    });
    // The shortcuts are live before the first read of every window, which takes long on a
    // desktop with many: a press waits on the main queue until the read is done.
    dependencies_.triggers.setOnTrigger([weak](const platform::UUID& id) {
        if (const auto token = weak.lock())
            (*token)->triggered(id);
    });
    takeover_.restoreNativeSwitcher();
    takeover_.refresh();
    registry_.start();
    // Notes whether the first read had the grant, so that only a grant arriving later causes a
    // second full read.
    readWithAccessibility_ = takeover_.isAccessibilityGranted();
    // Published-state semantics: once now, then on every assignment. The grant is read from the
    // permissions, not from the state, so the announcement before the assignment is early enough.
    takeoverWatch_ = takeover_.objectWillChange.sink([weak] {
        if (const auto token = weak.lock())
            (*token)->readWindowsAgainIfAccessibilityArrived();
    });
    // Catches a grant that came between the note above and the subscription. If nothing changed,
    // this merely stores the same flag again.
    readWindowsAgainIfAccessibilityArrived();
    const auto front = registry_.frontApp();
    // Hands over the app that is in front now, so learning does not have to wait for the next
    // front change.
    learning_.frontAppChanged(front ? std::optional(front->app.bundleID) : std::nullopt);
    refreshTabsIfNeeded();
}

void SwitcherCoordinator::stop() {
    checkThread();
    session_->cancel();
    // A switch made just before may still be waiting to check that it reached the front.
    session_->cancelRefocus();
    takeover_.shutdown();
    auto& events = registry_.events();
    // The handler is emptied before the source stops, so an event delivered during the stop has
    // nothing to call.
    events.setOnEvent({});
    events.stop();
    learning_.flush();
}

void SwitcherCoordinator::showSwitcher() {
    checkThread();
    takeover_.refresh();
    readWindowsAgainIfAccessibilityArrived();
    const auto settings = dependencies_.settings.current();
    // The menu command does nothing until onboarding is complete and accessibility is granted, nor
    // while secure input is on.
    if (!settings.hasCompletedOnboarding || !takeover_.isAccessibilityGranted() ||
        dependencies_.secureInput.isSecureInputEnabled())
        return;
    const auto found = std::find_if(
        settings.switchers.begin(), settings.switchers.end(),
        [](const SwitcherConfig& s) { return s.id == SwitcherConfig::allWindowsID(); });
    // If the settings hold no switcher with the all-windows ID, the built-in configuration is
    // used, so the command still opens something.
    session_->openSticky(found != settings.switchers.end() ? *found : SwitcherConfig::allWindows());
}

void SwitcherCoordinator::readWindowsAgainIfAccessibilityArrived() {
    checkThread();
    const bool granted = takeover_.isAccessibilityGranted();
    // Acts on the change from not granted to granted. For the answers no, yes, yes, no, yes, the
    // windows are read again at the second and the fifth; the fourth resets the flag below, which
    // is what lets the fifth count as new.
    if (granted && !readWithAccessibility_) {
        // Set first: the re-read may announce changes that come back here.
        readWithAccessibility_ = true;
        registry_.clearUnread();
        registry_.readEverything();
        return;
    }
    readWithAccessibility_ = granted;
}

LaneInput SwitcherCoordinator::input(const SwitcherConfig& switcher) const {
    LaneInput input;
    input.settings = dependencies_.settings.current();
    input.frontApp = registry_.frontApp();
    // Suggestions and the front app's tabs are looked up by this ID. Without a front app they keep
    // their defaults, and hasLearnedEnough is false because the learning service is not asked.
    const std::optional<std::string> from =
        input.frontApp ? std::optional(input.frontApp->app.bundleID) : std::nullopt;
    input.windows = registry_.windows();
    input.recency = registry_.recencyTracker().order();
    if (const auto window = registry_.frontWindow())
        input.frontWindowID = window->id;
    input.spaces = registry_.snapshot().spaces;
    input.displayIDs = registry_.snapshot().displayIDs;
    input.pointerDisplayID = dependencies_.pointer.pointerDisplayID();
    input.windowlessApps = registry_.windowlessApps();
    if (from)
        input.suggestions = learning_.suggestions(*from);
    input.suggestionsResting = learning_.isResting();
    input.hasLearnedEnough = from && learning_.hasLearnedEnough(*from);
    input.appUse = learning_.appUse();
    // With tabs switched off both lists stay as LaneInput leaves them, and the tab directory is
    // not consulted.
    if (input.settings.showTabs) {
        if (from && dependencies_.tabs.tabs)
            input.tabs = dependencies_.tabs.tabs(*from);
        if (dependencies_.tabs.all)
            input.allTabs = dependencies_.tabs.all();
    }
    input.scope = switcher.scope;
    return input;
}

void SwitcherCoordinator::triggered(const platform::UUID& switcherID) {
    checkThread();
    // A copy, so that the iterator found below stays valid even if the refresh or the re-read
    // leads to a settings change.
    const auto switchers = dependencies_.settings.current().switchers;
    const auto found = std::find_if(switchers.begin(), switchers.end(),
                                    [&](const SwitcherConfig& s) { return s.id == switcherID; });
    // A shortcut can name a switcher that is no longer in the settings; such a press is ignored.
    if (found == switchers.end())
        return;
    takeover_.refresh();
    readWindowsAgainIfAccessibilityArrived();
    const auto state = takeover_.state();
    // Secure input does not block a shortcut here, unlike the menu command; in any other state the
    // press is dropped.
    if (state == TakeoverController::State::answering ||
        state == TakeoverController::State::secureInput)
        session_->trigger(*found);
}

void SwitcherCoordinator::refreshTabsIfNeeded() {
    const auto pid = registry_.frontmostPID();
    if (!pid)
        return;
    const auto& apps = registry_.apps();
    const auto app =
        std::find_if(apps.begin(), apps.end(), [&](const RunningApp& a) { return a.pid == *pid; });
    if (app == apps.end())
        return;
    const auto window = registry_.frontWindow();
    // The front window may be missing or belong to another process than the frontmost one.
    // Returning before lastFront_ is set lets a later call try again.
    if (!window || window->pid != *pid)
        return;
    // The title stands in the key because it can change while the app stays in front. Process 42
    // titled "Inbox" refreshes once however often this runs, then again when the title becomes
    // "Drafts".
    FrontKey key{*pid, window->title};
    if (key == lastFront_)
        return;
    // Stored before the refresh is called, so a call that leads back here with the same front
    // window stops at the comparison.
    lastFront_ = std::move(key);
    if (dependencies_.tabs.refresh)
        dependencies_.tabs.refresh(app->app.bundleID, app->pid);
}

void SwitcherCoordinator::forgetTabsOfAppsThatQuit() {
    std::set<std::string> running;
    for (const auto& app : registry_.apps())
        running.insert(app.app.bundleID);
    // If A and B ran at the last call and B and C run now, A is forgotten and the set becomes B
    // and C. Since bundle IDs are compared, an app with two processes is kept until both are gone.
    // The first call finds an empty set and forgets nothing.
    for (const auto& bundleID : runningApps_)
        if (!running.contains(bundleID) && dependencies_.tabs.forget)
            dependencies_.tabs.forget(bundleID);
    runningApps_ = std::move(running);
}

void SwitcherCoordinator::checkThread() const {
    // thread_ is the thread that built the coordinator, so construction has to happen on the main
    // thread too. The check disappears in builds that define NDEBUG.
    assert(std::this_thread::get_id() == thread_ && "SwitcherCoordinator is main-thread only");
}

} // namespace ferrow
