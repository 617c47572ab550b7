#include "X11/OpenboxBindings.h"

#include "Foundation/FileSystem.h"
#include "X11/OpenboxKeybinds.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <thread>

namespace ferrow::platform::x11 {
namespace {

namespace stdfs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;

constexpr std::size_t largestConfiguration = 16 << 20;
// openbox's request to read its configuration again.
constexpr std::uint32_t obControlReconfigure = 1;
constexpr auto managerTimeLimit = 1000ms;

// A file openbox reads, as long as it is a plain file of ours to change.
struct ConfigFile {
    std::string text;
    bool isWritable = false;
    unsigned mode = 0644;
};

enum class ReadFailure { missing, unusable };

// `throughLinks` for reading only: openbox reads a file behind a link too.
std::optional<ConfigFile> readConfig(const stdfs::path& path, ReadFailure* failure = nullptr,
                                     bool throughLinks = false) {
    struct stat status {};
    if ((throughLinks ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status)) != 0) {
        if (failure)
            *failure = errno == ENOENT ? ReadFailure::missing : ReadFailure::unusable;
        return std::nullopt;
    }
    if (failure)
        *failure = ReadFailure::unusable;
    // A link's target may be shared or not the user's; it is never edited.
    if (!S_ISREG(status.st_mode))
        return std::nullopt;
    std::error_code error;
    auto bytes = fs::readFile(path, error, largestConfiguration);
    if (!bytes)
        return std::nullopt;
    ConfigFile file;
    file.text.assign(bytes->begin(), bytes->end());
    file.mode = status.st_mode & 07777;
    // Read-only by its mode even for a user whom the system would let write it.
    file.isWritable = (status.st_mode & S_IWUSR) != 0 && ::access(path.c_str(), W_OK) == 0 &&
                      ::access(path.parent_path().c_str(), W_OK) == 0;
    return file;
}

Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Replaces the file only while it still holds `expected`: one changed meanwhile is kept.
bool replaceConfig(const stdfs::path& path, const std::string& expected, const std::string& text,
                   unsigned mode, const std::function<void(const stdfs::path&)>& beforeReplace) {
    const auto bytes = bytesOf(text);
    const auto error = fs::writeAtomically(path, mode, [&](int fd) {
        if (!fs::writeAll(fd, bytes))
            return false;
        if (beforeReplace)
            beforeReplace(path);
        auto now = readConfig(path);
        if (!now || now->text != expected) {
            errno = ESTALE;
            return false;
        }
        return true;
    });
    return !error;
}

// A copy for the user's folder, never over a file that appeared meanwhile.
bool writeNewConfig(const stdfs::path& path, const std::string& text,
                    const std::function<void(const stdfs::path&)>& beforeReplace) {
    if (fs::createDirectories(path.parent_path(), 0755))
        return false;
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0 || errno != ENOENT)
        return false;
    const auto bytes = bytesOf(text);
    return !fs::writeAtomically(path, 0644, [&](int fd) {
        if (!fs::writeAll(fd, bytes))
            return false;
        if (beforeReplace)
            beforeReplace(path);
        struct stat meanwhile {};
        if (::lstat(path.c_str(), &meanwhile) == 0) {
            errno = EEXIST;
            return false;
        }
        return true;
    });
}

std::vector<std::size_t> switcherKeybinds(const OpenboxKeybinds& keybinds, int hotKey) {
    std::vector<std::size_t> indices;
    for (std::size_t i = 0; i < keybinds.keybinds().size(); ++i)
        if (isSwitcherKey(keybinds.keybinds()[i].key, hotKey))
            indices.push_back(i);
    return indices;
}

// The key and modifiers openbox grabs for one of the switcher's keys.
struct Grab {
    std::uint32_t keysym = 0;
    std::uint16_t modifiers = 0;
};

std::optional<Grab> grabOf(const std::string& key) {
    Grab grab{.modifiers = XCB_MOD_MASK_1};
    std::string name = key.substr(key.rfind('-') == std::string::npos ? 0 : key.rfind('-') + 1);
    std::transform(name.begin(), name.end(), name.begin(), ::tolower);
    if (isSwitcherKey(key, 2))
        grab.modifiers |= XCB_MOD_MASK_SHIFT;
    else if (!isSwitcherKey(key, 1))
        return std::nullopt;
    if (name == "tab")
        grab.keysym = 0xff09;
    else if (name == "grave")
        grab.keysym = 0x0060;
    else
        grab.keysym = 0xfe20; // ISO_Left_Tab
    return grab;
}

struct Neighbours {
    std::optional<std::string> previous;
    std::optional<std::string> next;
};

// The binding with this key nearest the place it had.
std::optional<std::size_t> findNear(const OpenboxKeybinds& keybinds, const std::string& key,
                                    std::size_t hint) {
    std::optional<std::size_t> best;
    const auto& all = keybinds.keybinds();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const auto distance = [&](std::size_t at) { return at > hint ? at - hint : hint - at; };
        if (all[i].key == key && (!best || distance(i) < distance(*best)))
            best = i;
    }
    return best;
}

// Where a piece goes back: before its next neighbour, else after its previous one, else at its
// old index.
std::size_t placeOf(const OpenboxKeybinds& keybinds, std::size_t before,
                    const Neighbours& neighbours) {
    if (neighbours.next)
        if (auto next = findNear(keybinds, *neighbours.next, before))
            return *next;
    if (neighbours.previous)
        if (auto previous = findNear(keybinds, *neighbours.previous, before ? before - 1 : 0))
            return *previous + 1;
    return std::min(before, keybinds.keybinds().size());
}

} // namespace

OpenboxBindings::Files OpenboxBindings::filesOf(ManagerConnection& connection) {
    Files files;
    if (auto started = connection.rootText("_OB_CONFIG_FILE"); started && !started->empty())
        files.startedWith = *started;
    files.user = fs::xdgDirectory("XDG_CONFIG_HOME", ".config") / "openbox" / "rc.xml";
    const char* directories = std::getenv("XDG_CONFIG_DIRS");
    std::string list = directories && *directories ? directories : "/etc/xdg";
    for (std::size_t from = 0; from <= list.size();) {
        auto colon = list.find(':', from);
        if (colon == std::string::npos)
            colon = list.size();
        if (colon > from && list[from] == '/')
            files.system.push_back(stdfs::path(list.substr(from, colon - from)) / "openbox" /
                                   "rc.xml");
        from = colon + 1;
    }
    return files;
}

OpenboxBindings::OpenboxBindings(std::shared_ptr<ManagerConnection> connection, Files files)
    : connection_(std::move(connection)), files_(std::move(files)) {}

std::optional<OpenboxBindings::InUse> OpenboxBindings::fileInUse() const {
    if (!files_.startedWith.empty())
        return InUse{files_.startedWith, false};
    struct stat status {};
    if (::lstat(files_.user.c_str(), &status) == 0 || errno != ENOENT)
        return InUse{files_.user, false};
    for (const auto& system : files_.system)
        if (::lstat(system.c_str(), &status) == 0)
            return InUse{system, true};
    return std::nullopt;
}

std::optional<bool> OpenboxBindings::binds(int hotKey) {
    auto inUse = fileInUse();
    // Without any file openbox binds nothing.
    if (!inUse)
        return false;
    auto file = readConfig(inUse->path, nullptr, true);
    if (!file)
        return std::nullopt;
    auto keybinds = OpenboxKeybinds::parse(file->text);
    if (!keybinds)
        return std::nullopt;
    return !switcherKeybinds(*keybinds, hotKey).empty();
}

std::optional<json> OpenboxBindings::remove(int hotKey) {
    auto inUse = fileInUse();
    if (!inUse)
        return std::nullopt;
    auto file = readConfig(inUse->path);
    if (!file || (!inUse->isSystems && !file->isWritable))
        return std::nullopt;
    auto keybinds = OpenboxKeybinds::parse(file->text);
    if (!keybinds)
        return std::nullopt;
    const auto indices = switcherKeybinds(*keybinds, hotKey);
    if (indices.empty())
        return std::nullopt;
    auto cut = keybinds->without(indices);
    if (!cut)
        return std::nullopt;
    const auto* text = &cut->text;

    // Each piece also names its neighbours among the bindings left, so that it finds its place
    // again whatever else was taken out or put back meanwhile.
    std::vector<std::string> left;
    for (std::size_t i = 0; i < keybinds->keybinds().size(); ++i)
        if (!std::ranges::binary_search(indices, i))
            left.push_back(keybinds->keybinds()[i].key);
    json removed = json::array();
    std::vector<std::string> keys;
    for (const auto& piece : cut->pieces) {
        keys.insert(keys.end(), piece.keys.begin(), piece.keys.end());
        removed.push_back({{"keys", piece.keys},
                           {"text", piece.text},
                           {"before", piece.before},
                           {"next", piece.before < left.size() ? json(left[piece.before]) : json()},
                           {"previous", piece.before > 0 ? json(left[piece.before - 1]) : json()}});
    }
    json record{{"removed", std::move(removed)}};
    if (inUse->isSystems) {
        if (!writeNewConfig(files_.user, *text, beforeReplace_))
            return std::nullopt;
        record["file"] = files_.user.string();
        record["copyOf"] = inUse->path.string();
        copies_[files_.user] = inUse->path;
    } else {
        if (!replaceConfig(inUse->path, file->text, *text, file->mode, beforeReplace_))
            return std::nullopt;
        record["file"] = inUse->path.string();
        // Still the copy made for an earlier hot key: it goes once everything is back.
        if (auto copy = copies_.find(inUse->path); copy != copies_.end())
            record["copyOf"] = copy->second.string();
    }
    reconfigure(keys, false);
    return record;
}

bool OpenboxBindings::restore(int, const json& removed) {
    if (!removed.is_object() || !removed.contains("file") || !removed["file"].is_string() ||
        !removed.contains("removed") || !removed["removed"].is_array())
        return false;
    const stdfs::path path = removed["file"].get<std::string>();
    std::vector<OpenboxKeybinds::Piece> pieces;
    std::vector<Neighbours> neighbours;
    std::vector<std::string> keys;
    for (const auto& entry : removed["removed"]) {
        if (!entry.is_object() || !entry.contains("keys") || !entry["keys"].is_array() ||
            !entry.contains("text") || !entry["text"].is_string() || !entry.contains("before") ||
            !entry["before"].is_number_unsigned())
            return false;
        OpenboxKeybinds::Piece piece{
            {}, entry["before"].get<std::size_t>(), entry["text"].get<std::string>()};
        for (const auto& key : entry["keys"]) {
            if (!key.is_string())
                return false;
            piece.keys.push_back(key.get<std::string>());
        }
        keys.insert(keys.end(), piece.keys.begin(), piece.keys.end());
        pieces.push_back(std::move(piece));
        auto name = [&](const char* field) {
            return entry.contains(field) && entry[field].is_string()
                       ? std::optional(entry[field].get<std::string>())
                       : std::nullopt;
        };
        neighbours.push_back({name("previous"), name("next")});
    }

    ReadFailure failure{};
    auto file = readConfig(path, &failure);
    if (!file) {
        // The user's copy is gone, so openbox reads the system's again, bindings and all.
        if (failure == ReadFailure::missing && removed.contains("copyOf")) {
            reconfigure(keys, true);
            return true;
        }
        return false;
    }
    if (!file->isWritable)
        return false;
    auto keybinds = OpenboxKeybinds::parse(file->text);
    if (!keybinds)
        return false;
    std::vector<OpenboxKeybinds::Piece> insertions;
    for (auto& piece : pieces) {
        // Bound again meanwhile (by the user): never twice.
        const bool boundAgain = std::ranges::any_of(piece.keys, [&](const std::string& key) {
            return std::ranges::any_of(keybinds->keybinds(),
                                       [&](const auto& keybind) { return keybind.key == key; });
        });
        if (boundAgain)
            continue;
        piece.before = placeOf(*keybinds, piece.before, neighbours[&piece - pieces.data()]);
        insertions.push_back(std::move(piece));
    }
    auto text = keybinds->with(insertions);
    if (!text)
        return false;
    // The copy made from the system's file, whole again: removing it gives the system's back.
    if (removed.contains("copyOf") && removed["copyOf"].is_string()) {
        auto system = readConfig(removed["copyOf"].get<std::string>());
        if (system && system->text == *text) {
            if (::unlink(path.c_str()) != 0)
                return false;
            copies_.erase(path);
            reconfigure(keys, true);
            return true;
        }
    }
    if (insertions.empty())
        return true;
    if (!replaceConfig(path, file->text, *text, file->mode, beforeReplace_))
        return false;
    reconfigure(keys, true);
    return true;
}

void OpenboxBindings::reconfigure(const std::vector<std::string>& keys, bool held) {
    if (!connection_ || connection_->isLost())
        return;
    // openbox answers a request that comes while it reads its configuration only once it is
    // done, keys grabbed again: so the round trip waits for the theme it sets again early on.
    // Until then a probe of a key being taken back could hold it just when openbox grabs it.
    const auto deadline = std::chrono::steady_clock::now() + managerTimeLimit;
    connection_->watchRoot();
    connection_->sendToManager("_OB_CONTROL", {obControlReconfigure, 0, 0, 0, 0});
    connection_->waitForRootChange("_OB_THEME", managerTimeLimit);
    connection_->waitForManager(std::max(std::chrono::milliseconds(1),
                                         std::chrono::duration_cast<std::chrono::milliseconds>(
                                             deadline - std::chrono::steady_clock::now())));
    if (held)
        return;
    // Keys let go are probed until free: a grab of a free key takes nothing from openbox.
    for (const auto& key : keys) {
        auto grab = grabOf(key);
        if (!grab)
            continue;
        while (connection_->isKeyHeld(grab->keysym, grab->modifiers).value_or(false) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
    }
}

} // namespace ferrow::platform::x11
