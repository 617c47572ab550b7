#pragma once

// A private desktop session for the window managers that keep their key bindings behind the
// session bus (metacity, marco, xfwm4): a temporary home with its own XDG folders, a dbus-daemon
// of its own (which starts dconf-service and xfconfd on demand), optionally a folder of compiled
// test schemas, and the manager itself on the current DISPLAY. Header-only, so that benchmarks
// use it too. GIO reads this environment once per process: make the session before the first
// GIO use, and keep one for the whole program.

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ferrow::testing {

// Asks whether another client holds a passive grab of a key on the root window: a probe grab
// of it is refused with BadAccess. `modifiers` as X names them (Mod1 = 8 is Alt, Shift = 1).
class GrabProbe {
public:
    GrabProbe() : connection_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(connection_) == 0) {
            root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
            symbols_ = xcb_key_symbols_alloc(connection_);
        }
    }
    GrabProbe(const GrabProbe&) = delete;
    GrabProbe& operator=(const GrabProbe&) = delete;
    ~GrabProbe() {
        if (symbols_)
            xcb_key_symbols_free(symbols_);
        xcb_disconnect(connection_);
    }

    std::optional<bool> grabbedByOther(xcb_keysym_t keysym, std::uint16_t modifiers) {
        if (!symbols_)
            return std::nullopt;
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols_, keysym);
        std::optional<bool> grabbed;
        if (codes && codes[0] != XCB_NO_SYMBOL) {
            // The release goes out with the grab, so that the server carries both out before
            // it turns to the manager: a probe that held the key while the manager grabs it
            // would take the key from the manager. Releasing is a no-op when it was refused.
            const auto grab = xcb_grab_key_checked(connection_, 1, root_, modifiers, codes[0],
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            xcb_ungrab_key(connection_, codes[0], root_, modifiers);
            xcb_generic_error_t* error = xcb_request_check(connection_, grab);
            grabbed = error != nullptr && error->error_code == XCB_ACCESS;
            std::free(error);
        }
        std::free(codes);
        return grabbed;
    }

private:
    xcb_connection_t* connection_;
    xcb_window_t root_ = XCB_NONE;
    xcb_key_symbols_t* symbols_ = nullptr;
};

// The combinations the tests probe.
struct KeyCombination {
    xcb_keysym_t keysym;
    std::uint16_t modifiers;
};
constexpr std::uint16_t kAlt = XCB_MOD_MASK_1;
constexpr std::uint16_t kShift = XCB_MOD_MASK_SHIFT;
constexpr std::uint16_t kSuper = XCB_MOD_MASK_4;
constexpr KeyCombination kAltTab{0xff09, kAlt};
constexpr KeyCombination kShiftAltTab{0xff09, kAlt | kShift};
constexpr KeyCombination kAltGrave{0x60, kAlt};
constexpr KeyCombination kSuperTab{0xff09, kSuper};
constexpr KeyCombination kAltF4{0xffc1, kAlt};

inline bool grabbed(KeyCombination combination) {
    return GrabProbe().grabbedByOther(combination.keysym, combination.modifiers).value_or(false);
}

// Whether a window manager has announced itself on the root (_NET_SUPPORTING_WM_CHECK), which
// it does once it has taken its key grabs; asked without touching any grab.
inline bool managerAnnounced() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    bool announced = false;
    if (xcb_connection_has_error(connection) == 0) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        constexpr std::string_view name = "_NET_SUPPORTING_WM_CHECK";
        auto* atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, name.size(), name.data()), nullptr);
        if (atom && atom->atom != XCB_NONE) {
            auto* reply = xcb_get_property_reply(
                connection,
                xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
            announced = reply && xcb_get_property_value_length(reply) == 4;
            std::free(reply);
        }
        std::free(atom);
    }
    xcb_disconnect(connection);
    return announced;
}

class ManagerSession {
public:
    enum class Manager { metacity, marco, xfwm4 };

    struct Options {
        // Schema sources compiled into a folder searched before the system's.
        std::vector<std::filesystem::path> schemas;
        // GSETTINGS_BACKEND; empty for GIO's choice (dconf here).
        std::string settingsBackend;
    };

    ManagerSession() : ManagerSession(Options{}) {}
    explicit ManagerSession(Options options) {
        std::string pattern = (std::filesystem::temp_directory_path() / "ferrow-session-XXXXXX");
        if (!mkdtemp(pattern.data())) {
            failure_ = "cannot make a home";
            return;
        }
        home_ = pattern;
        for (const char* folder : {"config", "data", "cache", "runtime"})
            std::filesystem::create_directories(home_ / folder);
        std::filesystem::permissions(home_ / "runtime", std::filesystem::perms::owner_all);
        setVariable("HOME", home_.string());
        setVariable("XDG_CONFIG_HOME", (home_ / "config").string());
        setVariable("XDG_DATA_HOME", (home_ / "data").string());
        setVariable("XDG_CACHE_HOME", (home_ / "cache").string());
        setVariable("XDG_RUNTIME_DIR", (home_ / "runtime").string());
        setVariable("DCONF_PROFILE", std::nullopt);
        setVariable("SESSION_MANAGER", std::nullopt);
        setVariable("GSETTINGS_BACKEND", options.settingsBackend.empty()
                                             ? std::nullopt
                                             : std::optional(options.settingsBackend));
        if (!options.schemas.empty()) {
            const auto folder = home_ / "schemas";
            std::filesystem::create_directories(folder);
            for (const auto& schema : options.schemas)
                std::filesystem::copy_file(schema, folder / schema.filename());
            if (std::system(("glib-compile-schemas " + folder.string()).c_str()) != 0) {
                failure_ = "glib-compile-schemas failed";
                return;
            }
            setVariable("GSETTINGS_SCHEMA_DIR", folder.string());
        } else {
            setVariable("GSETTINGS_SCHEMA_DIR", std::nullopt);
        }
        startBus();
    }

    ManagerSession(const ManagerSession&) = delete;
    ManagerSession& operator=(const ManagerSession&) = delete;

    ~ManagerSession() {
        stopManager();
        // A service the tests stopped would outlive its bus.
        for (const char* name : {"ca.desrt.dconf", "org.xfce.Xfconf"})
            if (const pid_t service = ownerOf(name); service > 0)
                ::kill(service, SIGCONT);
        if (busPid_ > 0) {
            ::kill(busPid_, SIGCONT);
            stop(busPid_);
        }
        for (const auto& [name, value] : previous_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        std::error_code error;
        if (!home_.empty())
            std::filesystem::remove_all(home_, error);
    }

    const std::string& failure() const { return failure_; }
    const std::filesystem::path& home() const { return home_; }

    // Names this session again in this process's environment, for a program that changed it
    // since (GIO reads it at its first use). The managers are started with it regardless.
    void applyEnvironment() const {
        for (const auto& [name, value] : environment_)
            assign(name, value);
    }
    pid_t busPid() const { return busPid_; }

    // The process that owns a name on the bus; -1 when none does.
    pid_t ownerOf(const std::string& name) const {
        const std::string reply =
            output("dbus-send --session --print-reply=literal --reply-timeout=1000 "
                   "--dest=org.freedesktop.DBus /org/freedesktop/DBus "
                   "org.freedesktop.DBus.GetConnectionUnixProcessID string:" +
                   name + " 2>/dev/null");
        // "uint32 N".
        const auto space = reply.find_last_of(' ');
        if (reply.find("uint32") == std::string::npos || space == std::string::npos)
            return -1;
        return static_cast<pid_t>(std::stol(reply.substr(space + 1)));
    }

    // Starts the manager and waits until it holds its Alt+Tab grab, or the time is up.
    bool startManager(Manager manager) {
        stopManager();
        std::vector<std::string> arguments;
        switch (manager) {
        case Manager::metacity:
            arguments = {"metacity", "--no-composite"};
            break;
        case Manager::marco:
            arguments = {"marco", "--no-composite"};
            break;
        case Manager::xfwm4:
            arguments = {"xfwm4", "--compositor=off"};
            break;
        }
        managerPid_ = spawn(arguments, -1, &environment_);
        // A probe grab taken while the manager grabs the same key would take it from the
        // manager, so the grabs are probed only once it has settled.
        if (!waitFor([] { return managerAnnounced(); }))
            return false;
        std::this_thread::sleep_for(kSettleTime);
        return grabSettles(kAltTab, true);
    }

    // Polls the grab until it is as expected, slowly: a manager that grabs its keys again after
    // each change of its settings loses any key a probe holds at that moment.
    static bool grabSettles(KeyCombination combination, bool expected) {
        return waitFor([&] { return grabbed(combination) == expected; }, std::chrono::seconds(10),
                       std::chrono::milliseconds(50));
    }

    // Long enough for a manager to have taken its grabs again after a change of its settings.
    static constexpr auto kSettleTime = std::chrono::milliseconds(300);

    void stopManager() { stop(managerPid_); }

    // A command's standard output, run with this session's environment.
    static std::string output(const std::string& command) {
        std::string text;
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr)
            return text;
        std::array<char, 4096> buffer{};
        while (std::size_t count = std::fread(buffer.data(), 1, buffer.size(), pipe))
            text.append(buffer.data(), count);
        pclose(pipe);
        return text;
    }

    template <typename Condition>
    static bool waitFor(Condition condition,
                        std::chrono::milliseconds limit = std::chrono::seconds(10),
                        std::chrono::milliseconds interval = std::chrono::milliseconds(2)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!condition()) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(interval);
        }
        return true;
    }

private:
    void setVariable(const std::string& name, std::optional<std::string> value) {
        if (!previous_.contains(name)) {
            const char* old = std::getenv(name.c_str());
            previous_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        environment_[name] = value;
        assign(name, value);
    }

    static void assign(const std::string& name, const std::optional<std::string>& value) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }

    void startBus() {
        int addressPipe[2];
        if (pipe2(addressPipe, O_CLOEXEC) != 0) {
            failure_ = "pipe failed";
            return;
        }
        const std::string socket = "unix:path=" + (home_ / "runtime" / "bus").string();
        busPid_ = spawn(
            {"dbus-daemon", "--session", "--nofork", "--address=" + socket, "--print-address=1"},
            addressPipe[1]);
        close(addressPipe[1]);
        std::string address;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (address.find('\n') == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            pollfd descriptor{addressPipe[0], POLLIN, 0};
            if (poll(&descriptor, 1, 100) <= 0)
                continue;
            std::array<char, 256> buffer{};
            const ssize_t count = read(addressPipe[0], buffer.data(), buffer.size());
            if (count <= 0)
                break;
            address.append(buffer.data(), static_cast<std::size_t>(count));
        }
        close(addressPipe[0]);
        if (address.find('\n') == std::string::npos) {
            failure_ = "dbus-daemon named no address";
            return;
        }
        setVariable("DBUS_SESSION_BUS_ADDRESS", address.substr(0, address.find('\n')));
    }

    // Standard output to `out` (-1: /dev/null), with `environment` over this process's; killed
    // if this process dies first.
    static pid_t
    spawn(const std::vector<std::string>& arguments, int out,
          const std::map<std::string, std::optional<std::string>>* environment = nullptr) {
        const pid_t parent = getpid();
        const pid_t pid = fork();
        if (pid != 0)
            return pid;
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(out >= 0 ? out : null, 1);
        dup2(null, 2);
        if (environment)
            for (const auto& [name, value] : *environment)
                assign(name, value);
        std::vector<char*> argv;
        for (const auto& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }

    static void stop(pid_t& pid) {
        if (pid <= 0)
            return;
        ::kill(pid, SIGTERM);
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        pid = -1;
    }

    std::string failure_;
    std::filesystem::path home_;
    std::map<std::string, std::optional<std::string>> previous_;
    // What this session names, "unset" included.
    std::map<std::string, std::optional<std::string>> environment_;
    pid_t busPid_ = -1;
    pid_t managerPid_ = -1;
};

} // namespace ferrow::testing
