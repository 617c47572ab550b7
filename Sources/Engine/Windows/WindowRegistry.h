#pragma once

#include "Engine/Windows/RecencyTracker.h"
#include "Models/RunningApp.h"
#include "Models/WindowEvent.h"
#include "Models/WindowInfo.h"
#include "Models/WindowServerSnapshot.h"
#include "Protocols/DateProviding.h"
#include "Protocols/WindowEventSource.h"
#include "Protocols/WindowListing.h"
#include "Protocols/WindowReading.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ferrow::platform {
class MainQueue;
}

namespace ferrow {

// The live model of the running apps and their windows. It merges what accessibility reads for
// one app at a time with what the window server lists for all apps, keeps itself current from
// window events and tracks the front window and the recency order. Main thread only.
class WindowRegistry {
public:
    using Job = std::function<void()>;
    // Runs a job off the main thread.
    using Background = std::function<void(Job)>;
    // Runs a job on the main thread after the delay. Also called from the background runner's
    // thread, to hand a result back, so it must be safe to call from any thread.
    using Later = std::function<void(double seconds, Job)>;
    using FrontChangeHandler =
        std::function<void(const std::optional<RunningApp>&, const std::optional<WindowInfo>&)>;
    using ChangeHandler = std::function<void()>;

    static constexpr std::array<double, 6> retryDelays{2.5, 5, 10, 20, 30, 30};

    WindowRegistry(WindowListing& listing, WindowReading& reading, WindowEventSource& events,
                   const DateProviding& dateProvider, std::function<double()> briefVisit,
                   Background background, Later later);
    WindowRegistry(const WindowRegistry&) = delete;
    WindowRegistry& operator=(const WindowRegistry&) = delete;

    struct Runners {
        Background background;
        Later later;
    };
    // The system's: background jobs on the global utility queue, later jobs on the main queue,
    // which must outlive every job handed to it.
    static Runners defaultRunners(platform::MainQueue& mainQueue);

    // Installs the event handler, starts the event source and reads everything. Set the
    // handlers first.
    void start();
    void readEverything();
    void refresh(ProcessID pid, bool freshSnapshot);

    void setOnFrontChange(FrontChangeHandler handler) { onFrontChange_ = std::move(handler); }
    void setOnChange(ChangeHandler handler) { onChange_ = std::move(handler); }
    // After Accessibility access was granted: every app may be retried again.
    void clearUnread() { unread_.clear(); }

    std::optional<RunningApp> frontApp() const;
    std::optional<WindowInfo> frontWindow() const;
    std::vector<RunningApp> windowlessApps() const;
    // None when the registry does not hold the window.
    const WindowInfo* window(WindowNumber id) const { return findWindow(id); }

    const std::vector<WindowInfo>& windows() const { return windows_; }
    const std::vector<RunningApp>& apps() const { return apps_; }
    const WindowServerSnapshot& snapshot() const { return *snapshot_; }
    std::optional<ProcessID> frontmostPID() const { return frontmostPID_; }
    std::optional<WindowNumber> frontWindowID() const { return frontWindowID_; }
    const RecencyTracker& recencyTracker() const { return recencyTracker_; }
    const std::map<ProcessID, int>& unread() const { return unread_; }
    const std::set<ProcessID>& retryScheduled() const { return retryScheduled_; }
    const std::set<ProcessID>& searchedOtherSpaces() const { return searchedOtherSpaces_; }
    WindowEventSource& events() const { return events_; }

private:
    struct FrontState {
        std::optional<ProcessID> pid;
        std::optional<WindowNumber> window;
    };

    // Jobs hold this weakly; it dies with the registry.
    using Token = std::shared_ptr<WindowRegistry*>;

    // What the installed event handler calls: the event, then the front-change check.
    void handle(const WindowEvent& event);

    const RunningApp* findApp(ProcessID pid) const;
    WindowInfo* findWindow(WindowNumber id);
    const WindowInfo* findWindow(WindowNumber id) const;
    bool holds(WindowNumber id) const { return findWindow(id) != nullptr; }

    void replaceSnapshot(std::shared_ptr<const WindowServerSnapshot> snapshot);
    const ListedWindow* listed(WindowNumber id) const;
    std::vector<ReadWindow> listable(std::vector<ReadWindow> read) const;
    void merge(const std::vector<ReadWindow>& read, const RunningApp& app);
    void applySnapshot();
    // The Space and display of one window from the snapshot; an unlisted window keeps its own.
    void place(WindowInfo& window) const;
    void drop(WindowNumber id);
    // Drops and removes every window the predicate picks, keeping the order of the rest.
    template <typename Pick> void removeWindows(Pick pick);

    void retryLater(ProcessID pid);
    void retry(ProcessID pid);
    void findOtherSpaceWindows(ProcessID pid);
    void addOtherSpaceWindows(const std::vector<ReadWindow>& found, ProcessID pid);

    void launched(const RunningApp& app);
    void terminated(ProcessID pid);
    void activated(ProcessID pid);
    void setHidden(bool hidden, ProcessID pid);
    void focused(std::optional<WindowNumber> window, ProcessID pid);
    void spaceChanged();
    void handleWindow(const WindowEvent& event);
    void remove(WindowNumber id);
    void retitle(WindowNumber id);

    FrontState frontState() const { return {frontmostPID_, frontWindowID_}; }
    void setFrontWindow(std::optional<WindowNumber> window);
    std::optional<WindowNumber> chooseFrontWindow(std::optional<WindowNumber> given) const;
    void notifyFront(const FrontState& since);
    void changed();
    // The weak reference jobs and the event handler carry.
    std::weak_ptr<WindowRegistry*> weakSelf() const { return token_; }
    void checkThread() const;

    WindowListing& listing_;
    WindowReading& reading_;
    WindowEventSource& events_;
    const DateProviding& dateProvider_;
    std::function<double()> briefVisit_;
    Background background_;
    Later later_;
    std::vector<WindowInfo> windows_;
    // Where each window is in windows_.
    std::unordered_map<WindowNumber, std::size_t> windowIndex_;
    std::vector<RunningApp> apps_;
    // Never null; shared with the listing that handed it over.
    std::shared_ptr<const WindowServerSnapshot> snapshot_;
    std::optional<ProcessID> frontmostPID_;
    std::set<ProcessID> searchedOtherSpaces_;
    std::map<ProcessID, int> unread_;
    std::set<ProcessID> retryScheduled_;
    RecencyTracker recencyTracker_;
    std::optional<WindowNumber> frontWindowID_;
    FrontChangeHandler onFrontChange_;
    ChangeHandler onChange_;

    // Derived from snapshot_ when it is replaced: the first entry of each id, and the current
    // Spaces.
    std::unordered_map<WindowNumber, std::size_t> listedIndex_;
    std::unordered_set<SpaceID> currentSpaces_;
    // Whether every window has had snapshot_ applied, but for those added since.
    bool snapshotApplied_ = false;
    std::vector<WindowNumber> unapplied_;
    std::thread::id thread_ = std::this_thread::get_id();
    Token token_ = std::make_shared<WindowRegistry*>(this);
};

} // namespace ferrow
