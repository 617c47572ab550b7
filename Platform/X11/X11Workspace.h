#pragma once

#include "Foundation/MainQueue.h"
#include "Workspace/Workspace.h"
#include "X11/X11Clients.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ferrow::platform::x11 {

// Who a window class belongs to: the application's identifier and name (a desktop file's id
// and Name, for instance).
struct AppIdentity {
    std::string bundleIdentifier;
    std::string name;
};
using AppLookup = std::function<std::optional<AppIdentity>(const std::string& windowClass)>;

// The workspace's notification centre: a notification goes to the handlers observing its name
// when it was posted, on the main queue, skipping those removed before their turn.
class X11NotificationCenter final : public workspace::NotificationCenter {
public:
    explicit X11NotificationCenter(MainQueue& queue) : queue_(queue) {}
    workspace::ObserverToken
    addObserver(const std::string& name,
                std::function<void(const workspace::Notification&)> handler) override;
    void removeObserver(workspace::ObserverToken token) override;
    void post(workspace::Notification notification);

private:
    using Handler = std::function<void(const workspace::Notification&)>;
    struct State {
        std::mutex mutex;
        workspace::ObserverToken nextToken = 1;
        std::map<workspace::ObserverToken, std::pair<std::string, std::shared_ptr<Handler>>>
            observers;
    };
    MainQueue& queue_;
    // Shared with the posted jobs, which may outlive the centre.
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// The running applications: the owners of the managed windows other than this process, grouped
// by pid. An app appears with its first window and is gone with its last; it is hidden, and
// told so, while every window of it is minimised.
class X11Workspace : public workspace::Workspace, private ClientListener {
public:
    X11Workspace(X11Clients& clients, MainQueue& queue);
    X11Workspace(const X11Workspace&) = delete;
    X11Workspace& operator=(const X11Workspace&) = delete;
    ~X11Workspace() override;

    // Names apps by their window class; without it (or when it knows nothing) the class is
    // both the identifier and the name. Set it before the services are used.
    void setAppLookup(AppLookup lookup);

    std::vector<workspace::RunningApplication> runningApplications() const override;
    std::optional<workspace::RunningApplication> frontmostApplication() const override;
    workspace::NotificationCenter& notificationCenter() override { return center_; }

    // The application of a process as it looks now; none without managed windows.
    std::optional<workspace::RunningApplication> application(ProcessID pid) const;

private:
    std::vector<workspace::RunningApplication>
    applications(const std::vector<WindowFacts>& windows) const;
    workspace::RunningApplication describe(ProcessID pid,
                                           const std::vector<const WindowFacts*>& windows) const;

    void clientsAdded(const std::vector<Client>& clients) override;
    void clientsRemoved(const std::vector<Client>& clients) override;
    void activeWindowChanged(const std::optional<Client>& client) override;
    void currentDesktopChanged() override;
    void hiddenChanged(const Client& client, bool hidden) override;
    void noteHidden(ProcessID pid);
    void post(const char* name, const workspace::RunningApplication& app);

    X11Clients& clients_;
    X11NotificationCenter center_;

    mutable std::mutex mutex_;
    AppLookup lookup_;
    std::vector<ProcessID> launchOrder_;

    // Main thread: what each running app looked like, for its termination notice.
    std::map<ProcessID, workspace::RunningApplication> running_;
    std::optional<ProcessID> front_;
};

} // namespace ferrow::platform::x11
