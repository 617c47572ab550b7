#pragma once

#include "Protocols/AppListing.h"

#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

namespace ferrow::testing {

// Installed apps that a test hands out when it chooses: each scan waits in `pending` until the
// test answers it (in any order, to overlap scans), or is answered at once with `apps` when
// `answersAtOnce` is set.
class FakeAppListing final : public AppListing {
public:
    void installedApps(Completion completion) const override {
        std::unique_lock lock(mutex_);
        if (!answersAtOnce) {
            pending_.push_back(std::move(completion));
            return;
        }
        auto apps = this->apps;
        lock.unlock();
        completion(std::move(apps));
    }

    std::size_t pendingCount() const {
        std::lock_guard lock(mutex_);
        return pending_.size();
    }
    // Answers the scan started `index`-th among those still waiting.
    void answer(std::size_t index, std::vector<InstalledApp> answer) {
        Completion completion;
        {
            std::lock_guard lock(mutex_);
            completion = std::move(pending_.at(index));
            pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(index));
        }
        completion(std::move(answer));
    }

    std::vector<InstalledApp> apps;
    bool answersAtOnce = true;

private:
    mutable std::mutex mutex_;
    mutable std::vector<Completion> pending_;
};

} // namespace ferrow::testing
