#include "Bundles/FileSystemBundles.h"

#include "Foundation/FileSystem.h"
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

// The length of the valid UTF-8 sequence at `i`, or 0.
std::size_t validSequence(std::string_view text, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    if (lead < 0x80)
        return 1;
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
    }
    unsigned char second = byte(i + 1);
    // Overlong forms, surrogates and code points past U+10FFFF.
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F))
        return 0;
    return length;
}

// File names are bytes; the core holds only valid text.
std::string validUTF8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        if (auto length = validSequence(bytes, i)) {
            text.append(bytes.substr(i, length));
            i += length;
        } else {
            text += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return text;
}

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
        entries.push_back({folder / std::string(name), validUTF8(name),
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
    auto value = valueFrom(json);
    return std::move(*std::get_if<cf::Dictionary>(&value.storage));
}

} // namespace ferrow::platform::bundles
