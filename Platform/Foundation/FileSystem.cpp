#include "Foundation/FileSystem.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace ferrow::platform::fs {

namespace {

std::error_code lastError() {
    return {errno, std::generic_category()};
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// Why the file that stat or fstat answered `result` and `info` for is not read, if it is not.
std::optional<std::error_code> refusal(int result, const struct stat& info,
                                       std::size_t largestSize) {
    if (result != 0)
        return lastError();
    if (S_ISDIR(info.st_mode))
        return std::make_error_code(std::errc::is_a_directory);
    // A pipe may never end and a device may never stop: only regular files hold documents.
    if (!S_ISREG(info.st_mode))
        return std::make_error_code(std::errc::not_supported);
    if (static_cast<std::uintmax_t>(info.st_size) > largestSize)
        return std::make_error_code(std::errc::file_too_large);
    return std::nullopt;
}

// Replaces `path` by the file its chain of symbolic links ends at, which may not exist yet.
std::error_code followLinks(std::filesystem::path& path) {
    // As many links as the kernel follows in one lookup.
    constexpr int mostLinks = 40;
    for (int followed = 0;; ++followed) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0)
            return errno == ENOENT ? std::error_code{} : lastError();
        if (!S_ISLNK(info.st_mode))
            return {};
        if (followed == mostLinks)
            return std::make_error_code(std::errc::too_many_symbolic_link_levels);
        std::error_code error;
        auto target = std::filesystem::read_symlink(path, error);
        if (error)
            return error;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
}

// The renamed entry survives a crash only once its folder is on disk too. A folder that cannot
// be opened for reading is left as it is: the new bytes are in place all the same.
std::error_code syncFolder(const std::filesystem::path& folder) {
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0)
        return {};
    // Some file systems cannot sync a folder (EINVAL); they have nothing to sync.
    if (::fsync(fd.get()) != 0 && errno != EINVAL)
        return lastError();
    return {};
}

} // namespace

std::optional<Bytes> readFile(const std::filesystem::path& path, std::error_code& error,
                              std::size_t largestSize) {
    error.clear();
    // Only a regular file is opened: opening some devices already does something.
    struct stat info {};
    if (auto refused = refusal(::stat(path.c_str(), &info), info, largestSize)) {
        error = *refused;
        return std::nullopt;
    }
    // Non-blocking, so that a pipe swapped in after the check cannot make the open wait for a
    // writer; the descriptor's own type is what counts.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        error = lastError();
        return std::nullopt;
    }
    if (auto refused = refusal(::fstat(fd.get(), &info), info, largestSize)) {
        error = *refused;
        return std::nullopt;
    }
    Bytes bytes;
    if (info.st_size > 0)
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    std::uint8_t buffer[65536];
    for (;;) {
        auto n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = lastError();
            return std::nullopt;
        }
        if (n == 0)
            break;
        // The file may grow while it is read.
        if (static_cast<std::size_t>(n) > largestSize - bytes.size()) {
            error = std::make_error_code(std::errc::file_too_large);
            return std::nullopt;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

std::error_code createDirectories(const std::filesystem::path& path, unsigned mode) {
    if (path.empty())
        return {};
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        return S_ISDIR(info.st_mode) ? std::error_code{}
                                     : std::make_error_code(std::errc::not_a_directory);
    }
    auto parent = path.parent_path();
    if (parent != path) {
        if (auto error = createDirectories(parent, mode))
            return error;
    }
    if (::mkdir(path.c_str(), mode) != 0) {
        if (errno == EEXIST)
            return {};
        return lastError();
    }
    // mkdir applies the umask; the folder must have exactly the mode asked for.
    if (::chmod(path.c_str(), mode) != 0)
        return lastError();
    return {};
}

std::error_code writeAtomically(const std::filesystem::path& path, const Bytes& bytes,
                                unsigned mode) {
    return writeAtomically(path, mode, [&bytes](int fd) { return writeAll(fd, bytes); });
}

std::error_code writeAtomically(const std::filesystem::path& path, unsigned mode,
                                const std::function<bool(int fd)>& write) {
    std::filesystem::path target = path;
    if (auto error = followLinks(target))
        return error;
    auto directory =
        target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    std::string pattern = (directory / ("." + target.filename().string() + ".XXXXXX")).string();
    // Created with mode 0600, so never readable by others, and never inherited by a child.
    FileDescriptor fd(::mkostemp(pattern.data(), O_CLOEXEC));
    if (fd.get() < 0)
        return lastError();
    std::filesystem::path temporary = pattern;
    auto fail = [&](std::error_code error) {
        ::unlink(temporary.c_str());
        return error;
    };
    if (mode != 0600 && ::fchmod(fd.get(), mode) != 0)
        return fail(lastError());
    if (!write(fd.get()))
        return fail(lastError());
    if (::fsync(fd.get()) != 0)
        return fail(lastError());
    if (::close(fd.release()) != 0)
        return fail(lastError());
    if (::rename(temporary.c_str(), target.c_str()) != 0)
        return fail(lastError());
    return syncFolder(directory);
}

std::filesystem::path homeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/";
}

std::filesystem::path xdgDirectory(const char* variable, const char* fallbackUnderHome) {
    if (const char* value = std::getenv(variable); value && *value == '/')
        return value;
    return homeDirectory() / fallbackUnderHome;
}

bool writeAll(int fd, const char* bytes, std::size_t count) {
    while (count > 0) {
        const auto written = ::write(fd, bytes, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

bool writeAll(int fd, const Bytes& bytes) {
    return writeAll(fd, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

} // namespace ferrow::platform::fs
