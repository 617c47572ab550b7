#pragma once

#include "Protocols/WindowReading.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ferrow::testing {

// Answers what the test put in its fields and records the calls. Only windowsOnOtherSpaces may
// be called off the test thread; its answers and calls are behind a lock.
class FakeWindowReading final : public WindowReading {
public:
    // A pid without an entry reads as an app without windows; nullopt fails the read.
    std::map<ProcessID, std::optional<std::vector<ReadWindow>>> windowsByPID;
    std::map<WindowNumber, std::string> titles;
    std::map<ProcessID, WindowNumber> focused;

    std::vector<ProcessID> reads;
    std::vector<WindowNumber> forgotten;

    std::optional<std::vector<ReadWindow>> windows(ProcessID pid) override {
        reads.push_back(pid);
        auto found = windowsByPID.find(pid);
        if (found == windowsByPID.end())
            return std::vector<ReadWindow>{};
        return found->second;
    }
    std::vector<ReadWindow> windowsOnOtherSpaces(ProcessID pid) override {
        std::lock_guard lock(mutex_);
        otherSpaceSearches_.push_back(pid);
        auto found = otherSpaceWindows_.find(pid);
        return found == otherSpaceWindows_.end() ? std::vector<ReadWindow>{} : found->second;
    }
    std::optional<std::string> title(WindowNumber window) override {
        auto found = titles.find(window);
        if (found == titles.end())
            return std::nullopt;
        return found->second;
    }
    std::optional<WindowNumber> focusedWindow(ProcessID pid) override {
        auto found = focused.find(pid);
        if (found == focused.end())
            return std::nullopt;
        return found->second;
    }
    void forget(WindowNumber window) override { forgotten.push_back(window); }

    void setOtherSpaceWindows(ProcessID pid, std::vector<ReadWindow> windows) {
        std::lock_guard lock(mutex_);
        otherSpaceWindows_[pid] = std::move(windows);
    }
    std::vector<ProcessID> otherSpaceSearches() const {
        std::lock_guard lock(mutex_);
        return otherSpaceSearches_;
    }

private:
    mutable std::mutex mutex_;
    std::map<ProcessID, std::vector<ReadWindow>> otherSpaceWindows_;
    std::vector<ProcessID> otherSpaceSearches_;
};

} // namespace ferrow::testing
