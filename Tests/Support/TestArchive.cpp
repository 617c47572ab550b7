/*
 * Packs a list of entries into a gzip-compressed tar held in memory. libarchive pushes its output
 * through a callback into a string. Each entry becomes a header, followed by data if it is a
 * non-empty file.
 */
#include "Tests/Support/TestArchive.h"

#include <archive.h>
#include <archive_entry.h>

#include <stdexcept>

namespace ferrow::testing {

namespace {

// `user` is the string given to archive_write_open. Returning the full length tells libarchive
// that the whole block was taken.
la_ssize_t append(archive*, void* user, const void* buffer, size_t length) {
    static_cast<std::string*>(user)->append(static_cast<const char*>(buffer), length);
    return static_cast<la_ssize_t>(length);
}

} // namespace

std::string makeTarGz(const std::vector<TestArchiveEntry>& entries) {
    std::string bytes;
    archive* writer = archive_write_new();
    archive_write_add_filter_gzip(writer);
    archive_write_set_format_pax_restricted(writer);
    if (archive_write_open(writer, &bytes, nullptr, append, nullptr) != ARCHIVE_OK)
        throw std::runtime_error("archive_write_open failed");
    for (const auto& item : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, item.name.c_str());
        archive_entry_set_perm(entry, item.mode);
        using Kind = TestArchiveEntry::Kind;
        switch (item.kind) {
        case Kind::file:
            archive_entry_set_filetype(entry, AE_IFREG);
            // The tar header comes before the data and states its size, so the size must be set
            // here.
            archive_entry_set_size(entry, static_cast<la_int64_t>(item.content.size()));
            break;
        case Kind::folder:
            archive_entry_set_filetype(entry, AE_IFDIR);
            break;
        case Kind::symlink:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, item.content.c_str());
            break;
        case Kind::hardlink:
            // A hard link carries a target and no data of its own, so no size is set.
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_hardlink(entry, item.content.c_str());
            break;
        case Kind::fifo:
            archive_entry_set_filetype(entry, AE_IFIFO);
            break;
        }
        archive_write_header(writer, entry);
        if (item.kind == Kind::file && !item.content.empty())
            archive_write_data(writer, item.content.data(), item.content.size());
        archive_entry_free(entry);
    }
    // Closing flushes buffered data and the end of the archive into `bytes`, so it must come
    // before the return.
    archive_write_close(writer);
    archive_write_free(writer);
    return bytes;
}

} // namespace ferrow::testing
