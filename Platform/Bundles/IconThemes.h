#pragma once

#include "Bundles/DesktopFileBundles.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferrow::platform::bundles {

// The file of a themed icon, found as the freedesktop icon theme lookup finds it: in the theme,
// then the themes it inherits from (depth first), then hicolor, then loose in the base folders.
// Within a theme the directory whose size is nearest the wanted one wins, the first one on a
// tie, so scalable directories count as any size they allow. Only a regular file of at most
// DesktopFileBundles::largestIconFile bytes is a candidate; anything else in its place (a pipe,
// a device, a folder) is passed over without being opened. The only files read are index.theme
// files, through DesktopFileBundles::readIconFile, each once: a theme's directories and which of
// them exist are kept for the life of the object, so a lookup stats only the candidate files of
// its name. Every member may be called from any thread.
class IconThemes {
public:
    // `baseFolders` in precedence order.
    explicit IconThemes(std::vector<std::filesystem::path> baseFolders);

    // Each data folder with "icons", then ~/.icons, then /usr/share/pixmaps.
    static std::vector<std::filesystem::path>
    baseFolders(const DesktopFileBundles::Environment& environment);

    // The file of the icon `name` (no extension, no slash) in `theme` (empty: hicolor alone),
    // for `side` pixels; nothing when no candidate is a sane regular file.
    std::optional<std::filesystem::path> find(std::string_view name, std::string_view theme,
                                              int side) const;

    static constexpr std::string_view fallbackTheme = "hicolor";
    // Directories past this many are ignored: each costs a stat per base folder, and no theme
    // lists nearly so many.
    static constexpr std::size_t mostDirectories = 4096;
    // Inherits chains are a few themes long; a longer one is a mistake or a loop.
    static constexpr int deepestInheritance = 16;

private:
    enum class Kind { fixed, scalable, threshold };
    struct Directory {
        // The directory in each base folder that has it, with a trailing slash.
        std::vector<std::string> folders;
        Kind kind = Kind::threshold;
        int size = 0;
        int minSize = 0;
        int maxSize = 0;
        int threshold = 2;
        int scale = 1;
    };
    struct Theme {
        std::vector<Directory> directories;
        std::vector<std::string> parents;
    };

    const Theme& theme(const std::string& name) const;
    // The nearest candidate in the theme, else in the first of its parents that has one.
    std::optional<std::filesystem::path> search(const std::string& name, std::string_view icon,
                                                int side, int depth,
                                                std::vector<std::string>& visited) const;
    static long distance(const Directory& directory, int side);

    const std::vector<std::filesystem::path> baseFolders_;
    mutable std::mutex mutex_;
    mutable std::map<std::string, Theme, std::less<>> themes_;
};

} // namespace ferrow::platform::bundles
