/*
 * Combines what each app reports about its windows with the window server's listing into one list,
 * and tracks the app and window in front. Events enter through handle, and most lead to refresh,
 * which reads one app, drops the windows that are gone, merges the rest and places them on Spaces
 * and displays. Failed reads are retried after a delay and windows on other Spaces are searched
 * for in the background; both return with a weak token. windows_ and windowIndex_ must change
 * together, which merge and removeWindows see to.
 */
#include "Engine/Windows/WindowRegistry.h"
#include "Foundation/Overloaded.h"

#include "Foundation/DispatchQueue.h"
#include "Foundation/MainQueue.h"

#include <algorithm>
#include <cassert>

namespace ferrow {

// snapshot_ starts as an empty snapshot and replaceSnapshot ignores null, so the other methods can
// dereference it unchecked.
WindowRegistry::WindowRegistry(WindowListing& listing, WindowReading& reading,
                               WindowEventSource& events, const DateProviding& dateProvider,
                               std::function<double()> briefVisit, Background background,
                               Later later)
    : listing_(listing), reading_(reading), events_(events), dateProvider_(dateProvider),
      briefVisit_(std::move(briefVisit)), background_(std::move(background)),
      later_(std::move(later)),
      snapshot_(std::make_shared<const WindowServerSnapshot>(WindowServerSnapshot::empty())) {}

// The second runner holds a reference to the main queue, which must therefore outlive the returned
// runners and their copies.
WindowRegistry::Runners WindowRegistry::defaultRunners(platform::MainQueue& mainQueue) {
    return {[](Job job) {
                platform::DispatchQueue::global(platform::QualityOfService::utility)
                    .async(std::move(job));
            },
            [&mainQueue](double seconds, Job job) {
                mainQueue.postAfter(platform::seconds(seconds), std::move(job));
            }};
}

void WindowRegistry::checkThread() const {
    assert(std::this_thread::get_id() == thread_ && "the window registry is main-thread only");
}

// MARK: - Lookups

const RunningApp* WindowRegistry::findApp(ProcessID pid) const {
    for (const auto& app : apps_)
        if (app.pid == pid)
            return &app;
    return nullptr;
}

// The pointer leads into windows_, so adding or removing windows can invalidate it. Look the
// window up again after any call that may do so.
WindowInfo* WindowRegistry::findWindow(WindowNumber id) {
    auto found = windowIndex_.find(id);
    return found == windowIndex_.end() ? nullptr : &windows_[found->second];
}

const WindowInfo* WindowRegistry::findWindow(WindowNumber id) const {
    return const_cast<WindowRegistry*>(this)->findWindow(id);
}

std::optional<RunningApp> WindowRegistry::frontApp() const {
    if (!frontmostPID_)
        return std::nullopt;
    if (const auto* app = findApp(*frontmostPID_))
        return *app;
    return std::nullopt;
}

std::optional<WindowInfo> WindowRegistry::frontWindow() const {
    if (!frontWindowID_)
        return std::nullopt;
    if (const auto* window = findWindow(*frontWindowID_))
        return *window;
    return std::nullopt;
}

std::vector<RunningApp> WindowRegistry::windowlessApps() const {
    std::unordered_set<ProcessID> owners;
    for (const auto& window : windows_)
        owners.insert(window.pid);
    std::vector<RunningApp> result;
    for (const auto& app : apps_)
        if (!owners.contains(app.pid))
            result.push_back(app);
    return result;
}

// MARK: - Reading and merging

void WindowRegistry::replaceSnapshot(std::shared_ptr<const WindowServerSnapshot> snapshot) {
    // Most listings repeat the last one; then the index stands and only windows added since
    // need the snapshot applied.
    if (!snapshot || snapshot == snapshot_ || *snapshot == *snapshot_)
        return;
    // listedIndex_ holds positions in this snapshot's windows, so both must be replaced together.
    snapshot_ = std::move(snapshot);
    listedIndex_.clear();
    listedIndex_.reserve(snapshot_->windows.size());
    // emplace keeps the first entry of a repeated number.
    for (std::size_t i = 0; i < snapshot_->windows.size(); ++i)
        listedIndex_.emplace(snapshot_->windows[i].id, i);
    currentSpaces_ = snapshot_->currentSpaceIDs();
    // Makes the next applySnapshot place all windows, not just the newly added ones.
    snapshotApplied_ = false;
}

const ListedWindow* WindowRegistry::listed(WindowNumber id) const {
    auto found = listedIndex_.find(id);
    return found == listedIndex_.end() ? nullptr : &snapshot_->windows[found->second];
}

// Pass false for freshSnapshot when the caller has just replaced the snapshot, so that a run over
// several apps works from a single listing.
void WindowRegistry::refresh(ProcessID pid, bool freshSnapshot) {
    checkThread();
    const auto* found = findApp(pid);
    if (!found)
        return;
    // Copied: the calls below go out to the platform and may lead back here.
    const RunningApp app = *found;
    // No result means that the read failed: the known windows stay and a retry is planned. An
    // empty list is a valid answer and can remove windows.
    auto read = reading_.windows(pid);
    if (!read) {
        retryLater(pid);
        return;
    }
    // A successful read resets the retry count, and a retry already scheduled will find nothing
    // left to do.
    unread_.erase(pid);
    events_.watch(pid);
    if (freshSnapshot)
        replaceSnapshot(listing_.sharedSnapshot());

    // Must follow the snapshot update, because listable checks the windows against the new
    // listing.
    const auto kept = listable(std::move(*read));
    std::unordered_set<WindowNumber> present;
    for (const auto& window : kept)
        present.insert(window.id);
    // A window stays if either source knows it, since the app's own answer may omit windows on
    // other Spaces. With 1, 2 and 3 held, a read of 1 and a snapshot of 1 and 2, only 3 is
    // removed.
    for (const auto& window : snapshot_->windows)
        if (window.pid == pid)
            present.insert(window.id);
    removeWindows([&](const WindowInfo& window) {
        return window.pid == pid && !present.contains(window.id);
    });

    // Merging comes first so that new windows get their place from the snapshot, and so that the
    // search below does not count windows just read as missing.
    merge(kept, app);
    applySnapshot();
    findOtherSpaceWindows(pid);
    changed();
}

std::vector<ReadWindow> WindowRegistry::listable(std::vector<ReadWindow> read) const {
    // Without Spaces the private listing is unavailable, so the window server cannot vouch for
    // any window.
    if (snapshot_->spaces.empty())
        return read;
    // A window that the server does not list is dropped, unless it is minimized.
    std::erase_if(read, [&](const ReadWindow& window) {
        return !window.isMinimized && !listedIndex_.contains(window.id);
    });
    return read;
}

void WindowRegistry::merge(const std::vector<ReadWindow>& read, const RunningApp& app) {
    for (const auto& window : read) {
        // A known window keeps its Space and display here; those come from the snapshot through
        // place. The pointer is used up before the next window can be added.
        if (auto* known = findWindow(window.id)) {
            known->title = window.title;
            known->isMinimized = window.isMinimized;
            known->isFullScreen = window.isFullScreen;
            known->frame = window.frame;
            known->isAppHidden = app.isHidden;
            continue;
        }
        WindowInfo added;
        added.id = window.id;
        added.pid = app.pid;
        added.app = app.app;
        added.title = window.title;
        added.isMinimized = window.isMinimized;
        added.isAppHidden = app.isHidden;
        added.isFullScreen = window.isFullScreen;
        added.frame = window.frame;
        // The size before the push is the position the window is about to get: with three windows
        // held, the new one is at 3.
        windowIndex_.emplace(added.id, windows_.size());
        windows_.push_back(std::move(added));
        unapplied_.push_back(window.id);
    }
}

void WindowRegistry::applySnapshot() {
    // With the snapshot already applied, just the windows added since need a place. One of them
    // may have been removed again, hence the null check.
    if (snapshotApplied_) {
        for (auto id : unapplied_)
            if (auto* window = findWindow(id))
                place(*window);
    } else {
        for (auto& window : windows_)
            place(window);
        snapshotApplied_ = true;
    }
    unapplied_.clear();
}

// A window missing from the snapshot keeps the Space and display it had.
void WindowRegistry::place(WindowInfo& window) const {
    const auto* entry = listed(window.id);
    if (!entry)
        return;
    const auto& spaces = entry->spaceIDs;
    std::optional<SpaceID> space;
    // A window can be on several Spaces, and one that is showing now wins. For Spaces 4 and 7 with
    // 7 current the result is 7; with neither current it is 4, the first; with no Spaces it is
    // none.
    auto current = std::find_if(spaces.begin(), spaces.end(),
                                [&](SpaceID id) { return currentSpaces_.contains(id); });
    if (current != spaces.end())
        space = *current;
    else if (!spaces.empty())
        space = spaces.front();
    window.spaceID = space;

    // The display is looked up by the frame in the listing, and when that gives none, taken from
    // the window's Space.
    auto display = snapshot_->display(entry->frame);
    if (!display && space) {
        auto info = std::find_if(snapshot_->spaces.begin(), snapshot_->spaces.end(),
                                 [&](const SpaceInfo& s) { return s.id == *space; });
        if (info != snapshot_->spaces.end())
            display = info->displayID;
    }
    window.displayID = std::move(display);
}

// Clears what is remembered about the window elsewhere; the caller, removeWindows, takes it out of
// the list and the index.
void WindowRegistry::drop(WindowNumber id) {
    reading_.forget(id);
    recencyTracker_.remove(id);
    if (frontWindowID_ == id)
        frontWindowID_.reset();
}

// Compacts the list in place and keeps its order. With 10, 20, 30 and 20 picked, 30 moves from
// position 2 to 1, its index entry follows, and the list shrinks to two.
template <typename Pick> void WindowRegistry::removeWindows(Pick pick) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < windows_.size(); ++i) {
        const auto id = windows_[i].id;
        if (pick(windows_[i])) {
            drop(id);
            windowIndex_.erase(id);
            continue;
        }
        if (kept != i) {
            windows_[kept] = std::move(windows_[i]);
            windowIndex_[id] = kept;
        }
        ++kept;
    }
    windows_.resize(kept);
}

// MARK: - Retries

void WindowRegistry::retryLater(ProcessID pid) {
    // The lookup creates the entry with 0, which also marks the app as unread. Once all delays are
    // used no further retry is planned, though a later event can still refresh the app.
    const int used = unread_[pid];
    if (used >= static_cast<int>(retryDelays.size()))
        return;
    // One retry per app waits at a time; failures that happen meanwhile do not use up a delay.
    if (!retryScheduled_.insert(pid).second)
        return;
    unread_[pid] = used + 1;
    later_(retryDelays[static_cast<std::size_t>(used)], [self = weakSelf(), pid] {
        if (auto registry = self.lock())
            (*registry)->retry(pid);
    });
}

void WindowRegistry::retry(ProcessID pid) {
    checkThread();
    // Cleared before the refresh, so that another failure can schedule the next retry.
    retryScheduled_.erase(pid);
    // No entry means that the app was read, or ended, while the retry waited.
    if (!unread_.contains(pid))
        return;
    if (findApp(pid))
        refresh(pid, true);
}

// MARK: - Windows on other Spaces

void WindowRegistry::findOtherSpaceWindows(ProcessID pid) {
    // The search runs once per app until it terminates.
    if (searchedOtherSpaces_.contains(pid))
        return;
    // A search is due when the snapshot lists a window of this app that is not held and is on
    // Spaces none of which is showing. With Space 1 current, an unheld window on Space 5
    // qualifies; one on both 1 and 5 does not.
    const bool due = std::any_of(
        snapshot_->windows.begin(), snapshot_->windows.end(), [&](const ListedWindow& window) {
            return window.pid == pid && !window.spaceIDs.empty() &&
                   std::none_of(window.spaceIDs.begin(), window.spaceIDs.end(),
                                [&](SpaceID id) { return currentSpaces_.contains(id); }) &&
                   !holds(window.id);
        });
    if (!due)
        return;
    // Marked before the job starts, so that refreshes during the search do not start another.
    searchedOtherSpaces_.insert(pid);
    // The job runs on another thread: it carries copies and the weak token, never the registry.
    background_([self = weakSelf(), &reading = reading_, later = later_, pid] {
        // This check merely spares a needless search; the lock on the way back is what protects
        // the registry. The reading object is used here by reference from another thread, so it
        // must allow that and outlive the job.
        if (self.expired())
            return;
        auto found = reading.windowsOnOtherSpaces(pid);
        later(0, [self, found = std::move(found), pid] {
            if (auto registry = self.lock())
                (*registry)->addOtherSpaceWindows(found, pid);
        });
    });
}

void WindowRegistry::addOtherSpaceWindows(const std::vector<ReadWindow>& found, ProcessID pid) {
    checkThread();
    const auto* app = findApp(pid);
    if (!app)
        return;
    std::vector<ReadWindow> kept;
    // Things may have changed during the search: a refresh may have added the window already, or
    // the current snapshot may no longer list it.
    for (const auto& window : found)
        if (!holds(window.id) && listed(window.id))
            kept.push_back(window);
    if (kept.empty())
        return;
    merge(kept, RunningApp(*app));
    applySnapshot();
    changed();
}

// MARK: - Events

void WindowRegistry::start() {
    checkThread();
    // The handler is set before the events start, and the full read follows to pick up the apps
    // that were already running.
    events_.setOnEvent([self = weakSelf()](const WindowEvent& event) {
        if (auto registry = self.lock())
            (*registry)->handle(event);
    });
    events_.start();
    readEverything();
}

void WindowRegistry::handle(const WindowEvent& event) {
    checkThread();
    // The front is compared before and after the whole event, so handlers hear of it at most once
    // from here, however many steps changed it.
    const auto before = frontState();
    // A lambda with an exact type is preferred over the generic one, which passes all remaining
    // events to handleWindow.
    std::visit(platform::Overloaded{
                   [&](const AppLaunched& e) { launched(e.app); },
                   [&](const AppTerminated& e) { terminated(e.pid); },
                   [&](const AppActivated& e) { activated(e.pid); },
                   [&](const AppHidden& e) { setHidden(true, e.pid); },
                   [&](const AppShown& e) { setHidden(false, e.pid); },
                   [&](const WindowCreated& e) { refresh(e.pid, true); },
                   [&](const WindowFocused& e) { focused(e.window, e.pid); },
                   [&](const SpaceChanged&) { spaceChanged(); },
                   [&](const auto&) { handleWindow(event); },
               },
               event);
    notifyFront(before);
}

void WindowRegistry::launched(const RunningApp& app) {
    auto known = std::find_if(apps_.begin(), apps_.end(),
                              [&](const RunningApp& a) { return a.pid == app.pid; });
    if (known != apps_.end())
        *known = app;
    else
        apps_.push_back(app);
    refresh(app.pid, true);
}

void WindowRegistry::terminated(ProcessID pid) {
    std::erase_if(apps_, [&](const RunningApp& app) { return app.pid == pid; });
    // The system can give this pid to another app later, which must start with its own search and
    // a full set of retries.
    searchedOtherSpaces_.erase(pid);
    unread_.erase(pid);
    removeWindows([&](const WindowInfo& window) { return window.pid == pid; });
    if (frontmostPID_ == pid)
        frontmostPID_.reset();
    changed();
}

void WindowRegistry::activated(ProcessID pid) {
    frontmostPID_ = pid;
    std::optional<WindowNumber> focusedWindow;
    if (findApp(pid)) {
        // The refresh comes before the focused window is asked for, because chooseFrontWindow
        // accepts a given window only if it is held.
        refresh(pid, true);
        focusedWindow = reading_.focusedWindow(pid);
    }
    setFrontWindow(focusedWindow);
    changed();
}

void WindowRegistry::setHidden(bool hidden, ProcessID pid) {
    auto app =
        std::find_if(apps_.begin(), apps_.end(), [&](const RunningApp& a) { return a.pid == pid; });
    if (app == apps_.end())
        return;
    // The app's record changes too, since merge copies the flag from it to windows added later.
    app->isHidden = hidden;
    for (auto& window : windows_)
        if (window.pid == pid)
            window.isAppHidden = hidden;
    changed();
}

void WindowRegistry::focused(std::optional<WindowNumber> window, ProcessID pid) {
    // Focus changes in other apps are ignored; activated asks for the focused window when such an
    // app comes to the front.
    if (frontmostPID_ != pid)
        return;
    // A focused window not seen before is read first, or it could not become the front window.
    if (window && !holds(*window))
        refresh(pid, true);
    setFrontWindow(window);
    changed();
}

void WindowRegistry::spaceChanged() {
    // One new snapshot places the windows of all apps again; after that just the front app is read
    // anew, from the same snapshot.
    replaceSnapshot(listing_.sharedSnapshot());
    applySnapshot();
    if (frontmostPID_)
        refresh(*frontmostPID_, false);
    changed();
}

void WindowRegistry::handleWindow(const WindowEvent& event) {
    std::visit(platform::Overloaded{
                   [&](const WindowClosed& e) { remove(e.window); },
                   [&](const TitleChanged& e) { retitle(e.window); },
                   [&](const WindowMinimized& e) {
                       if (auto* window = findWindow(e.window)) {
                           window->isMinimized = true;
                           changed();
                       }
                   },
                   [&](const WindowRestored& e) {
                       if (auto* window = findWindow(e.window)) {
                           window->isMinimized = false;
                           changed();
                       }
                   },
                   [&](const WindowMovedOrResized& e) {
                       // The whole app is read again, because a move can change the Space and
                       // display as well as the frame.
                       if (const auto* window = findWindow(e.window))
                           refresh(window->pid, true);
                   },
                   [](const auto&) {},
               },
               event);
}

void WindowRegistry::remove(WindowNumber id) {
    if (!holds(id))
        return;
    removeWindows([&](const WindowInfo& window) { return window.id == id; });
    changed();
}

void WindowRegistry::retitle(WindowNumber id) {
    auto title = reading_.title(id);
    if (!title)
        return;
    // Looked up after the title is read, so that the pointer is not held across an outside call.
    auto* window = findWindow(id);
    if (!window)
        return;
    window->title = std::move(*title);
    changed();
}

// MARK: - Full re-read and the front window

void WindowRegistry::readEverything() {
    checkThread();
    apps_ = events_.runningApps();
    std::unordered_set<ProcessID> running;
    for (const auto& app : apps_)
        running.insert(app.pid);
    removeWindows([&](const WindowInfo& window) { return !running.contains(window.pid); });
    frontmostPID_ = events_.frontmostPID();
    // Taken once for all apps, which is why the refreshes below pass false.
    replaceSnapshot(listing_.sharedSnapshot());
    // Copied: a refresh may call out, and the owner's handlers may change the list.
    const auto pids = [&] {
        std::vector<ProcessID> result;
        for (const auto& app : apps_)
            result.push_back(app.pid);
        return result;
    }();
    for (auto pid : pids)
        refresh(pid, false);

    // Held windows in the snapshot's order give the recency list a start. This comes before the
    // front window is chosen, as that choice may fall back on the list.
    std::vector<WindowNumber> stacking;
    for (const auto& window : snapshot_->windows)
        if (holds(window.id))
            stacking.push_back(window.id);
    recencyTracker_.seed(stacking);

    const auto before = frontState();
    if (frontmostPID_)
        setFrontWindow(reading_.focusedWindow(*frontmostPID_));
    notifyFront(before);
    changed();
}

// Takes the given window if it is held, then the front app's most recently used one, then its
// first that is not minimized. If 9 is given but not held, the front app has 4 and 6, and the
// recency order is 2, 6, 4, the result is 6.
std::optional<WindowNumber>
WindowRegistry::chooseFrontWindow(std::optional<WindowNumber> given) const {
    if (given && holds(*given))
        return given;
    std::unordered_set<WindowNumber> ofFront;
    for (const auto& window : windows_)
        if (window.pid == frontmostPID_)
            ofFront.insert(window.id);
    for (auto id : recencyTracker_.order())
        if (ofFront.contains(id))
            return id;
    for (const auto& window : windows_)
        if (window.pid == frontmostPID_ && !window.isMinimized)
            return window.id;
    return std::nullopt;
}

void WindowRegistry::setFrontWindow(std::optional<WindowNumber> window) {
    frontWindowID_ = chooseFrontWindow(window);
    const auto now = dateProvider_.now();
    // Asked for at each change, so a new threshold applies at once; without a function it is 0,
    // which turns the undoing of brief visits off.
    const double briefVisit = briefVisit_ ? briefVisit_() : 0;
    if (frontWindowID_)
        recencyTracker_.focused(*frontWindowID_, now, briefVisit);
    else
        recencyTracker_.unfocused(now, briefVisit);
}

void WindowRegistry::notifyFront(const FrontState& since) {
    // Just the ids are compared, so a new title or frame of the front window does not count as a
    // front change.
    if (frontmostPID_ == since.pid && frontWindowID_ == since.window)
        return;
    if (onFrontChange_)
        onFrontChange_(frontApp(), frontWindow());
}

void WindowRegistry::changed() {
    if (onChange_)
        onChange_();
}

} // namespace ferrow
