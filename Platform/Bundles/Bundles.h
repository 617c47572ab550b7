#pragma once

#include "CoreFoundation/Value.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ferrow::platform::bundles {

// Keys of a bundle's information dictionary.
inline constexpr const char* CFBundleIdentifier = "CFBundleIdentifier";
inline constexpr const char* CFBundleDisplayName = "CFBundleDisplayName";
inline constexpr const char* CFBundleName = "CFBundleName";
inline constexpr const char* LSBackgroundOnly = "LSBackgroundOnly";
inline constexpr const char* CFBundleShortVersionString = "CFBundleShortVersionString";
inline constexpr const char* CFBundleVersion = "CFBundleVersion";

// One direct entry of a listed folder.
struct DirectoryEntry {
    std::filesystem::path url; // the folder's path joined with the entry's own name
    std::string name;          // the last component, as valid UTF-8
    // The entry's own is-directory resource value (a symbolic link is not a folder); nothing
    // when it could not be read.
    std::optional<bool> isDirectory;
    friend bool operator==(const DirectoryEntry&, const DirectoryEntry&) = default;
};

struct ListingOptions {
    bool skipsHiddenFiles = false;
};

// FileManager's folder listing and NSBundle's information dictionary. Stateless towards its
// callers: every member may be called from any thread, at the same time.
class Bundles {
public:
    virtual ~Bundles() = default;
    // The folder's direct entries, or nothing when it cannot be listed.
    virtual std::optional<std::vector<DirectoryEntry>>
    contentsOfDirectory(const std::filesystem::path& folder, ListingOptions options) const = 0;
    // The information dictionary of the bundle at `url`; nothing when there is no bundle there
    // or it has no dictionary.
    virtual std::optional<cf::Dictionary>
    infoDictionary(const std::filesystem::path& url) const = 0;
};

} // namespace ferrow::platform::bundles
