#pragma once

#include "Foundation/Log.h"
#include "Models/Identifiers.h"
#include "Models/TabInfo.h"
#include "Protocols/SettingsReading.h"
#include "Protocols/TabProviding.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace ferrow::platform {
class MainQueue;
}

namespace ferrow {

// The one store of listed tabs: the last listing of each app enabled for tabs, ordered by most
// recent activation, loaded through the provider that serves the app with at most one load per
// app at a time. Main thread only; providers answer on a background thread and their results
// come back through the main queue.
class TabDirectory {
public:
    using ChangeHandler = std::function<void()>;

    // The first provider whose bundle ids hold an app serves it. The queue must outlive the
    // directory; provider jobs that end later hand nothing back.
    TabDirectory(std::vector<std::shared_ptr<const TabProviding>> providers,
                 const SettingsReading& settings, platform::MainQueue& mainQueue);
    TabDirectory(const TabDirectory&) = delete;
    TabDirectory& operator=(const TabDirectory&) = delete;
    ~TabDirectory();

    // The apps whose tabs are listed now, in settings order: none with tabs off, and only those
    // some provider serves.
    std::vector<std::string> enabledBundleIDs() const;
    // The cached tabs of an enabled app, most recently active first, then in listing order.
    std::vector<TabInfo> tabs(const std::string& bundleID) const;
    std::vector<TabInfo> allTabs() const;

    // Asks for a fresh listing, which arrives later. Requests while the app's load runs are
    // folded into one further load, for the latest pid.
    void refresh(const std::string& bundleID, ProcessID pid);
    // Switches the app to a cached tab, later. It counts as the most recent at once.
    void activate(const TabKey& key);
    // With an app, drops what is known of it, including the listing of a load still running;
    // with none, drops every app no longer enabled.
    void forget(const std::optional<std::string>& bundleID);

    // Called after every stored listing.
    void setOnChange(ChangeHandler handler) { onChange_ = std::move(handler); }

private:
    using Token = std::shared_ptr<TabDirectory*>;

    // Where provider jobs hand their results to the main queue, closed when the directory goes,
    // so that a script still running then never reaches a queue that is gone too.
    struct Outbox {
        explicit Outbox(platform::MainQueue& mainQueue) : queue(&mainQueue) {}
        std::mutex mutex;
        platform::MainQueue* queue;
        void post(std::function<void()> job);
        void close();
    };

    // A running load. Forgetting the app gives it a new generation, so that the listing of the
    // load, stamped with the generation it started in, is dropped when it ends.
    struct Load {
        std::uint64_t generation;
    };

    const TabProviding* provider(const std::string& bundleID) const;
    bool isServed(const std::string& bundleID) const { return provider(bundleID) != nullptr; }
    std::vector<TabInfo> ordered(const std::string& bundleID) const;
    void finishLoad(const std::string& bundleID, std::uint64_t generation, TabsResult result);
    void store(std::vector<TabInfo> tabs, const std::string& bundleID);
    void noteActive(const std::string& id, const std::string& bundleID);
    void dropLoadResult(const std::string& bundleID);
    void checkThread() const;

    std::vector<std::shared_ptr<const TabProviding>> providers_;
    const SettingsReading& settings_;
    std::shared_ptr<Outbox> outbox_;
    platform::Log log_{"com.ferrow.app", "Tabs"};
    std::thread::id thread_ = std::this_thread::get_id();

    std::unordered_map<std::string, std::vector<TabInfo>> tabsByApp_;
    // Tab ids, most recently activated first; only ids of the app's latest listing.
    std::unordered_map<std::string, std::vector<std::string>> seenActive_;
    std::unordered_map<std::string, Load> loads_;
    // The pid of the latest refresh asked for while the app's load ran.
    std::unordered_map<std::string, ProcessID> waiting_;
    std::uint64_t nextGeneration_ = 0;
    ChangeHandler onChange_;

    // Last, so that it goes first: jobs that come back later find the directory gone.
    Token token_ = std::make_shared<TabDirectory*>(this);
};

} // namespace ferrow
