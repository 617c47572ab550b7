#pragma once

#include "Protocols/TabProviding.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ferrow::testing {

// Keeps every listing and activation asked for until the test answers it; the answer comes on a
// background thread, as a script provider's does, and is delivered before answer...() returns.
class FakeTabProvider final : public TabProviding {
public:
    struct Listing {
        std::string bundleID;
        ProcessID pid;
        friend bool operator==(const Listing&, const Listing&) = default;
    };

    explicit FakeTabProvider(std::vector<std::string> bundleIDs)
        : bundleIDs_(std::move(bundleIDs)) {}

    const std::vector<std::string>& bundleIDs() const override { return bundleIDs_; }

    void tabs(const std::string& bundleID, ProcessID pid,
              std::function<void(TabsResult)> completion) const override {
        std::lock_guard lock(mutex_);
        listings_.push_back({bundleID, pid});
        pendingListings_.push_back({{bundleID, pid}, std::move(completion)});
    }

    void activate(const TabInfo& tab,
                  std::function<void(TabActivationResult)> completion) const override {
        std::lock_guard lock(mutex_);
        activations_.push_back(tab);
        pendingActivations_.push_back(std::move(completion));
    }

    // Every listing asked for so far, answered or not, in order.
    std::vector<Listing> listings() const {
        std::lock_guard lock(mutex_);
        return listings_;
    }
    std::vector<TabInfo> activations() const {
        std::lock_guard lock(mutex_);
        return activations_;
    }
    std::size_t pendingListingCount() const {
        std::lock_guard lock(mutex_);
        return pendingListings_.size();
    }

    // Answers the oldest pending listing, of one app if given. False when there is none.
    bool answerListing(TabsResult result, const std::optional<std::string>& bundleID = {}) {
        std::function<void(TabsResult)> completion;
        {
            std::lock_guard lock(mutex_);
            const auto pending = std::find_if(
                pendingListings_.begin(), pendingListings_.end(),
                [&](const auto& entry) { return !bundleID || entry.first.bundleID == *bundleID; });
            if (pending == pendingListings_.end())
                return false;
            completion = std::move(pending->second);
            pendingListings_.erase(pending);
        }
        std::thread([&] { completion(std::move(result)); }).join();
        return true;
    }

    // Answers the oldest pending activation. False when there is none.
    bool answerActivation(TabActivationResult result) {
        std::function<void(TabActivationResult)> completion;
        {
            std::lock_guard lock(mutex_);
            if (pendingActivations_.empty())
                return false;
            completion = std::move(pendingActivations_.front());
            pendingActivations_.pop_front();
        }
        std::thread([&] { completion(std::move(result)); }).join();
        return true;
    }

private:
    std::vector<std::string> bundleIDs_;
    mutable std::mutex mutex_;
    mutable std::vector<Listing> listings_;
    mutable std::vector<TabInfo> activations_;
    mutable std::deque<std::pair<Listing, std::function<void(TabsResult)>>> pendingListings_;
    mutable std::deque<std::function<void(TabActivationResult)>> pendingActivations_;
};

} // namespace ferrow::testing
