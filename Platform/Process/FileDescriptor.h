/*
 * Hands a descriptor from holder to holder by move alone, emptying the source first, so the number
 * is not closed twice.
 */
#pragma once

#include <unistd.h>
#include <utility>

namespace ferrow::platform::process {

// Owns one open file descriptor, or none (-1); closes it when destroyed.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    ~FileDescriptor() { reset(); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Closing the returned descriptor is now up to the caller.
    int release() { return std::exchange(fd_, -1); }
    // Must not be given the descriptor already held, which would be closed and then stored.
    void reset(int fd = -1) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

} // namespace ferrow::platform::process
