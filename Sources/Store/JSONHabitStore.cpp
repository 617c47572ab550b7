/*
 * Reads and writes learned habits as a single JSON file, with every outcome told through return
 * values. Loading reads the bytes, tries the full decoder, then the version alone, and renames the
 * file aside only when both fail to claim it. Saving encodes first and touches the disk
 * afterwards, so data that cannot be encoded leaves the stored file as it was.
 */
#include "Store/JSONHabitStore.h"

#include "Foundation/FileSystem.h"

#include <cerrno>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ferrow {

namespace fs = platform::fs;

namespace {

// A path component that is not a folder also means that no habits file can exist there; any other
// error, such as denied permission, makes load report the file as unreadable.
bool isMissing(std::error_code error) {
    return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
}

} // namespace

StoredHabits JSONHabitStore::load() {
    auto file = directory_ / fileName;
    std::error_code error;
    auto bytes = fs::readFile(file, error);
    if (!bytes)
        return {std::nullopt, !isMissing(error)};
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (auto data = decodeHabitData(text))
        return {std::move(data), false};
    // Moved aside, a newer version's file would be replaced by the next undecodable one.
    if (auto version = decodeHabitDataVersion(text); version && *version > 1) {
        // An undecodable file of version 3 loads as default habits with version 3.
        HabitData newer;
        newer.version = *version;
        return {std::move(newer), false};
    }

    auto aside = directory_ / unreadableFileName;
    ::unlink(aside.c_str());
    // A file that cannot be moved aside would be replaced by the next save: keep it safe.
    if (::rename(file.c_str(), aside.c_str()) != 0)
        return {std::nullopt, true};
    return {};
}

std::error_code JSONHabitStore::save(const HabitData& data) {
    std::string encoded;
    try {
        encoded = encodeHabitData(data);
    } catch (const std::invalid_argument&) {
        return std::make_error_code(std::errc::invalid_argument);
    } catch (const nlohmann::json::exception&) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    if (auto error = fs::createDirectories(directory_, 0700))
        return error;
    auto file = directory_ / fileName;
    if (auto error =
            fs::writeAtomically(file, platform::Bytes(encoded.begin(), encoded.end()), 0600)) {
        return error;
    }
    // A failure here is reported although the new content is already in place.
    if (::chmod(file.c_str(), 0600) != 0)
        return {errno, std::generic_category()};
    return {};
}

void JSONHabitStore::erase() {
    ::unlink((directory_ / fileName).c_str());
}

} // namespace ferrow
