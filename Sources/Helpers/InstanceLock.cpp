#include "Helpers/InstanceLock.h"

#include "Foundation/FileSystem.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace ferrow {

InstanceLock::InstanceLock(std::filesystem::path url) : url_(std::move(url)) {}

InstanceLock::~InstanceLock() {
    if (descriptor_ == -1)
        return;
    ::flock(descriptor_, LOCK_UN);
    ::close(descriptor_);
    descriptor_ = -1;
}

bool InstanceLock::acquire() {
    if (descriptor_ != -1)
        return true;
    // A folder that cannot be made shows up as a failed open below.
    (void)platform::fs::createDirectories(url_.parent_path(), 0700);
    // Close-on-exec keeps the guard process, started from this one, from holding the lock on.
    const int fd = ::open(url_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd == -1)
        return true;
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result == -1 && errno == EINTR);
    if (result == 0) {
        descriptor_ = fd;
        return true;
    }
    const int error = errno;
    ::close(fd);
    return error != EWOULDBLOCK;
}

} // namespace ferrow
