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

bool writeAll(int fd, const Bytes& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        auto n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

std::optional<Bytes> readFile(const std::filesystem::path& path, std::error_code& error) {
    error.clear();
    // Non-blocking, so that a pipe in the file's place cannot make the open wait for a writer.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        error = lastError();
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        error = lastError();
        return std::nullopt;
    }
    if (S_ISDIR(info.st_mode)) {
        error = std::make_error_code(std::errc::is_a_directory);
        return std::nullopt;
    }
    // A pipe may never end and a device may never stop: only regular files hold documents.
    if (!S_ISREG(info.st_mode)) {
        error = std::make_error_code(std::errc::not_supported);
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
    auto directory = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    std::string pattern = (directory / ("." + path.filename().string() + ".XXXXXX")).string();
    // mkstemp creates the file with mode 0600, so it is never readable by others.
    FileDescriptor fd(::mkstemp(pattern.data()));
    if (fd.get() < 0)
        return lastError();
    std::filesystem::path temporary = pattern;
    auto fail = [&](std::error_code error) {
        ::unlink(temporary.c_str());
        return error;
    };
    if (mode != 0600 && ::fchmod(fd.get(), mode) != 0)
        return fail(lastError());
    if (!writeAll(fd.get(), bytes))
        return fail(lastError());
    if (::fsync(fd.get()) != 0)
        return fail(lastError());
    if (::close(fd.release()) != 0)
        return fail(lastError());
    if (::rename(temporary.c_str(), path.c_str()) != 0)
        return fail(lastError());
    return {};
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

} // namespace ferrow::platform::fs
