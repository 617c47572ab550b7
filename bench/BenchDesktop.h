#pragma once

// A private Xvfb with openbox and client windows, each app a process of its own that answers
// _NET_WM_PING, for the benchmarks of the X11 backend.

#include <xcb/xcb.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace ferrow::bench {

inline pid_t spawn(std::vector<std::string> arguments) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd : {0, 1, 2})
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd ? O_WRONLY : O_RDONLY, 0);
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

inline xcb_atom_t intern(xcb_connection_t* c, const char* name) {
    auto* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
}

// One app: a process with `count` normal windows that answers pings until it is killed.
[[noreturn]] inline void runApp(const std::string& display, int app, int count, bool painted) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c))
        _exit(1);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_atom_t protocols = intern(c, "WM_PROTOCOLS");
    const xcb_atom_t ping = intern(c, "_NET_WM_PING");
    const xcb_atom_t pidAtom = intern(c, "_NET_WM_PID");
    const xcb_atom_t nameAtom = intern(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = intern(c, "UTF8_STRING");
    const xcb_atom_t typeAtom = intern(c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t normal = intern(c, "_NET_WM_WINDOW_TYPE_NORMAL");
    const std::string wmClass =
        "bench" + std::to_string(app) + '\0' + "Bench" + std::to_string(app) + '\0';
    const std::uint32_t pid = static_cast<std::uint32_t>(getpid());
    for (int i = 0; i < count; ++i) {
        xcb_window_t window = xcb_generate_id(c);
        const auto x = static_cast<std::int16_t>(app % 40 * 40 + i * 7);
        const auto y = static_cast<std::int16_t>(app / 40 * 40 + i * 30);
        // Painted windows come in a few sizes and a colour each, as real clients draw them.
        const auto width = static_cast<std::uint16_t>(painted ? 480 + app % 5 * 80 : 400);
        const auto height = static_cast<std::uint16_t>(painted ? 360 + app % 4 * 60 : 300);
        const std::uint32_t colour = 0x203040u + static_cast<std::uint32_t>(app) * 0x050B11u;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, x, y, width, height, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          painted ? std::uint32_t{XCB_CW_BACK_PIXEL} : 0u,
                          painted ? &colour : nullptr);
        const std::string title = "Bench " + std::to_string(app) + " window " + std::to_string(i);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, nameAtom, utf8, 8,
                            static_cast<std::uint32_t>(title.size()), title.data());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            static_cast<std::uint32_t>(wmClass.size()), wmClass.data());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, pidAtom, XCB_ATOM_CARDINAL, 32, 1,
                            &pid);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, typeAtom, XCB_ATOM_ATOM, 32, 1,
                            &normal);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, protocols, XCB_ATOM_ATOM, 32, 1,
                            &ping);
        xcb_map_window(c, window);
    }
    xcb_flush(c);
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
        if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE && message->type == protocols &&
            message->data.data32[0] == ping) {
            message->window = screen->root;
            xcb_send_event(c, 0, screen->root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY |
                               XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                           reinterpret_cast<const char*>(message));
            xcb_flush(c);
        }
        std::free(event);
    }
    _exit(0);
}

// What a desktop holds.
struct DesktopPlan {
    int apps = 20;
    int windowsPerApp = 10;
    bool painted = false;
    // Openbox's configuration file; none for its own, which binds Alt-Tab.
    std::string managerConfig;
};

// Xvfb, openbox and the apps, each app a process of its own.
class Desktop {
public:
    explicit Desktop(const DesktopPlan& plan) { start(plan); }
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    const std::string& failure() const { return failure_; }
    const std::string& display() const { return display_; }
    int windowCount() const { return windows_; }

    ~Desktop() {
        for (pid_t pid : apps_)
            stop(pid);
        stop(manager_);
        stop(server_);
    }

private:
    void start(const DesktopPlan& plan) {
        int pipe[2];
        if (::pipe(pipe) != 0) {
            failure_ = "no pipe";
            return;
        }
        fcntl(pipe[0], F_SETFD, FD_CLOEXEC);
        server_ = spawn({"Xvfb", "-displayfd", std::to_string(pipe[1]), "-screen", "0",
                         "1920x1080x24", "-nolisten", "tcp", "-noreset"});
        close(pipe[1]);
        std::string number;
        pollfd ready{pipe[0], POLLIN, 0};
        std::array<char, 16> buffer{};
        if (server_ > 0 && poll(&ready, 1, 10'000) > 0) {
            auto count = read(pipe[0], buffer.data(), buffer.size());
            if (count > 0)
                number.assign(buffer.data(), static_cast<std::size_t>(count));
        }
        close(pipe[0]);
        if (number.empty() || number[0] < '0' || number[0] > '9') {
            failure_ = "Xvfb is not available";
            return;
        }
        display_ = ":" + number.substr(0, number.find('\n'));
        setenv("DISPLAY", display_.c_str(), 1);
        manager_ = plan.managerConfig.empty()
                       ? spawn({"openbox"})
                       : spawn({"openbox", "--config-file", plan.managerConfig});
        if (manager_ <= 0 || !waitFor([&] { return managerIsUp(); })) {
            failure_ = "openbox did not start";
            return;
        }
        if (!waitFor([&] { return managesAProbe(); })) {
            failure_ = "openbox takes no windows";
            return;
        }
        for (int app = 0; app < plan.apps; ++app) {
            pid_t pid = fork();
            if (pid == 0)
                runApp(display_, app, plan.windowsPerApp, plan.painted);
            apps_.push_back(pid);
        }
        if (!waitFor([&] { return clientCount() >= plan.apps * plan.windowsPerApp; }))
            failure_ =
                "the manager listed " + std::to_string(clientCount()) + " windows on " + display_;
        windows_ = clientCount();
    }

public:
    template <typename Condition> static bool waitFor(Condition condition) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

private:
    // The length of a root property, in 32-bit items.
    std::uint32_t rootLongs(const char* name) const {
        xcb_connection_t* c = xcb_connect(display_.c_str(), nullptr);
        std::uint32_t length = 0;
        if (!xcb_connection_has_error(c)) {
            xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
            auto* reply = xcb_get_property_reply(
                c,
                xcb_get_property(c, 0, root, intern(c, name), XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
                nullptr);
            if (reply)
                length = static_cast<std::uint32_t>(xcb_get_property_value_length(reply) / 4);
            std::free(reply);
        }
        xcb_disconnect(c);
        return length;
    }

    // The manager's check window names itself once the manager is fully up.
    bool managerIsUp() const {
        xcb_connection_t* c = xcb_connect(display_.c_str(), nullptr);
        bool up = false;
        if (!xcb_connection_has_error(c)) {
            const xcb_atom_t check = intern(c, "_NET_SUPPORTING_WM_CHECK");
            auto windowOn = [&](xcb_window_t window) -> xcb_window_t {
                auto* reply = xcb_get_property_reply(
                    c, xcb_get_property(c, 0, window, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
                xcb_window_t named = XCB_NONE;
                if (reply && xcb_get_property_value_length(reply) == 4)
                    named = *static_cast<xcb_window_t*>(xcb_get_property_value(reply));
                std::free(reply);
                return named;
            };
            xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
            xcb_window_t named = windowOn(root);
            up = named != XCB_NONE && windowOn(named) == named;
        }
        xcb_disconnect(c);
        return up;
    }

    // The manager names its check window before it takes windows in: a probe that it lists
    // shows that it does. One mapped too early is never taken, so each try maps it afresh.
    bool managesAProbe() const {
        xcb_connection_t* c = xcb_connect(display_.c_str(), nullptr);
        bool listed = false;
        if (!xcb_connection_has_error(c)) {
            xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
            xcb_window_t probe = xcb_generate_id(c);
            xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 1, 1, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
            xcb_map_window(c, probe);
            xcb_flush(c);
            const int before = clientCount();
            for (int i = 0; i < 10 && !listed; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                listed = clientCount() > before;
            }
        }
        // The probe goes with its connection.
        xcb_disconnect(c);
        waitFor([&] { return clientCount() == 0; });
        return listed;
    }

    int clientCount() const { return static_cast<int>(rootLongs("_NET_CLIENT_LIST")); }

public:
    static void stop(pid_t pid) {
        if (pid <= 0)
            return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }

private:
    std::string failure_;
    std::string display_;
    pid_t server_ = -1;
    pid_t manager_ = -1;
    std::vector<pid_t> apps_;
    int windows_ = 0;
};

} // namespace ferrow::bench
