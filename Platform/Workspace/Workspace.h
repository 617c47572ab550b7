#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ferrow::platform::workspace {

using ProcessID = std::int32_t;

enum class ActivationPolicy { regular, accessory, prohibited };

// NSRunningApplication, as a value read at one moment.
struct RunningApplication {
    ProcessID processIdentifier = 0;
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> localizedName;
    ActivationPolicy activationPolicy = ActivationPolicy::regular;
    bool isHidden = false;
    bool isTerminated = false;
    friend bool operator==(const RunningApplication&, const RunningApplication&) = default;
};

inline constexpr const char* didLaunchApplication = "NSWorkspaceDidLaunchApplicationNotification";
inline constexpr const char* didTerminateApplication =
    "NSWorkspaceDidTerminateApplicationNotification";
inline constexpr const char* didActivateApplication =
    "NSWorkspaceDidActivateApplicationNotification";
inline constexpr const char* didHideApplication = "NSWorkspaceDidHideApplicationNotification";
inline constexpr const char* didUnhideApplication = "NSWorkspaceDidUnhideApplicationNotification";
inline constexpr const char* activeSpaceDidChange = "NSWorkspaceActiveSpaceDidChangeNotification";
inline constexpr const char* applicationKey = "NSWorkspaceApplicationKey";

struct Notification {
    std::string name;
    // The application concerned, under applicationKey; absent for the Space notification.
    std::map<std::string, RunningApplication> userInfo;
};

using ObserverToken = std::uint64_t;

// The workspace's notification centre. Handlers are called on the main queue, in the order the
// notifications were posted; a handler removed before its turn is not called.
class NotificationCenter {
public:
    virtual ~NotificationCenter() = default;
    virtual ObserverToken addObserver(const std::string& name,
                                      std::function<void(const Notification&)> handler) = 0;
    virtual void removeObserver(ObserverToken token) = 0;
};

// NSWorkspace.shared: the running applications and the front one.
class Workspace {
public:
    virtual ~Workspace() = default;
    // In launch order.
    virtual std::vector<RunningApplication> runningApplications() const = 0;
    virtual std::optional<RunningApplication> frontmostApplication() const = 0;
    virtual NotificationCenter& notificationCenter() = 0;

    // NSRunningApplication(processIdentifier:)'s requests. Each answers false when no application
    // runs under the pid or the request was not taken; a backend without them takes none.
    enum ActivationOptions : std::uint32_t {
        activateNoOptions = 0,
        activateAllWindows = 1u << 0,
        activateIgnoringOtherApps = 1u << 1,
    };
    virtual bool hide(ProcessID) { return false; }
    virtual bool unhide(ProcessID) { return false; }
    // The ordinary quit, which the application may answer with its own dialog.
    virtual bool terminate(ProcessID) { return false; }
    virtual bool activate(ProcessID, ActivationOptions) { return false; }
};

} // namespace ferrow::platform::workspace
