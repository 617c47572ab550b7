/*
 * Keeps the tabs of the simulated apps in a JSON file, with no copy in memory: each query reads
 * and decodes the file anew. Each change goes through update, which takes a lock file, reads the
 * state, lets a callback edit it and writes the whole state back. Queries take no lock and depend
 * on the file being replaced in one step. A wrong pid or index in a change throws std::logic_error
 * before anything is written, while file errors come back as error codes.
 */
#include "SimulatedDesktop/SimulatedTabs.h"

#include "Foundation/FileSystem.h"
#include "Foundation/JSONParsing.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <sys/file.h>
#include <unistd.h>

namespace ferrow::platform::simulated {

namespace {

using Json = nlohmann::json;

// Thrown for a state that is not well formed; the whole file then holds no tabs.
struct Damaged {};

// A missing key gives the fallback, but a key with a value of the wrong type damages the whole
// state.
template <typename T> T field(const Json& object, const char* key, T fallback = {}) {
    auto found = object.find(key);
    if (found == object.end())
        return fallback;
    if constexpr (std::is_same_v<T, std::string>) {
        if (!found->is_string())
            throw Damaged{};
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!found->is_boolean())
            throw Damaged{};
    } else {
        // Takes whole numbers from 0 up, whether stored as signed or unsigned; -1 and 1.0 both
        // throw.
        if (!found->is_number_unsigned() && !(found->is_number_integer() && *found >= 0))
            throw Damaged{};
    }
    return found->get<T>();
}

// A missing key reads as an empty array, so callers can loop without a test. The reference
// otherwise points into the object, which must outlive its use.
const Json& array(const Json& object, const char* key) {
    static const Json empty = Json::array();
    auto found = object.find(key);
    if (found == object.end())
        return empty;
    if (!found->is_array())
        throw Damaged{};
    return *found;
}

const Json& object(const Json& value) {
    if (!value.is_object())
        throw Damaged{};
    return value;
}

// Each key may be missing, so an empty object decodes to a tab with empty fields.
Tab decodeTab(const Json& json) {
    const auto& in = object(json);
    Tab tab{field<std::string>(in, "url"),         field<std::string>(in, "title"),
            field<std::string>(in, "id"),          field<std::string>(in, "tty"),
            field<std::string>(in, "customTitle"), {}};
    for (const auto& process : array(in, "processes")) {
        if (!process.is_string())
            throw Damaged{};
        tab.processes.push_back(process.get<std::string>());
    }
    return tab;
}

TabWindow decodeWindow(const Json& json) {
    const auto& in = object(json);
    TabWindow window;
    for (const auto& tab : array(in, "tabs"))
        window.tabs.push_back(decodeTab(tab));
    window.active = field<std::size_t>(in, "active");
    // Index 0 is accepted even for a window without tabs. With three tabs, 2 is the last valid
    // index and 3 throws.
    if (window.active > 0 && window.active >= window.tabs.size())
        throw Damaged{};
    return window;
}

TabApp decodeApp(const Json& json) {
    const auto& in = object(json);
    auto pid = in.find("pid");
    // Unlike the other fields the pid is required, and its range is tested before get converts it.
    if (pid == in.end() || !pid->is_number_integer() || *pid < INT32_MIN || *pid > INT32_MAX)
        throw Damaged{};
    TabApp app{pid->get<ProcessID>(), field<std::string>(in, "bundleID"), {}};
    for (const auto& window : array(in, "windows"))
        app.windows.push_back(decodeWindow(window));
    return app;
}

Json encodeTab(const Tab& tab) {
    // Only what is set, so that a state file reads at a glance.
    Json out = Json::object();
    // A key left out here is read back as an empty string by field, so nothing is lost in a round
    // trip.
    auto put = [&](const char* key, const std::string& value) {
        if (!value.empty())
            out[key] = value;
    };
    put("url", tab.url);
    put("title", tab.title);
    put("id", tab.id);
    put("tty", tab.tty);
    put("customTitle", tab.customTitle);
    if (!tab.processes.empty())
        out["processes"] = tab.processes;
    return out;
}

// Held for one read-modify-write. The lock sits on a file of its own beside the state: the
// state file is replaced by a rename, and a lock on it would stay with the replaced file.
class FileLock {
public:
    // Blocks until the lock is free. The constructor reports failure through error(), which must
    // be looked at before relying on the lock.
    explicit FileLock(const std::filesystem::path& stateFile) {
        auto path = stateFile;
        path += ".lock";
        // O_CLOEXEC keeps the descriptor from programs started meanwhile; an inherited copy would
        // go on holding the lock after this one is closed.
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            error_ = std::error_code(errno, std::generic_category());
            return;
        }
        // A wait broken off by a signal starts again. On another error the descriptor stays open
        // for the destructor to close.
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                error_ = std::error_code(errno, std::generic_category());
                return;
            }
        }
    }
    // A copy would close the same descriptor a second time.
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock() {
        // Closing the descriptor releases the lock.
        if (fd_ >= 0)
            ::close(fd_);
    }

    const std::error_code& error() const { return error_; }

private:
    int fd_ = -1;
    std::error_code error_;
};

// The reference points into the vector and lasts until apps are added or removed. The step's name
// opens the error message.
TabApp& appWithPid(std::vector<TabApp>& apps, ProcessID pid, const char* step) {
    auto app = std::ranges::find(apps, pid, &TabApp::pid);
    if (app == apps.end())
        throw std::logic_error(std::string(step) + ": the app has no tabs");
    return *app;
}

TabWindow& windowAt(TabApp& app, std::size_t window, const char* step) {
    if (window >= app.windows.size())
        throw std::logic_error(std::string(step) + ": no such window");
    return app.windows[window];
}

void checkTab(const TabWindow& window, std::size_t tab, const char* step) {
    if (tab >= window.tabs.size())
        throw std::logic_error(std::string(step) + ": no such tab");
}

} // namespace

SimulatedTabs::SimulatedTabs() {
    std::error_code error;
    // mkdtemp writes the folder's real name over the X characters in place, hence the modifiable
    // string.
    auto pattern = (std::filesystem::temp_directory_path(error) / "ferrow-tabs-XXXXXX").string();
    // Without a folder there is no file: every query finds no tabs and every change fails.
    if (error || !::mkdtemp(pattern.data()))
        return;
    ownedFolder_ = pattern;
    file_ = ownedFolder_ / "tabs.json";
}

SimulatedTabs::SimulatedTabs(std::filesystem::path file) : file_(std::move(file)) {}

// ownedFolder_ is set only when the constructor made the folder itself, so a file given by the
// caller stays on disk.
SimulatedTabs::~SimulatedTabs() {
    if (ownedFolder_.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(ownedFolder_, ignored);
}

std::vector<TabApp> SimulatedTabs::apps() const {
    std::error_code error;
    auto bytes = fs::readFile(file_, error);
    // A file that cannot be read is not told apart from a state without apps.
    if (!bytes)
        return {};
    return decode(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

std::optional<TabApp> SimulatedTabs::app(ProcessID pid) const {
    auto all = apps();
    auto found = std::ranges::find(all, pid, &TabApp::pid);
    if (found == all.end())
        return std::nullopt;
    // all is a local copy of the state, so the app can be moved out of it.
    return std::move(*found);
}

std::optional<TabApp> SimulatedTabs::app(std::string_view bundleID) const {
    auto all = apps();
    auto found = std::ranges::find(all, bundleID, &TabApp::bundleID);
    if (found == all.end())
        return std::nullopt;
    return std::move(*found);
}

std::vector<TabWindow> SimulatedTabs::windows(ProcessID pid) const {
    auto found = app(pid);
    return found ? std::move(found->windows) : std::vector<TabWindow>{};
}

std::optional<TabWindow> SimulatedTabs::frontWindow(ProcessID pid) const {
    auto all = windows(pid);
    if (all.empty())
        return std::nullopt;
    return std::move(all.front());
}

std::error_code SimulatedTabs::setWindows(ProcessID pid, std::string bundleID,
                                          std::vector<TabWindow> windows) {
    // Tested before the lock is taken. Index 0 passes even for a window without tabs, as it does
    // in decodeWindow; index 2 with two tabs throws.
    for (const auto& window : windows)
        if (window.active > 0)
            checkTab(window, window.active, "setWindows");
    return update([&](std::vector<TabApp>& apps) {
        // A known app keeps its place in the list and has all its windows replaced, not merged; a
        // new one goes to the end.
        auto app = std::ranges::find(apps, pid, &TabApp::pid);
        if (app == apps.end())
            app = apps.insert(apps.end(), TabApp{pid, {}, {}});
        app->bundleID = std::move(bundleID);
        app->windows = std::move(windows);
        return true;
    });
}

std::error_code SimulatedTabs::openTab(ProcessID pid, std::size_t window, Tab tab) {
    return update([&](std::vector<TabApp>& apps) {
        auto& into = windowAt(appWithPid(apps, pid, "openTab"), window, "openTab");
        into.tabs.push_back(std::move(tab));
        // The new tab goes last and becomes the active one: opened beside two tabs, it gets index
        // 2.
        into.active = into.tabs.size() - 1;
        return true;
    });
}

std::error_code SimulatedTabs::closeTab(ProcessID pid, std::size_t window, std::size_t tab) {
    return update([&](std::vector<TabApp>& apps) {
        auto& app = appWithPid(apps, pid, "closeTab");
        auto& from = windowAt(app, window, "closeTab");
        checkTab(from, tab, "closeTab");
        from.tabs.erase(from.tabs.begin() + static_cast<std::ptrdiff_t>(tab));
        // Closing the last tab removes the window, and later windows move down by one index. The
        // app stays, even without windows. This must return before the code below, which needs a
        // tab to make active.
        if (from.tabs.empty()) {
            app.windows.erase(app.windows.begin() + static_cast<std::ptrdiff_t>(window));
            return true;
        }
        // Keeps the same tab active when one before it goes, and steps back when the active tab
        // was the last. With tabs A, B, C and C active, closing A moves the index from 2 to 1,
        // still C; closing C also gives 1, now B. With A active, closing A leaves 0, now B.
        if (tab < from.active || from.active == from.tabs.size())
            --from.active;
        return true;
    });
}

std::error_code SimulatedTabs::selectTab(ProcessID pid, std::size_t window, std::size_t tab) {
    return update([&](std::vector<TabApp>& apps) {
        auto& in = windowAt(appWithPid(apps, pid, "selectTab"), window, "selectTab");
        checkTab(in, tab, "selectTab");
        in.active = tab;
        return true;
    });
}

std::error_code SimulatedTabs::removeApp(ProcessID pid) {
    return update([&](std::vector<TabApp>& apps) {
        // An unknown pid removes nothing, so the file is not written and the result is no error,
        // whereas the tab steps throw for it.
        return std::erase_if(apps, [&](const TabApp& app) { return app.pid == pid; }) > 0;
    });
}

// The callback returns whether the state is to be written. If it throws, the exception passes
// through, the lock is released and the file stays as it was.
std::error_code
SimulatedTabs::update(const std::function<bool(std::vector<TabApp>&)>& change) const {
    if (file_.empty())
        return std::make_error_code(std::errc::no_such_file_or_directory);
    // Must live until the write is done: two processes that both read before either writes would
    // lose one change.
    FileLock lock(file_);
    if (lock.error())
        return lock.error();
    // Damaged or unreadable content gives an empty list here, so the next write starts the state
    // afresh.
    auto state = apps();
    if (!change(state))
        return {};
    const auto text = encode(state);
    return fs::writeAtomically(file_, Bytes(text.begin(), text.end()), 0600);
}

// The pid, the bundle id and the active index are written even when empty or 0; only tabs leave
// out empty fields.
std::string SimulatedTabs::encode(const std::vector<TabApp>& apps) {
    Json out = Json::array();
    for (const auto& app : apps) {
        Json windows = Json::array();
        for (const auto& window : app.windows) {
            Json tabs = Json::array();
            for (const auto& tab : window.tabs)
                tabs.push_back(encodeTab(tab));
            windows.push_back({{"active", window.active}, {"tabs", std::move(tabs)}});
        }
        out.push_back(
            {{"pid", app.pid}, {"bundleID", app.bundleID}, {"windows", std::move(windows)}});
    }
    // Text that is not UTF-8 is kept with replacement characters rather than failing the step.
    return Json{{"apps", std::move(out)}}.dump(1, ' ', false, Json::error_handler_t::replace) +
           "\n";
}

std::vector<TabApp> SimulatedTabs::decode(std::string_view text) {
    const auto document = json_parsing::parse(text);
    if (!document.is_object())
        return {};
    try {
        // Local to the try block, so apps decoded before the damage was met are dropped with it.
        std::vector<TabApp> apps;
        for (const auto& app : array(document, "apps"))
            apps.push_back(decodeApp(app));
        return apps;
    } catch (const Damaged&) {
        return {};
    }
}

} // namespace ferrow::platform::simulated
