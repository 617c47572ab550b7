#pragma once

#include "Bundles/Bundles.h"

namespace ferrow::platform::bundles {

// Bundles as folders on the real file system. A bundle is a folder (a link to one counts); its
// information dictionary is the JSON object in Contents/Info.json, our stand-in for the
// platform's Info.plist. Entries are listed in byte order of their names, so that a scan is the
// same on every file system. Hidden files are those whose name starts with a dot.
class FileSystemBundles final : public Bundles {
public:
    std::optional<std::vector<DirectoryEntry>>
    contentsOfDirectory(const std::filesystem::path& folder, ListingOptions options) const override;
    std::optional<cf::Dictionary> infoDictionary(const std::filesystem::path& url) const override;

    // Deeper documents are no information dictionary; keeps the conversion's recursion bounded.
    static constexpr std::size_t deepestLevel = 64;
};

} // namespace ferrow::platform::bundles
