/*
 * Presents installed desktop files as if they were application bundles. A walk over the
 * application folders gives each file an id and lists it as that id plus ".app"; the information
 * dictionary and icon lookups go the other way, from an id to the first matching file, which is
 * read and parsed again on each call. Walk and lookup must agree on order and precedence, or a
 * listed id could describe another file. Window classes are matched through an index built from
 * one walk, which remembers folder times so that its holder can tell when to rebuild it.
 */
#include "Bundles/DesktopFileBundles.h"

#include "Foundation/FileSystem.h"
#include "Foundation/UTF8.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <map>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unordered_set>
#include <utility>

namespace ferrow::platform::bundles {

namespace {

namespace fsys = std::filesystem;

constexpr std::string_view desktopExtension = ".desktop";
constexpr std::string_view bundleExtension = ".app";
constexpr std::string_view mainGroup = "Desktop Entry";

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string asciiLowered(std::string_view text) {
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), asciiLower);
    return lowered;
}

// Follows links: a linked file or folder is judged by its target, and a dangling link gives
// nothing.
std::optional<struct stat> statOf(const fsys::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return info;
}

// In nanoseconds; nothing for a folder that is not there.
std::optional<std::int64_t> modificationTime(const fsys::path& path) {
    auto info = statOf(path);
    if (!info)
        return std::nullopt;
    // Both parts are joined so that two changes within one second can still compare unequal: 5 s
    // and 7 ns give 5000000007.
    return std::int64_t{info->st_mtim.tv_sec} * 1'000'000'000 + info->st_mtim.tv_nsec;
}

bool isFolder(const fsys::path& path) {
    auto info = statOf(path);
    return info && S_ISDIR(info->st_mode);
}

bool isRegularFile(const fsys::path& path) {
    auto info = statOf(path);
    return info && S_ISREG(info->st_mode);
}

// Names that count: no dot files, and only valid text, since ids become bundle identifiers.
bool countsAsName(std::string_view name) {
    return !name.empty() && !name.starts_with('.') && utf8::isValid(name);
}

// The folder's entries whose names count, in byte order; nothing when it cannot be listed.
std::optional<std::vector<std::string>> namesIn(const fsys::path& folder) {
    std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir(folder.c_str()), ::closedir);
    if (!directory)
        return std::nullopt;
    std::vector<std::string> names;
    for (;;) {
        // readdir returns null both at the end and on failure, and leaves errno alone at the end,
        // so errno is cleared before each call to tell the two apart.
        errno = 0;
        const dirent* entry = ::readdir(directory.get());
        if (!entry) {
            if (errno != 0)
                return std::nullopt;
            break;
        }
        if (countsAsName(entry->d_name))
            names.emplace_back(entry->d_name);
    }
    // The system returns entries in no set order; sorting makes the walk repeatable and puts a
    // folder "a" before a file "a-b.desktop", the order that find() also follows.
    std::sort(names.begin(), names.end());
    return names;
}

struct DesktopFile {
    std::string id;
    std::string fileName; // without the extension
    fsys::path path;
};

// The desktop files of the application folders in precedence order, one for each id.
class Walk {
public:
    explicit Walk(const std::vector<fsys::path>& folders) {
        for (const auto& folder : folders)
            enter(folder, "", 0);
    }

    std::vector<DesktopFile> files;

private:
    // Each folder is read once, so that a link to a folder above cannot loop.
    void enter(const fsys::path& folder, const std::string& prefix, int level) {
        auto info = statOf(folder);
        if (!info || !S_ISDIR(info->st_mode) ||
            !visited_.emplace(info->st_dev, info->st_ino).second)
            return;
        auto names = namesIn(folder);
        if (!names)
            return;
        for (const auto& name : *names) {
            auto path = folder / name;
            auto entry = statOf(path);
            if (!entry)
                continue;
            if (S_ISDIR(entry->st_mode)) {
                if (level < DesktopFileBundles::deepestLevel)
                    enter(path, prefix + name + "-", level + 1);
            } else if (S_ISREG(entry->st_mode) && name.size() > desktopExtension.size() &&
                       name.ends_with(desktopExtension)) {
                // The folder names met on the way become the prefix: "tools/edit.desktop" gets the
                // id "tools-edit" and the file name "edit".
                auto fileName = name.substr(0, name.size() - desktopExtension.size());
                auto id = prefix + fileName;
                // The first file to claim an id keeps it, so an earlier folder overrides a later
                // one. The set takes its copy of the id before the id is moved into the list.
                if (ids_.insert(id).second)
                    files.push_back({std::move(id), std::move(fileName), std::move(path)});
            }
        }
    }

    std::set<std::pair<dev_t, ino_t>> visited_;
    std::unordered_set<std::string> ids_;
};

// The desktop file with this id under `folder`, met in the order the walk meets them: the
// sub-folders whose names start the id (shortest first, as byte order has them), then the file.
std::optional<fsys::path> find(const fsys::path& folder, std::string_view id, int level) {
    if (level < DesktopFileBundles::deepestLevel) {
        // The id "org-foo-bar" is tried as "foo-bar" in the folder "org", then as "bar" in
        // "org-foo", and last as the file "org-foo-bar.desktop"; a split that leads nowhere falls
        // through to the next.
        for (auto dash = id.find('-'); dash != std::string_view::npos;
             dash = id.find('-', dash + 1)) {
            auto name = id.substr(0, dash);
            // Refusing dot names also stops an id such as "..-x" from climbing out of the folder.
            if (!countsAsName(name) || !isFolder(folder / name))
                continue;
            if (auto found = find(folder / name, id.substr(dash + 1), level + 1))
                return found;
        }
    }
    if (!countsAsName(id))
        return std::nullopt;
    auto path = folder / (std::string(id) + std::string(desktopExtension));
    if (!isRegularFile(path))
        return std::nullopt;
    return path;
}

// "Name", "X-Vendor-Key" or "Name[de_CH@euro]".
bool isKey(std::string_view key) {
    auto open = key.find('[');
    auto name = key.substr(0, open);
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                   c == '-';
        }))
        return false;
    if (open == std::string_view::npos)
        return true;
    // For "Name[de]" this is "de]", whose one bracket must be the last character. "Name[]" leaves
    // a single character and is refused, as is "Name[a]b]".
    auto locale = key.substr(open + 1);
    return locale.size() > 1 && locale.ends_with(']') &&
           locale.find_first_of("[]") == locale.size() - 1;
}

// The keys of the file's main group, each with its unescaped value.
using DesktopEntry = std::map<std::string, std::string, std::less<>>;

std::optional<DesktopEntry> parse(std::string_view bytes) {
    if (bytes.find('\0') != std::string_view::npos)
        return std::nullopt;
    // With the byte order mark left in place a first line such as "[Desktop Entry]" would not
    // start with '[', and the keys under it would count as standing before any group.
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    auto text = utf8::repaired(bytes);
    DesktopEntry entry;
    bool inGroup = false;
    bool inMainGroup = false;
    bool sawMainGroup = false;
    for (std::size_t start = 0; start <= text.size();) {
        auto end = std::min(text.find('\n', start), text.size());
        std::string_view line(text.data() + start, end - start);
        start = end + 1;
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        line = trimmed(line);
        if (line.empty() || line.starts_with('#'))
            continue;
        if (line.starts_with('[')) {
            inGroup = true;
            // A second main group is a mistake; the first one counts.
            inMainGroup = !sawMainGroup && line == "[" + std::string(mainGroup) + "]";
            sawMainGroup = sawMainGroup || inMainGroup;
            continue;
        }
        auto equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        // Keys before any group: not a desktop file.
        if (!inGroup)
            return std::nullopt;
        auto key = trimmed(line.substr(0, equals));
        // The first of two equal keys wins, since emplace does not overwrite. Blanks are trimmed
        // before unescaping, so a space written as "\s" at the edge of a value survives.
        if (inMainGroup && isKey(key))
            entry.emplace(key, DesktopFileBundles::unescaped(trimmed(line.substr(equals + 1))));
    }
    if (!sawMainGroup)
        return std::nullopt;
    return entry;
}

const std::string* valueOf(const DesktopEntry& entry, std::string_view key) {
    auto found = entry.find(key);
    return found == entry.end() ? nullptr : &found->second;
}

bool isTrue(const DesktopEntry& entry, std::string_view key) {
    // The match is exact: a missing key, "True" or "1" counts as false.
    auto value = valueOf(entry, key);
    return value && *value == "true";
}

bool isApplication(const DesktopEntry& entry) {
    auto type = valueOf(entry, "Type");
    return type && *type == "Application";
}

std::optional<std::string> nameOf(const DesktopEntry& entry, const std::vector<std::string>& keys) {
    for (const auto& key : keys) {
        // An empty translation is none.
        if (auto value = valueOf(entry, key); value && !value->empty())
            return *value;
    }
    return std::nullopt;
}

std::optional<DesktopEntry> readEntry(const fsys::path& path) {
    // A pipe put in the file's place since the walk cannot stop the scan.
    std::error_code error;
    auto bytes = fs::readFile(path, error, DesktopFileBundles::largestFile);
    if (!bytes)
        return std::nullopt;
    return parse({reinterpret_cast<const char*>(bytes->data()), bytes->size()});
}

// The main group of the desktop file with this id, as the catalogue sees it: the first
// folder's file hides the later ones, even when it is damaged.
std::optional<DesktopEntry> entryOf(const std::vector<fsys::path>& folders, std::string_view id) {
    // Sub-folders are spelt with "-" in ids; a slash would reach files outside the catalogue.
    if (id.find('/') != std::string_view::npos)
        return std::nullopt;
    for (const auto& folder : folders) {
        if (auto path = find(folder, id, 0))
            return readEntry(*path);
    }
    return std::nullopt;
}

// lang_COUNTRY.ENCODING@MODIFIER gives, best first: lang_COUNTRY@MODIFIER, lang_COUNTRY,
// lang@MODIFIER, lang; the encoding is ignored.
std::vector<std::string> nameKeysFor(std::string_view locale) {
    std::string_view modifier;
    // The modifier comes off before the encoding, since it stands last and cutting at the dot
    // would drop it. "de_CH.UTF-8@euro" leaves "de", "CH" and "euro" and gives Name[de_CH@euro],
    // Name[de_CH], Name[de@euro], Name[de] and Name.
    if (auto at = locale.find('@'); at != std::string_view::npos) {
        modifier = locale.substr(at + 1);
        locale = locale.substr(0, at);
    }
    locale = locale.substr(0, locale.find('.'));
    std::string_view country;
    if (auto underscore = locale.find('_'); underscore != std::string_view::npos) {
        country = locale.substr(underscore + 1);
        locale = locale.substr(0, underscore);
    }
    std::vector<std::string> keys;
    auto add = [&](std::string_view suffix) {
        keys.push_back("Name[" + std::string(suffix) + "]");
    };
    // For "C", "C.UTF-8" or an empty locale just the plain key is left.
    if (!locale.empty() && locale != "C" && locale != "POSIX") {
        std::string lang(locale);
        if (!country.empty() && !modifier.empty())
            add(lang + "_" + std::string(country) + "@" + std::string(modifier));
        if (!country.empty())
            add(lang + "_" + std::string(country));
        if (!modifier.empty())
            add(lang + "@" + std::string(modifier));
        add(lang);
    }
    keys.emplace_back("Name");
    return keys;
}

} // namespace

DesktopFileBundles::DesktopFileBundles(std::vector<std::filesystem::path> applicationFolders,
                                       std::string messagesLocale)
    : folders_(std::move(applicationFolders)), nameKeys_(nameKeysFor(messagesLocale)) {}

DesktopFileBundles::DesktopFileBundles()
    : DesktopFileBundles(applicationFolders(processEnvironment()),
                         messagesLocale(processEnvironment())) {}

std::vector<std::filesystem::path> DesktopFileBundles::dataFolders(const Environment& environment) {
    // A variable that is unset, empty or relative gives nothing, and the default takes its place.
    auto absolute = [&](const char* variable) -> std::optional<fsys::path> {
        auto value = environment(variable);
        if (value && value->starts_with('/'))
            return fsys::path(*value);
        return std::nullopt;
    };
    auto dataHome = absolute("XDG_DATA_HOME");
    if (!dataHome)
        dataHome = absolute("HOME").value_or(fs::homeDirectory()) / ".local" / "share";
    std::vector<fsys::path> folders{*dataHome};
    auto dataDirs = environment("XDG_DATA_DIRS").value_or("");
    if (dataDirs.empty())
        dataDirs = "/usr/local/share:/usr/share";
    std::string_view rest = dataDirs;
    while (!rest.empty()) {
        auto colon = std::min(rest.find(':'), rest.size());
        auto folder = rest.substr(0, colon);
        // The last part has no colon after it, so the step is capped at what is left;
        // remove_prefix past the end is undefined. Empty and relative parts are passed over:
        // "/a::b:/c" adds "/a" and "/c".
        rest.remove_prefix(std::min(colon + 1, rest.size()));
        if (folder.starts_with('/'))
            folders.emplace_back(folder);
    }
    return folders;
}

std::vector<std::filesystem::path>
DesktopFileBundles::applicationFolders(const Environment& environment) {
    auto folders = dataFolders(environment);
    for (auto& folder : folders)
        folder /= "applications";
    return folders;
}

std::string DesktopFileBundles::messagesLocale(const Environment& environment) {
    // Tried in order of precedence; an empty variable counts as unset.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (auto value = environment(variable); value && !value->empty())
            return *value;
    }
    return {};
}

DesktopFileBundles::Environment DesktopFileBundles::processEnvironment() {
    return [](const char* variable) -> std::optional<std::string> {
        // The value is copied because a later change to the environment may invalidate the
        // pointer. A variable set to nothing gives an empty string, not nullopt.
        if (const char* value = std::getenv(variable))
            return std::string(value);
        return std::nullopt;
    };
}

std::optional<std::vector<DirectoryEntry>>
DesktopFileBundles::contentsOfDirectory(const std::filesystem::path& folder,
                                        ListingOptions /*options: no entry is hidden*/) const {
    std::vector<DirectoryEntry> entries;
    // The range is a member of the temporary Walk, which keeps the whole Walk alive until the loop
    // ends. The files come from the application folders whatever `folder` is; it serves just as
    // the front of the paths returned.
    for (const auto& file : Walk(folders_).files) {
        auto name = file.id + std::string(bundleExtension);
        entries.push_back({folder / name, std::move(name), true});
    }
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    return entries;
}

std::optional<cf::Dictionary>
DesktopFileBundles::infoDictionary(const std::filesystem::path& url) const {
    // Only the last component is read, so a path made by contentsOfDirectory leads back to its id:
    // "tools-edit.app" gives "tools-edit". A bare ".app" has no id and is refused.
    auto name = url.filename().string();
    if (name.size() <= bundleExtension.size() || !name.ends_with(bundleExtension))
        return std::nullopt;
    std::string_view id(name.data(), name.size() - bundleExtension.size());
    auto entry = entryOf(folders_, id);
    if (!entry)
        return std::nullopt;
    cf::Dictionary info{{CFBundleIdentifier, cf::Value(std::string(id))}};
    if (auto displayName = nameOf(*entry, nameKeys_))
        info.emplace(CFBundleDisplayName, std::move(*displayName));
    // An entry not meant to be shown still gets a dictionary and is marked as background in it; so
    // is a file with no Type.
    info.emplace(LSBackgroundOnly,
                 isTrue(*entry, "NoDisplay") || isTrue(*entry, "Hidden") || !isApplication(*entry));
    return info;
}

std::optional<std::string> DesktopFileBundles::iconOf(std::string_view bundleID) const {
    auto entry = entryOf(folders_, bundleID);
    if (!entry)
        return std::nullopt;
    auto icon = valueOf(*entry, "Icon");
    if (!icon || icon->empty())
        return std::nullopt;
    return *icon;
}

std::optional<Bytes> DesktopFileBundles::readIconFile(const std::filesystem::path& path) {
    std::error_code error;
    return fs::readFile(path, error, largestIconFile);
}

std::optional<DesktopFileBundles::WindowClassApp>
DesktopFileBundles::appForWindowClass(std::string_view windowClass) const {
    // Builds a whole index for one question, reading the desktop files again; for many questions
    // keep one windowClassIndex() and ask its isStale().
    return windowClassIndex().find(windowClass);
}

DesktopFileBundles::WindowClassIndex DesktopFileBundles::windowClassIndex() const {
    WindowClassIndex index;
    // Times are taken before the walk: a file added meanwhile then makes the index stale, where a
    // time taken afterwards would hide the change.
    for (const auto& folder : folders_)
        index.folderTimes_.emplace_back(folder, modificationTime(folder));
    Walk walk(folders_);
    for (const auto& file : walk.files) {
        auto entry = readEntry(file.path);
        // NoDisplay does not exclude a file here: such an application is kept out of menus but may
        // still own windows.
        if (!entry || isTrue(*entry, "Hidden") || !isApplication(*entry))
            continue;
        const WindowClassApp app{file.id, nameOf(*entry, nameKeys_)};
        // try_emplace keeps the first application for a key, so walk order decides between
        // duplicates.
        if (const auto* startup = valueOf(*entry, "StartupWMClass"))
            index.byStartupClass_.try_emplace(asciiLowered(*startup), app);
        index.byID_.try_emplace(asciiLowered(file.id), app);
        index.byFileName_.try_emplace(asciiLowered(file.fileName), app);
    }
    return index;
}

std::optional<DesktopFileBundles::WindowClassApp>
DesktopFileBundles::WindowClassIndex::find(std::string_view windowClass) const {
    // An empty StartupWMClass is stored under the empty key; this check keeps a window without a
    // class from matching it.
    if (windowClass.empty())
        return std::nullopt;
    const auto key = asciiLowered(windowClass);
    // The declared class is asked first, then the full id, then the file name: "edit" finds
    // "tools-edit" through the last table when the first two hold no "edit".
    for (const Table* table : {&byStartupClass_, &byID_, &byFileName_})
        if (auto found = table->find(key); found != table->end())
            return found->second;
    return std::nullopt;
}

bool DesktopFileBundles::WindowClassIndex::isStale() const {
    // A folder that has appeared or gone also counts, since a missing folder's time is nothing. A
    // folder's time moves when a direct entry is added, removed or renamed, not when a file is
    // edited in place.
    return std::any_of(folderTimes_.begin(), folderTimes_.end(), [](const auto& folder) {
        return modificationTime(folder.first) != folder.second;
    });
}

std::string DesktopFileBundles::unescaped(std::string_view value) {
    std::string text;
    text.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A lone backslash at the end has nothing to escape and is kept.
        if (value[i] != '\\' || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        switch (value[i + 1]) {
        case 's':
            text += ' ';
            break;
        case 'n':
            text += '\n';
            break;
        case 't':
            text += '\t';
            break;
        case 'r':
            text += '\r';
            break;
        case '\\':
            text += '\\';
            break;
        default:
            // Not ours to read (the list separator "\;" among them): kept as written.
            text += value.substr(i, 2);
            break;
        }
        // Skips the second character so that it cannot start a new escape: two backslashes and an
        // s become one backslash and an s, not a backslash and a space.
        ++i;
    }
    return text;
}

} // namespace ferrow::platform::bundles
