#pragma once

#include "Bundles/Bundles.h"
#include "Foundation/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ferrow::platform::bundles {

// Installed apps as XDG desktop files, for Linux. Every folder asked for answers with the whole
// catalogue, so each of the app list's roots sees the same entries and keeps the first of each.
//
// The catalogue: each desktop file "<id>.desktop" under an application folder (sub-folders give
// ids joined with "-") is an entry "<id>.app" that is a folder. An earlier application folder's id
// hides a later one's, whatever its content. The entry's information dictionary holds the id as
// the bundle identifier, the Name (localised for LC_MESSAGES) as the display name, and marks it
// background-only when the file asks not to be shown (NoDisplay, Hidden) or is no application.
// Dot files are never read. A file that cannot be read, holds a NUL byte, is larger than
// `largestFile` or has no "Desktop Entry" group has no dictionary. Holds no mutable state: every
// member may be called from any thread, at the same time; nothing is cached.
class DesktopFileBundles final : public Bundles {
public:
    // An environment variable's value, nothing when it is not set.
    using Environment = std::function<std::optional<std::string>(const char* variable)>;

    struct WindowClassApp {
        std::string desktopFileID;
        // The localised Name; nothing when the file has none.
        std::optional<std::string> name;
        friend bool operator==(const WindowClassApp&, const WindowClassApp&) = default;
    };

    // `applicationFolders` in precedence order; `messagesLocale` as LC_MESSAGES reads
    // ("de_CH.UTF-8@euro"), empty for none.
    DesktopFileBundles(std::vector<std::filesystem::path> applicationFolders,
                       std::string messagesLocale);
    // The folders and locale of the process environment, read once here.
    DesktopFileBundles();

    // $XDG_DATA_HOME (else ~/.local/share), then each of $XDG_DATA_DIRS (else
    // /usr/local/share:/usr/share); relative paths are ignored.
    static std::vector<std::filesystem::path> dataFolders(const Environment& environment);
    // Each of the data folders with "applications".
    static std::vector<std::filesystem::path> applicationFolders(const Environment& environment);
    // LC_ALL, else LC_MESSAGES, else LANG; the first that is set and not empty.
    static std::string messagesLocale(const Environment& environment);
    static Environment processEnvironment();

    std::optional<std::vector<DirectoryEntry>>
    contentsOfDirectory(const std::filesystem::path& folder, ListingOptions options) const override;
    std::optional<cf::Dictionary> infoDictionary(const std::filesystem::path& url) const override;

    // Which application's desktop file each window class names, from one scan of the folders.
    class WindowClassIndex {
    public:
        // appForWindowClass's answer, without reading a file.
        std::optional<WindowClassApp> find(std::string_view windowClass) const;
        // Whether an application folder changed (a file added or removed) since the scan.
        bool isStale() const;

    private:
        friend class DesktopFileBundles;
        using Table = std::unordered_map<std::string, WindowClassApp>;
        // Keyed by the ASCII-lowercased value; the first file in precedence order wins.
        Table byStartupClass_;
        Table byID_;
        Table byFileName_;
        std::vector<std::pair<std::filesystem::path, std::optional<std::int64_t>>> folderTimes_;
    };

    // The desktop file of the windows of class `windowClass` (the class of WM_CLASS): the
    // first whose StartupWMClass is that class, else the first whose id, else whose own file
    // name, is that class, each compared without regard to ASCII case. Hidden files and those
    // that are no application are never chosen; NoDisplay ones are, as helpers have windows too.
    // Reads every desktop file: callers that ask for many classes build the index once.
    std::optional<WindowClassApp> appForWindowClass(std::string_view windowClass) const;
    WindowClassIndex windowClassIndex() const;

    // A value as the desktop-entry format escapes it (\s \n \t \r \\), read back; other
    // escapes stay as written.
    static std::string unescaped(std::string_view value);

    // The Icon key of the catalogue's desktop file with this id (a theme icon name or a file
    // path); nothing when there is no such file, it cannot be read or it names no icon.
    std::optional<std::string> iconOf(std::string_view bundleID) const;
    // The bytes of an icon file that an Icon key names, read as desktop files are: only a regular
    // file of at most `largestIconFile` bytes, never waiting on a pipe or device in its place.
    static std::optional<Bytes> readIconFile(const std::filesystem::path& path);

    const std::vector<std::filesystem::path>& folders() const { return folders_; }

    // Desktop files are a few kilobytes; anything this large is no desktop file.
    static constexpr std::size_t largestFile = std::size_t{1} << 20;
    // Icon pictures are rarely above a few hundred kilobytes.
    static constexpr std::size_t largestIconFile = std::size_t{8} << 20;
    // Sub-folder levels searched below an application folder.
    static constexpr int deepestLevel = 16;

private:
    const std::vector<std::filesystem::path> folders_;
    // The keys that give the name, best first: "Name[de_CH@euro]" ... "Name".
    const std::vector<std::string> nameKeys_;
};

} // namespace ferrow::platform::bundles
