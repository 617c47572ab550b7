/*
 * Finds an icon's file by name, theme and pixel size. find tries the wanted theme, the fallback
 * theme and then loose files, stopping at the first hit; search ranks one theme's directories by
 * distance and recurses into its parents. Both work on what theme() returns: an index.theme parsed
 * once, reduced to usable directories and parents, and kept in themes_ under mutex_. The list of
 * visited themes runs through all searches of one lookup, so that no theme is searched twice.
 * Names from callers and index files are checked before they become part of a path.
 */
#include "Bundles/IconThemes.h"

#include "Foundation/FileSystem.h"

#include <algorithm>
#include <charconv>
#include <sys/stat.h>
#include <utility>

namespace ferrow::platform::bundles {

namespace {

namespace fsys = std::filesystem;

// In order of preference: within one folder a .png is taken before an .svg of the same name.
constexpr const char* extensions[] = {".png", ".svg", ".xpm"};
constexpr std::string_view mainGroup = "Icon Theme";
// No icon theme has sizes anywhere near this; larger values are damage.
constexpr int largestSize = 1 << 16;

using Group = std::map<std::string, std::string, std::less<>>;
using KeyFile = std::map<std::string, Group, std::less<>>;

std::string_view withoutBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The groups of an index.theme; lines that are no group and no key are passed over, and the
// first of two equal keys in a group counts.
KeyFile parse(std::string_view text) {
    KeyFile groups;
    // Points into the map, whose nodes stay put as groups are added. While it is null, keys ahead
    // of the first header are dropped. A header that comes twice continues its earlier group.
    Group* group = nullptr;
    while (!text.empty()) {
        const auto end = std::min(text.find('\n'), text.size());
        const auto line = withoutBlanks(text.substr(0, end));
        // The last line may lack a newline; end is then the text's size, and end + 1 would remove
        // more than there is.
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[' && line.back() == ']' && line.size() > 2) {
            group = &groups[std::string(line.substr(1, line.size() - 2))];
        } else if (const auto equals = line.find('='); group && equals != std::string_view::npos) {
            group->emplace(withoutBlanks(line.substr(0, equals)),
                           withoutBlanks(line.substr(equals + 1)));
        }
    }
    return groups;
}

const std::string* valueOf(const Group& group, std::string_view key) {
    const auto found = group.find(key);
    return found == group.end() ? nullptr : &found->second;
}

// Blank items vanish, so "a, b,,c" gives a, b and c; a missing key and an empty value both give an
// empty list.
std::vector<std::string> listOf(const Group& group, std::string_view key) {
    std::vector<std::string> items;
    const std::string* value = valueOf(group, key);
    if (!value)
        return items;
    std::string_view rest = *value;
    while (!rest.empty()) {
        const auto comma = std::min(rest.find(','), rest.size());
        if (auto item = withoutBlanks(rest.substr(0, comma)); !item.empty())
            items.emplace_back(item);
        rest.remove_prefix(std::min(comma + 1, rest.size()));
    }
    return items;
}

std::optional<int> numberOf(const Group& group, std::string_view key, int least) {
    const std::string* value = valueOf(group, key);
    if (!value)
        return std::nullopt;
    int number = 0;
    const char* end = value->data() + value->size();
    const auto [at, error] = std::from_chars(value->data(), end, number);
    // The whole value must be a number: "48px" stops early at 'p' and is refused, as is one too
    // large for an int.
    if (error != std::errc() || at != end || number < least || number > largestSize)
        return std::nullopt;
    return number;
}

// A name that stays one path component: no slash, no "." or "..", no NUL.
bool isPlainName(std::string_view name) {
    // The length 2 is spelled out because a view made from the bare literal would end at its NUL
    // and miss it.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// A directory of a theme stays inside it: relative, without "..".
bool staysInside(std::string_view directory) {
    // Inner slashes are fine ("48x48/apps"). A NUL would cut the path short at the system call, so
    // that another folder than the one checked would be used.
    if (directory.empty() || directory.front() == '/' ||
        directory.find('\0') != std::string_view::npos)
        return false;
    const fsys::path path(directory);
    return std::none_of(path.begin(), path.end(),
                        [](const fsys::path& part) { return part == ".."; });
}

bool isFolder(const fsys::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A file the reader would take: stat alone, so that nothing else in its place is opened.
bool isCandidate(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
           static_cast<std::size_t>(info.st_size) <= DesktopFileBundles::largestIconFile;
}

} // namespace

IconThemes::IconThemes(std::vector<std::filesystem::path> baseFolders)
    : baseFolders_(std::move(baseFolders)) {}

std::vector<std::filesystem::path>
IconThemes::baseFolders(const DesktopFileBundles::Environment& environment) {
    auto folders = DesktopFileBundles::dataFolders(environment);
    for (auto& folder : folders)
        folder /= "icons";
    // An unset, empty or relative HOME falls back to fs::homeDirectory().
    auto home = environment("HOME");
    folders.push_back((home && home->starts_with('/') ? fsys::path(*home) : fs::homeDirectory()) /
                      ".icons");
    folders.emplace_back("/usr/share/pixmaps");
    return folders;
}

std::optional<std::filesystem::path> IconThemes::find(std::string_view name, std::string_view theme,
                                                      int side) const {
    if (!isPlainName(name))
        return std::nullopt;
    // Filled by the first search and then consulted for hicolor, which many themes inherit: if it
    // was reached that way, it is not searched again.
    std::vector<std::string> visited;
    if (isPlainName(theme)) {
        if (auto found = search(std::string(theme), name, side, 0, visited))
            return found;
    }
    if (std::find(visited.begin(), visited.end(), fallbackTheme) == visited.end()) {
        if (auto found = search(std::string(fallbackTheme), name, side, 0, visited))
            return found;
    }
    // Folder order outranks extension order here: an .xpm in an earlier base folder beats a .png
    // in a later one.
    for (const auto& folder : baseFolders_) {
        for (const char* extension : extensions) {
            if (auto path = folder / (std::string(name) + extension); isCandidate(path.string()))
                return path;
        }
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> IconThemes::search(const std::string& name,
                                                        std::string_view icon, int side, int depth,
                                                        std::vector<std::string>& visited) const {
    // Recorded before any parent is looked at, so themes that inherit from each other end the
    // recursion. A theme that does not exist has no directories and no parents, and the search
    // simply finds nothing.
    visited.push_back(name);
    const Theme& found = theme(name);
    // Nearest first, the theme's order on a tie: the first file met is the answer, so a hit
    // stats few candidates.
    std::vector<std::pair<long, const Directory*>> order;
    order.reserve(found.directories.size());
    for (const auto& directory : found.directories)
        order.emplace_back(distance(directory, side), &directory);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string candidate;
    for (const auto& [away, directory] : order) {
        // All base folders are tried for one directory before the next directory, so a nearer size
        // in a late base folder beats a farther one in an early base folder.
        for (const auto& folder : directory->folders) {
            for (const char* extension : extensions) {
                candidate.assign(folder).append(icon).append(extension);
                if (isCandidate(candidate))
                    return fsys::path(candidate);
            }
        }
    }
    // The first theme has depth 0. A theme at the limit still has its own directories searched,
    // only not its parents.
    if (depth >= deepestInheritance)
        return std::nullopt;
    for (const auto& parent : found.parents) {
        if (std::find(visited.begin(), visited.end(), parent) != visited.end())
            continue;
        if (auto inherited = search(parent, icon, side, depth + 1, visited))
            return inherited;
    }
    return std::nullopt;
}

// Pixels between the wanted side and the range the directory covers, 0 inside it. Size 48 with
// threshold 2 covers 46 to 50, so side 32 and side 64 are both 14 away. The scale multiplies the
// finished range: size 24, threshold 2, scale 2 covers 44 to 52.
long IconThemes::distance(const Directory& directory, int side) {
    long least = directory.size;
    long most = directory.size;
    if (directory.kind == Kind::scalable) {
        least = directory.minSize;
        most = directory.maxSize;
    } else if (directory.kind == Kind::threshold) {
        least -= directory.threshold;
        most += directory.threshold;
    }
    least *= directory.scale;
    most *= directory.scale;
    if (side < least)
        return least - side;
    return side > most ? side - most : 0;
}

// The reference is used after the lock is released. That holds because map nodes do not move,
// entries are not erased, and a theme is not changed once this has returned it. The lock is held
// while files are read, so other threads wait for a first load.
const IconThemes::Theme& IconThemes::theme(const std::string& name) const {
    std::lock_guard lock(mutex_);
    if (auto found = themes_.find(name); found != themes_.end())
        return found->second;
    // Inserted before anything is read: each early return below leaves an empty theme behind, so a
    // missing one is not looked for on disk again.
    Theme& theme = themes_[name];
    std::vector<fsys::path> themeFolders;
    for (const auto& base : baseFolders_) {
        if (auto folder = base / name; isFolder(folder))
            themeFolders.push_back(std::move(folder));
    }
    // The first index.theme is the theme's; without one there is no theme.
    std::optional<KeyFile> index;
    for (const auto& folder : themeFolders) {
        if (auto bytes = DesktopFileBundles::readIconFile(folder / "index.theme")) {
            index = parse({reinterpret_cast<const char*>(bytes->data()), bytes->size()});
            break;
        }
    }
    if (!index)
        return theme;
    const auto main = index->find(mainGroup);
    if (main == index->end())
        return theme;
    for (auto& parent : listOf(main->second, "Inherits")) {
        if (isPlainName(parent))
            theme.parents.push_back(std::move(parent));
    }
    // Plain directories go first and so win ties: for side 48, a fixed 48 at scale 1 is taken
    // before a fixed 24 at scale 2. The cut below drops from the end, scaled ones first.
    auto names = listOf(main->second, "Directories");
    for (auto& scaled : listOf(main->second, "ScaledDirectories"))
        names.push_back(std::move(scaled));
    if (names.size() > mostDirectories)
        names.resize(mostDirectories);
    for (const auto& directoryName : names) {
        const auto group = index->find(directoryName);
        if (group == index->end() || !staysInside(directoryName))
            continue;
        // Size is the one required key. In the others a malformed or out-of-range value counts as
        // missing and takes the default, so a Scalable directory without MinSize and MaxSize
        // covers just its Size.
        const auto size = numberOf(group->second, "Size", 1);
        if (!size)
            continue;
        Directory directory;
        directory.size = *size;
        directory.scale = numberOf(group->second, "Scale", 1).value_or(1);
        directory.threshold = numberOf(group->second, "Threshold", 0).value_or(2);
        directory.minSize = numberOf(group->second, "MinSize", 1).value_or(*size);
        directory.maxSize = numberOf(group->second, "MaxSize", 1).value_or(*size);
        const std::string* type = valueOf(group->second, "Type");
        if (type && *type == "Fixed")
            directory.kind = Kind::fixed;
        else if (type && *type == "Scalable")
            directory.kind = Kind::scalable;
        // Keeps base folder precedence, which search relies on.
        for (const auto& folder : themeFolders) {
            if (auto path = folder / directoryName; isFolder(path))
                directory.folders.push_back(path.string() + '/');
        }
        if (!directory.folders.empty())
            theme.directories.push_back(std::move(directory));
    }
    return theme;
}

} // namespace ferrow::platform::bundles
