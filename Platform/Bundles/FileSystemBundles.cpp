/*
 * Reads bundles straight from disk: POSIX directory calls give the listing, a JSON file gives the
 * information dictionary. The two members share no state and may be called in either order.
 * contentsOfDirectory gathers entries, settles whether each is a folder, then sorts them;
 * infoDictionary parses to a JSON tree, which valueFrom rebuilds as cf values. Either returns
 * nothing on failure, so an empty listing means a folder that was read and had nothing to show.
 */
#include "Bundles/FileSystemBundles.h"

#include "Foundation/FileSystem.h"
#include "Foundation/UTF8.h"
#include "Foundation/JSONParsing.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <utility>

namespace ferrow::platform::bundles {

namespace {

// Some file systems leave d_type as DT_UNKNOWN, and only then is a stat spent. Neither route
// follows a link, so a link to a folder answers false both ways; nothing means the stat failed,
// say because the entry was just removed.
std::optional<bool> isDirectory(int folder, const dirent& entry) {
    if (entry.d_type != DT_UNKNOWN)
        return entry.d_type == DT_DIR;
    struct stat info {};
    if (::fstatat(folder, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return S_ISDIR(info.st_mode);
}

cf::Value valueFrom(const nlohmann::json& json) {
    switch (json.type()) {
    case nlohmann::json::value_t::boolean:
        return cf::Value(json.get<bool>());
    case nlohmann::json::value_t::number_integer:
        return cf::Value(json.get<std::int64_t>());
    // The parser stores non-negative integers as unsigned, so a plain 5 comes through here and
    // ends as int64. 9223372036854775808 is one past that range and becomes a double.
    case nlohmann::json::value_t::number_unsigned: {
        auto number = json.get<std::uint64_t>();
        if (std::in_range<std::int64_t>(number))
            return cf::Value(static_cast<std::int64_t>(number));
        return cf::Value(static_cast<double>(number));
    }
    case nlohmann::json::value_t::number_float:
        return cf::Value(json.get<double>());
    case nlohmann::json::value_t::string:
        return cf::Value(json.get<std::string>());
    case nlohmann::json::value_t::array: {
        cf::Array array;
        array.reserve(json.size());
        for (const auto& element : json)
            array.push_back(valueFrom(element));
        return cf::Value(std::move(array));
    }
    case nlohmann::json::value_t::object: {
        cf::Dictionary dictionary;
        for (const auto& [key, element] : json.items())
            dictionary.emplace(key, valueFrom(element));
        return cf::Value(std::move(dictionary));
    }
    default:
        return {};
    }
}

} // namespace

std::optional<std::vector<DirectoryEntry>>
FileSystemBundles::contentsOfDirectory(const std::filesystem::path& folder,
                                       ListingOptions options) const {
    // Follows a link in the folder's place, as the platform does; a loop fails with ELOOP.
    std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir(folder.c_str()), ::closedir);
    if (!directory)
        return std::nullopt;
    std::vector<DirectoryEntry> entries;
    for (;;) {
        // readdir returns null both at the end and on an error, and only errno tells them apart,
        // so it is cleared before each call. An error drops the entries gathered so far.
        errno = 0;
        const dirent* entry = ::readdir(directory.get());
        if (!entry) {
            if (errno != 0)
                return std::nullopt;
            break;
        }
        std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        if (options.skipsHiddenFiles && name.starts_with('.'))
            continue;
        entries.push_back({folder / std::string(name), utf8::repaired(name),
                           isDirectory(::dirfd(directory.get()), *entry)});
    }
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.url.filename() < b.url.filename(); });
    return entries;
}

std::optional<cf::Dictionary>
FileSystemBundles::infoDictionary(const std::filesystem::path& url) const {
    struct stat info {};
    if (::stat(url.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return std::nullopt;
    std::error_code error;
    // readFile refuses pipes and devices, so a strange Info.json cannot block the scan.
    auto bytes = fs::readFile(url / "Contents" / "Info.json", error);
    if (!bytes)
        return std::nullopt;
    auto json = json_parsing::parse(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
        deepestLevel);
    if (!json.is_object())
        return std::nullopt;
    // The root is an object here, for which valueFrom builds a cf::Dictionary, so get_if cannot
    // give null.
    auto value = valueFrom(json);
    return std::move(*std::get_if<cf::Dictionary>(&value.storage));
}

} // namespace ferrow::platform::bundles
