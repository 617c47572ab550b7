#pragma once

#include <filesystem>

namespace ferrow {

// One advisory lock on a file, so that at most one instance writes into the data directory.
// Destroying it releases the lock.
class InstanceLock {
public:
    explicit InstanceLock(std::filesystem::path url);
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

    // False only when another holder has the lock. A lock that cannot be made answers true, so
    // a broken lock never keeps the application from starting.
    bool acquire();

    const std::filesystem::path& url() const { return url_; }
    // -1 while nothing is held.
    int descriptor() const { return descriptor_; }

private:
    std::filesystem::path url_;
    int descriptor_ = -1;
};

} // namespace ferrow
