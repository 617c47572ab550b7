/*
 * Unpacks a gzip-compressed tar into a folder, checking each entry's name, kind and declared size
 * before writing it. ArchiveUnpacker::unpack starts a worker thread, gives it a private working
 * folder, enters the destination and runs extract there. extract streams entries from a libarchive
 * reader to a disk writer and stops at the first problem. What had been written by then stays in
 * the destination, so a caller must not use the folder unless the outcome is unpacked.
 */
#include "Helpers/Updater/Engine/ArchiveUnpacker.h"

#include <archive.h>
#include <archive_entry.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

namespace palem::engine {

namespace {

using Result = ArchiveUnpacker::Result;
using Outcome = ArchiveUnpacker::Outcome;

// For archives whose content breaks a rule: names, links, entry kinds or limits. Damage, input or
// output errors and cancellation go through failed instead, so callers can tell the two apart.
Result rejected(std::string description) {
    return {Outcome::rejected, std::move(description)};
}
Result failed(std::string description) {
    return {Outcome::failed, std::move(description)};
}

// The parts of a relative name, "." dropped; nothing when it is absolute or climbs with "..".
bool splitInside(std::string_view name, std::vector<std::string_view>& parts) {
    // "./a//b/" gives a and b, "/a" and "a/../b" are refused, and "./" succeeds with no parts,
    // which the caller takes as the root. The parts are views into the name and last no longer
    // than it does.
    if (name.empty() || name.front() == '/')
        return false;
    while (!name.empty()) {
        auto end = std::min(name.find('/'), name.size());
        auto part = name.substr(0, end);
        if (part == "..")
            return false;
        if (!part.empty() && part != ".")
            parts.push_back(part);
        name.remove_prefix(std::min(end + 1, name.size()));
    }
    return true;
}

// A link stays inside when its target, read from the link's own folder, never climbs above the
// tree's root.
bool linkStaysInside(const std::vector<std::string_view>& linkParts, std::string_view target) {
    if (target.empty() || target.front() == '/')
        return false;
    // Counts folders below the root, starting from the link's own folder. The link a/b/l has three
    // parts and starts at 2: "../../x" goes 1, 0, 1 and stays inside, while "../../../x" reaches
    // -1 and is refused. The test comes at each step, so a target cannot climb out and come back
    // in.
    auto depth = static_cast<long>(linkParts.size()) - 1;
    while (!target.empty()) {
        auto end = std::min(target.find('/'), target.size());
        auto part = target.substr(0, end);
        if (part == "..") {
            if (--depth < 0)
                return false;
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        target.remove_prefix(std::min(end + 1, target.size()));
    }
    return true;
}

// libarchive returns null when it has recorded no message, and a std::string must not be built
// from null.
std::string archiveError(archive* handle) {
    const char* text = archive_error_string(handle);
    return text ? text : "unknown archive error";
}

// Names are resolved against the calling thread's working folder, so the caller must have entered
// the destination first.
Result extract(const std::filesystem::path& archivePath, const std::atomic<bool>* cancelled) {
    std::unique_ptr<archive, decltype(&archive_read_free)> reader(archive_read_new(),
                                                                  archive_read_free);
    std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_disk_new(),
                                                                   archive_write_free);
    if (!reader || !writer)
        return failed("the unpacker could not be made");
    archive_read_support_filter_gzip(reader.get());
    archive_read_support_format_tar(reader.get());
    // No owners, no special permission bits, no file flags: only what a user's install needs.
    archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                     ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                     ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS);
    if (archive_read_open_filename(reader.get(), archivePath.c_str(), 64 * 1024) != ARCHIVE_OK)
        return failed("the archive cannot be read: " + archiveError(reader.get()));

    std::uint64_t entries = 0;
    std::uint64_t unpacked = 0;
    archive_entry* entry = nullptr;
    while (true) {
        int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN)
            return failed("the archive is damaged: " + archiveError(reader.get()));
        // Looked at once per entry, so a large file that is under way is finished before a
        // cancellation takes effect.
        if (cancelled && cancelled->load())
            return failed("cancelled");
        if (++entries > ArchiveUnpacker::largestEntryCount)
            return rejected("the archive holds too many entries");
        const char* rawName = archive_entry_pathname(entry);
        std::string_view name = rawName ? rawName : "";
        std::vector<std::string_view> parts;
        if (!splitInside(name, parts))
            return rejected("the archive names a path outside its tree: " + std::string(name));
        if (parts.empty())
            continue; // the tree's root itself
        // A hard link is recorded apart from the file type, so the type checks below cannot be
        // relied on to catch it.
        if (archive_entry_hardlink(entry))
            return rejected("the archive holds a hard link: " + std::string(name));
        auto type = archive_entry_filetype(entry);
        if (type == AE_IFLNK) {
            const char* target = archive_entry_symlink(entry);
            if (!target || !linkStaysInside(parts, target))
                return rejected("the archive holds a link leading out of its tree: " +
                                std::string(name));
        } else if (type != AE_IFREG && type != AE_IFDIR) {
            return rejected("the archive holds a special file: " + std::string(name));
        }
        // Adds the size the header declares before any of the entry's data is written, so the
        // entry that crosses the limit is refused unwritten. An unset size adds nothing.
        if (archive_entry_size(entry) > 0)
            unpacked += static_cast<std::uint64_t>(archive_entry_size(entry));
        if (unpacked > ArchiveUnpacker::largestUnpackedSize)
            return rejected("the archive unpacks to too much");
        // Owner and group are this user's; only the permission bits that matter are kept.
        archive_entry_set_perm(entry, archive_entry_perm(entry) & 0755);
        status = archive_write_header(writer.get(), entry);
        if (status == ARCHIVE_FAILED)
            return rejected("the archive's entry is refused: " + archiveError(writer.get()));
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN)
            return failed("the archive cannot be unpacked: " + archiveError(writer.get()));
        const void* block = nullptr;
        std::size_t size = 0;
        la_int64_t offset = 0;
        // Each block carries its own offset, which lets sparse files keep their holes. An entry
        // without data ends the loop at once with ARCHIVE_EOF; any other ending is a read error.
        while ((status = archive_read_data_block(reader.get(), &block, &size, &offset)) ==
               ARCHIVE_OK) {
            if (archive_write_data_block(writer.get(), block, size, offset) != ARCHIVE_OK)
                return failed("the archive cannot be unpacked: " + archiveError(writer.get()));
        }
        if (status != ARCHIVE_EOF)
            return failed("the archive is damaged: " + archiveError(reader.get()));
        // libarchive's codes fall as they get worse, from OK at 0 through WARN to FAILED and
        // FATAL, so this lets warnings pass.
        if (archive_write_finish_entry(writer.get()) < ARCHIVE_WARN)
            return failed("the archive cannot be unpacked: " + archiveError(writer.get()));
    }
    // Closing applies what the writer put off, such as final folder permissions, so success cannot
    // be reported before it.
    if (archive_write_close(writer.get()) != ARCHIVE_OK)
        return failed("the archive cannot be unpacked: " + archiveError(writer.get()));
    return {Outcome::unpacked, {}};
}

} // namespace

Result ArchiveUnpacker::unpack(const std::filesystem::path& archive,
                               const std::filesystem::path& destination,
                               const std::atomic<bool>* cancelled) {
    // Made absolute before the worker changes folder, since a relative path would then be looked
    // up inside the destination.
    auto archivePath = std::filesystem::absolute(archive);
    Result result = failed("the unpacker did not run");
    // The secure extraction works on names relative to the working folder, so it runs on a
    // thread of its own whose working folder (unshared from the process) is the destination:
    // the rest of the process never sees it move.
    std::thread worker([&] {
        // This has to come first: it gives the thread its own copy of the working folder and the
        // umask, and without it the two calls below would change them for the whole process.
        if (unshare(CLONE_FS) != 0) {
            result = failed(std::string("the unpacker cannot have a folder of its own: ") +
                            std::strerror(errno));
            return;
        }
        umask(022);
        if (chdir(destination.c_str()) != 0) {
            result = failed(std::string("the staging folder cannot be entered: ") +
                            std::strerror(errno));
            return;
        }
        result = extract(archivePath, cancelled);
    });
    // The worker writes result and uses this call's locals by reference, so it must have ended
    // before result is read and the function returns.
    worker.join();
    return result;
}

} // namespace palem::engine
