/*
 * Groups the managed windows that X11Clients reports by pid, describes each group as a running
 * application, and turns window changes into workspace notifications. Queries read X11Clients
 * afresh and take just launchOrder_ and lookup_ from this object, both under mutex_. The listener
 * callbacks compare such a fresh look with running_ and front_, update those, and post through the
 * notification centre, which defers delivery to the main queue. running_ and front_ have no lock,
 * so the callbacks must stay on the main thread.
 */
#include "X11/X11Workspace.h"

#include <algorithm>

namespace ferrow::platform::x11 {

namespace ws = workspace;

namespace {

// The processes of the clients, each once, in the order they first appear.
std::vector<ProcessID> distinctProcesses(const std::vector<Client>& clients) {
    std::vector<ProcessID> pids;
    for (const auto& client : clients)
        if (std::ranges::find(pids, client.pid) == pids.end())
            pids.push_back(client.pid);
    return pids;
}

} // namespace

// Tokens count up from 1 and are not handed out twice, so a token held by a queued job cannot come
// to mean a later observer. The map is ordered by token, which makes delivery follow registration
// order.
workspace::ObserverToken
X11NotificationCenter::addObserver(const std::string& name,
                                   std::function<void(const ws::Notification&)> handler) {
    std::lock_guard lock(state_->mutex);
    auto token = state_->nextToken++;
    // The handler is shared so that a job can keep it alive through a call even if the observer is
    // removed meanwhile.
    state_->observers.emplace(token,
                              std::pair{name, std::make_shared<Handler>(std::move(handler))});
    return token;
}

void X11NotificationCenter::removeObserver(workspace::ObserverToken token) {
    std::lock_guard lock(state_->mutex);
    state_->observers.erase(token);
}

// Chooses the receivers now but carries only their tokens; the job looks each one up again. An
// observer added after the post therefore misses it, and one removed before its turn is skipped.
void X11NotificationCenter::post(ws::Notification notification) {
    std::vector<ws::ObserverToken> tokens;
    {
        std::lock_guard lock(state_->mutex);
        for (const auto& [token, observer] : state_->observers)
            if (observer.first == notification.name)
                tokens.push_back(token);
    }
    // The job holds state_ and not this, since it may run after the centre is destroyed.
    queue_.post(
        [state = state_, tokens = std::move(tokens), notification = std::move(notification)] {
            for (auto token : tokens) {
                std::shared_ptr<Handler> handler;
                {
                    // Held for the lookup alone. A handler called under this non-recursive mutex
                    // would deadlock as soon as it added or removed an observer or posted.
                    std::lock_guard lock(state->mutex);
                    auto found = state->observers.find(token);
                    if (found == state->observers.end())
                        continue;
                    handler = found->second.second;
                }
                (*handler)(notification);
            }
        });
}

X11Workspace::X11Workspace(X11Clients& clients, MainQueue& queue)
    : clients_(clients), center_(queue) {
    // launchOrder_ is still empty while applications() runs, so every pid ranks equal and the
    // order of the client list becomes the launch order. Apps found here are recorded without a
    // launch notice.
    for (const auto& app : applications(clients_.facts(clients_.clientList()))) {
        launchOrder_.push_back(app.processIdentifier);
        running_[app.processIdentifier] = app;
    }
    auto front = frontmostApplication();
    if (front)
        front_ = front->processIdentifier;
    // Registered last, so that the callbacks find running_ and front_ already filled.
    clients_.addListener(*this);
}

X11Workspace::~X11Workspace() {
    clients_.removeListener(*this);
}

void X11Workspace::setAppLookup(AppLookup lookup) {
    std::lock_guard lock(mutex_);
    lookup_ = std::move(lookup);
}

// Folds the windows of one process into one description. A single window of a kind other than
// `other` makes the app regular, a single visible one makes it not hidden, and the first non-empty
// class names it: classes "", "Foo", "Bar" give "Foo".
ws::RunningApplication
X11Workspace::describe(ProcessID pid, const std::vector<const WindowFacts*>& windows) const {
    ws::RunningApplication app;
    app.processIdentifier = pid;
    bool regular = false;
    bool allHidden = true;
    std::optional<std::string> windowClass;
    for (const auto* facts : windows) {
        if (clients_.kind(*facts) != WindowKind::other)
            regular = true;
        if (!clients_.isHidden(*facts))
            allHidden = false;
        if (!windowClass && facts->wmClass && !facts->wmClass->className.empty())
            windowClass = facts->wmClass->className;
    }
    app.activationPolicy =
        regular ? ws::ActivationPolicy::regular : ws::ActivationPolicy::accessory;
    // allHidden stays true for an empty list, hence the extra test.
    app.isHidden = !windows.empty() && allHidden;
    if (windowClass) {
        // Copied out so that the lookup, which is the caller's code, runs without mutex_ held.
        AppLookup lookup;
        {
            std::lock_guard lock(mutex_);
            lookup = lookup_;
        }
        auto identity = lookup ? lookup(*windowClass) : std::nullopt;
        app.bundleIdentifier = identity ? identity->bundleIdentifier : *windowClass;
        app.localizedName = identity ? identity->name : *windowClass;
    }
    return app;
}

// The groups point into `windows`, which must stay unchanged until the descriptions are built.
std::vector<ws::RunningApplication>
X11Workspace::applications(const std::vector<WindowFacts>& windows) const {
    std::vector<ProcessID> pids;
    std::map<ProcessID, std::vector<const WindowFacts*>> byPID;
    for (const auto& facts : windows) {
        if (!facts.exists || !facts.pid || clients_.isOwn(facts))
            continue;
        auto& owned = byPID[*facts.pid];
        // An empty group means this is the first window of the pid, so each pid is listed once.
        if (owned.empty())
            pids.push_back(*facts.pid);
        owned.push_back(&facts);
    }
    {
        // Launch order first; apps not seen yet follow in the manager's order.
        std::lock_guard lock(mutex_);
        // An unknown pid ranks at the size of launchOrder_, behind every known one. With launch
        // order 5, 8 the pids 9, 8, 7, 5 rank 2, 1, 2, 0, and the stable sort gives 5, 8, 9, 7.
        auto rank = [&](ProcessID pid) {
            auto found = std::ranges::find(launchOrder_, pid);
            return found - launchOrder_.begin();
        };
        std::ranges::stable_sort(pids, [&](ProcessID a, ProcessID b) { return rank(a) < rank(b); });
    }
    std::vector<ws::RunningApplication> apps;
    for (auto pid : pids)
        apps.push_back(describe(pid, byPID[pid]));
    return apps;
}

std::vector<ws::RunningApplication> X11Workspace::runningApplications() const {
    return applications(clients_.facts(clients_.clientList()));
}

std::optional<ws::RunningApplication> X11Workspace::application(ProcessID pid) const {
    auto windows = clients_.windowsOf(pid);
    if (windows.empty())
        return std::nullopt;
    std::vector<const WindowFacts*> owned;
    for (const auto& facts : windows)
        owned.push_back(&facts);
    return describe(pid, owned);
}

// Nothing when any link is missing: no active window, no pid for it, or no windows for that pid.
std::optional<ws::RunningApplication> X11Workspace::frontmostApplication() const {
    auto active = clients_.activeWindow();
    auto pid = active ? clients_.pid(*active) : std::nullopt;
    return pid ? application(*pid) : std::nullopt;
}

void X11Workspace::post(const char* name, const ws::RunningApplication& app) {
    center_.post({name, {{ws::applicationKey, app}}});
}

// A pid already in running_ gets no second launch notice, but a new window can change whether the
// whole app counts as hidden, so that is checked instead.
void X11Workspace::clientsAdded(const std::vector<Client>& clients) {
    // Once per process: each look reads every window of the process, and a batch can hold
    // thousands of one process's windows.
    for (const ProcessID pid : distinctProcesses(clients)) {
        if (running_.contains(pid)) {
            noteHidden(pid);
            continue;
        }
        // The windows may be gone again by now; such a process is skipped and never announced.
        auto app = application(pid);
        if (!app)
            continue;
        {
            // launchOrder_ is also read by queries, so it needs the lock; running_ belongs to the
            // main thread.
            std::lock_guard lock(mutex_);
            if (std::ranges::find(launchOrder_, pid) == launchOrder_.end())
                launchOrder_.push_back(pid);
        }
        running_[pid] = *app;
        post(ws::didLaunchApplication, *app);
    }
}

void X11Workspace::clientsRemoved(const std::vector<Client>& clients) {
    const auto known = clients_.known();
    for (auto pid : distinctProcesses(clients)) {
        auto found = running_.find(pid);
        if (found == running_.end())
            continue;
        // Gone with its last managed window.
        bool remains =
            std::ranges::any_of(known, [&](const Client& client) { return client.pid == pid; });
        // Losing its last visible window can leave an app with minimised ones only, which turns it
        // hidden.
        if (remains) {
            noteHidden(pid);
            continue;
        }
        // Copied before the erase invalidates `found`. With no windows left to read, this last
        // recorded look is what the termination notice carries.
        auto app = found->second;
        app.isTerminated = true;
        running_.erase(found);
        {
            std::lock_guard lock(mutex_);
            std::erase(launchOrder_, pid);
        }
        // Otherwise a later app with the same pid would look already frontmost and its activation
        // would go unreported.
        if (front_ == pid)
            front_.reset();
        post(ws::didTerminateApplication, app);
    }
}

// Losing the active window keeps front_, so going from pid 5 to no window and back to pid 5 posts
// nothing.
void X11Workspace::activeWindowChanged(const std::optional<Client>& client) {
    if (!client || client->pid == front_)
        return;
    front_ = client->pid;
    if (auto app = application(client->pid))
        post(ws::didActivateApplication, *app);
}

// One window's flag does not decide the app's state, so it is ignored and all windows of the
// process are read again.
void X11Workspace::hiddenChanged(const Client& client, bool) {
    noteHidden(client.pid);
}

// Hidden while every window is minimised: the app's state turns with the window that turns it.
void X11Workspace::noteHidden(ProcessID pid) {
    auto found = running_.find(pid);
    if (found == running_.end())
        return;
    auto app = application(pid);
    // Posts on a real flip only, so callers may ask after any change without causing repeated
    // notices.
    if (!app || app->isHidden == found->second.isHidden)
        return;
    found->second = *app;
    post(app->isHidden ? ws::didHideApplication : ws::didUnhideApplication, *app);
}

void X11Workspace::currentDesktopChanged() {
    center_.post({ws::activeSpaceDidChange, {}});
}

} // namespace ferrow::platform::x11
