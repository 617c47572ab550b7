/*
 * Answers reads from a cache of tab listings and of the order in which tabs were active, without
 * asking a provider. A refresh starts a load; its answer travels through the outbox to finishLoad,
 * which stores the listing if the generation still matches and then starts the refresh that
 * waited. Two guards cover the end of the directory: the outbox, locked because providers post
 * from other threads, and the weak token, which is checked on the main thread.
 */
#include "Engine/Tabs/TabDirectory.h"

#include "Foundation/MainQueue.h"

#include <algorithm>
#include <cassert>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace ferrow {

TabDirectory::TabDirectory(std::vector<std::shared_ptr<const TabProviding>> providers,
                           const SettingsReading& settings, platform::MainQueue& mainQueue)
    : providers_(std::move(providers)), settings_(settings),
      outbox_(std::make_shared<Outbox>(mainQueue)) {}

TabDirectory::~TabDirectory() {
    // Closing waits for a post in progress to leave the lock; from then on late provider answers
    // are discarded before they reach the queue.
    outbox_->close();
}

void TabDirectory::Outbox::post(std::function<void()> job) {
    // The lock is held during the post itself, not just for the null check, so that close cannot
    // return while a job is still being handed to the queue.
    std::lock_guard lock(mutex);
    if (queue)
        queue->post(std::move(job));
}

void TabDirectory::Outbox::close() {
    std::lock_guard lock(mutex);
    queue = nullptr;
}

void TabDirectory::checkThread() const {
    assert(std::this_thread::get_id() == thread_ && "the tab directory is main-thread only");
}

// The pointer belongs to providers_ and stays valid as long as the directory; null means that no
// provider serves the app.
const TabProviding* TabDirectory::provider(const std::string& bundleID) const {
    for (const auto& candidate : providers_) {
        const auto& served = candidate->bundleIDs();
        if (std::find(served.begin(), served.end(), bundleID) != served.end())
            return candidate.get();
    }
    return nullptr;
}

// MARK: - Reading

std::vector<std::string> TabDirectory::enabledBundleIDs() const {
    checkThread();
    const auto settings = settings_.current();
    std::vector<std::string> enabled;
    if (!settings.showTabs)
        return enabled;
    for (const auto& app : settings.tabApps)
        if (isServed(app.bundleID))
            enabled.push_back(app.bundleID);
    return enabled;
}

std::vector<TabInfo> TabDirectory::tabs(const std::string& bundleID) const {
    const auto enabled = enabledBundleIDs();
    // A disabled app may still have a cached listing until forget runs, so the settings decide
    // here and not the cache.
    if (std::find(enabled.begin(), enabled.end(), bundleID) == enabled.end())
        return {};
    return ordered(bundleID);
}

std::vector<TabInfo> TabDirectory::allTabs() const {
    std::vector<TabInfo> all;
    // The settings are read once for all apps rather than once per app.
    for (const auto& bundleID : enabledBundleIDs()) {
        // This is a copy made by ordered, so its tabs can be moved out without touching the cache.
        auto tabs = ordered(bundleID);
        all.insert(all.end(), std::make_move_iterator(tabs.begin()),
                   std::make_move_iterator(tabs.end()));
    }
    return all;
}

std::vector<TabInfo> TabDirectory::ordered(const std::string& bundleID) const {
    const auto cached = tabsByApp_.find(bundleID);
    if (cached == tabsByApp_.end())
        return {};
    const auto& tabs = cached->second;
    const auto seen = seenActive_.find(bundleID);
    if (seen == seenActive_.end() || seen->second.empty())
        return tabs;

    // A sorted table of id hashes rather than a map: no allocation per id, and an id's text is
    // compared only when its hash matches.
    const auto& recent = seen->second;
    const std::hash<std::string_view> hash;
    struct Ranked {
        std::size_t hash;
        std::size_t rank;
        bool operator<(const Ranked& other) const {
            return hash != other.hash ? hash < other.hash : rank < other.rank;
        }
    };
    std::vector<Ranked> ranks;
    ranks.reserve(recent.size());
    for (std::size_t i = 0; i < recent.size(); ++i)
        ranks.push_back({hash(recent[i]), i});
    std::sort(ranks.begin(), ranks.end());
    // Unranked tabs share the rank after the last; the listing position breaks every tie.
    const std::size_t unranked = recent.size();
    // Each pair is a rank and a listing position, and sorting the pairs gives the final order.
    // With recent ids c, a and listed tabs a, b, c, d the pairs are (1,0), (2,1), (0,2), (2,3),
    // which sort to c, a, b, d.
    std::vector<std::pair<std::size_t, std::size_t>> order;
    order.reserve(tabs.size());
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        const auto& id = tabs[i].key.id;
        const auto idHash = hash(id);
        auto rank = unranked;
        // Rank 0 is the lowest, so the search lands on the first entry with this hash; the loop
        // then walks through all entries that share it, in case different ids collide.
        for (auto found = std::lower_bound(ranks.begin(), ranks.end(), Ranked{idHash, 0});
             found != ranks.end() && found->hash == idHash; ++found)
            if (recent[found->rank] == id) {
                rank = found->rank;
                break;
            }
        order.emplace_back(rank, i);
    }
    std::sort(order.begin(), order.end());

    std::vector<TabInfo> result;
    result.reserve(tabs.size());
    for (const auto& [_, index] : order)
        result.push_back(tabs[index]);
    return result;
}

// MARK: - Loading

void TabDirectory::refresh(const std::string& bundleID, ProcessID pid) {
    checkThread();
    const auto enabled = enabledBundleIDs();
    if (std::find(enabled.begin(), enabled.end(), bundleID) == enabled.end())
        return;
    const auto* served = provider(bundleID);
    if (!served)
        return;
    // The entry stays until finishLoad, even when the app is forgotten meanwhile, which is what
    // keeps a second load from starting beside the first.
    if (loads_.contains(bundleID)) {
        waiting_[bundleID] = pid;
        return;
    }
    const auto generation = nextGeneration_++;
    loads_.emplace(bundleID, Load{generation});
    // The completion comes on a background thread: it carries the weak token, never the
    // directory, and hands the result to the main thread.
    served->tabs(bundleID, pid,
                 [outbox = outbox_, self = std::weak_ptr<TabDirectory*>(token_), bundleID,
                  generation](TabsResult result) {
                     outbox->post(
                         [self, bundleID, generation, result = std::move(result)]() mutable {
                             if (auto directory = self.lock())
                                 (*directory)->finishLoad(bundleID, generation, std::move(result));
                         });
                 });
}

void TabDirectory::finishLoad(const std::string& bundleID, std::uint64_t generation,
                              TabsResult result) {
    checkThread();
    const auto load = loads_.find(bundleID);
    bool current = false;
    // The entry goes even when the generations differ: an app has one load at a time, so the one
    // that ended is the one recorded, and leaving it would block all further refreshes.
    if (load != loads_.end()) {
        current = load->second.generation == generation;
        loads_.erase(load);
    }
    // A failed listing leaves the cache as it was; one for an app forgotten meanwhile is stale.
    if (current)
        if (auto* tabs = std::get_if<std::vector<TabInfo>>(&result))
            store(std::move(*tabs), bundleID);

    const auto waiting = waiting_.find(bundleID);
    if (waiting != waiting_.end()) {
        // The pid is copied and the entry erased before the call, since refresh may write to
        // waiting_. The load was erased above, so this refresh can start a new one, provided the
        // app is still enabled.
        const auto pid = waiting->second;
        waiting_.erase(waiting);
        refresh(bundleID, pid);
    }
}

void TabDirectory::store(std::vector<TabInfo> tabs, const std::string& bundleID) {
    auto& cached = tabsByApp_[bundleID];
    cached = std::move(tabs);
    // A tab chosen in the app itself enters the activation order here: it is the active tab of the
    // window whose order is 0.
    const auto selected = std::find_if(cached.begin(), cached.end(), [](const TabInfo& tab) {
        return tab.windowOrder == 0 && tab.isActive;
    });
    if (selected != cached.end())
        noteActive(selected->key.id, bundleID);

    if (const auto seen = seenActive_.find(bundleID); seen != seenActive_.end()) {
        // The set holds views into the ids of the cached tabs, so it must not outlive this block
        // or a change of the listing. With recent ids b, x, a and a listing of a, b, the closed x
        // goes and b, a remain.
        std::unordered_set<std::string_view> listed;
        listed.reserve(cached.size());
        for (const auto& tab : cached)
            listed.insert(tab.key.id);
        std::erase_if(seen->second, [&](const std::string& id) { return !listed.contains(id); });
    }
    if (onChange_)
        onChange_();
}

// Moves the id to the front without leaving a duplicate: a, b, c becomes c, a, b for c. The id
// must not refer to an element of the list itself, because the erase shifts those.
void TabDirectory::noteActive(const std::string& id, const std::string& bundleID) {
    auto& recent = seenActive_[bundleID];
    std::erase(recent, id);
    recent.insert(recent.begin(), id);
}

// MARK: - Activating and forgetting

void TabDirectory::activate(const TabKey& key) {
    checkThread();
    const auto cached = tabsByApp_.find(key.bundleID);
    if (cached == tabsByApp_.end())
        return;
    const auto& tabs = cached->second;
    const auto tab =
        std::find_if(tabs.begin(), tabs.end(), [&](const TabInfo& t) { return t.key == key; });
    if (tab == tabs.end())
        return;
    const auto* served = provider(key.bundleID);
    if (!served)
        return;
    noteActive(key.id, key.bundleID);
    // The activation order stays as it is when the switch fails.
    served->activate(*tab, [outbox = outbox_, log = log_](TabActivationResult result) {
        if (std::holds_alternative<TabError>(result))
            outbox->post([log] { log.error("A tab could not be activated"); });
    });
}

// Gives the running load a number that no request carries. A load started as 5 whose entry now
// says 6 no longer matches when it ends, yet the entry still holds back a second load.
void TabDirectory::dropLoadResult(const std::string& bundleID) {
    if (const auto load = loads_.find(bundleID); load != loads_.end())
        load->second.generation = nextGeneration_++;
}

void TabDirectory::forget(const std::optional<std::string>& bundleID) {
    checkThread();
    if (bundleID) {
        tabsByApp_.erase(*bundleID);
        seenActive_.erase(*bundleID);
        // Without this, the end of the running load would start the waiting refresh and bring the
        // forgotten app back.
        waiting_.erase(*bundleID);
        dropLoadResult(*bundleID);
        return;
    }
    const auto list = enabledBundleIDs();
    const std::unordered_set<std::string> enabled(list.begin(), list.end());
    std::erase_if(tabsByApp_, [&](const auto& entry) { return !enabled.contains(entry.first); });
    std::erase_if(seenActive_, [&](const auto& entry) { return !enabled.contains(entry.first); });
    // A refresh waiting for a disabled app finds it disabled when it comes up.
    for (auto& [app, load] : loads_)
        if (!enabled.contains(app))
            load.generation = nextGeneration_++;
}

} // namespace ferrow
