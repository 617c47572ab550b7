#pragma once

// A private Xvfb with openbox and client windows, each app a process of its own, for the
// benchmarks that need a managed desktop.

#include "bench/BenchXvfb.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ferrow::bench {

inline xcb_atom_t intern(xcb_connection_t* c, const char* name) {
    auto* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
}

// The length of a root property in 32-bit items, or -1 when it is not there.
inline int rootItems(xcb_connection_t* c, const char* name) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, intern(c, name), XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
        nullptr);
    const int items =
        reply && reply->type != XCB_NONE ? xcb_get_property_value_length(reply) / 4 : -1;
    std::free(reply);
    return items;
}

// How the apps' windows look to the switcher.
enum class Clients {
    // A class, a title and a pid, and nothing that invites a ping.
    bare,
    // Normal windows that answer _NET_WM_PING, as toolkit clients do.
    answering,
    // Answering windows painted in a colour each and in a few sizes, as real clients draw them.
    painted,
};

// One app: a process whose `count` windows have the class "Bench<app>"; it runs until it is
// killed.
[[noreturn]] inline void runApp(const std::string& display, int app, int count, Clients clients) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c))
        _exit(1);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const bool bare = clients == Clients::bare;
    const bool painted = clients == Clients::painted;
    const xcb_atom_t protocols = intern(c, "WM_PROTOCOLS");
    const xcb_atom_t ping = intern(c, "_NET_WM_PING");
    const xcb_atom_t pidAtom = intern(c, "_NET_WM_PID");
    const xcb_atom_t nameAtom = intern(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = intern(c, "UTF8_STRING");
    const xcb_atom_t typeAtom = intern(c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t normal = intern(c, "_NET_WM_WINDOW_TYPE_NORMAL");
    const std::string wmClass =
        "bench" + std::to_string(app) + '\0' + "Bench" + std::to_string(app) + '\0';
    const auto pid = static_cast<std::uint32_t>(getpid());
    for (int i = 0; i < count; ++i) {
        const xcb_window_t window = xcb_generate_id(c);
        const auto x = static_cast<std::int16_t>(bare ? app % 40 * 20 : app % 40 * 40 + i * 7);
        const auto y = static_cast<std::int16_t>(bare ? i * 30 : app / 40 * 40 + i * 30);
        const auto width = static_cast<std::uint16_t>(bare      ? 300
                                                      : painted ? 480 + app % 5 * 80
                                                                : 400);
        const auto height = static_cast<std::uint16_t>(bare      ? 200
                                                       : painted ? 360 + app % 4 * 60
                                                                 : 300);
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
        if (!bare) {
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, typeAtom, XCB_ATOM_ATOM, 32, 1,
                                &normal);
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, protocols, XCB_ATOM_ATOM, 32, 1,
                                &ping);
        }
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
    Clients clients = Clients::answering;
    // Openbox bound to no keys, so that only Ferrow answers Alt+Tab; otherwise its own
    // configuration, which binds Alt-Tab.
    bool keylessManager = false;
};

// Xvfb, openbox and the apps, with a temporary folder that goes with them.
class BenchDesktop {
public:
    explicit BenchDesktop(const DesktopPlan& plan) : server_("1920x1080x24") { start(plan); }
    ~BenchDesktop() {
        for (pid_t pid : apps_)
            stopProgram(pid);
        stopProgram(manager_);
        if (connection_)
            xcb_disconnect(connection_);
        std::error_code ignored;
        if (!folder_.empty())
            std::filesystem::remove_all(folder_, ignored);
    }
    BenchDesktop(const BenchDesktop&) = delete;
    BenchDesktop& operator=(const BenchDesktop&) = delete;

    const std::string& failure() const { return failure_; }
    const std::string& display() const { return display_; }
    const std::filesystem::path& folder() const { return folder_; }
    xcb_connection_t* connection() const { return connection_; }
    int clientCount() const { return std::max(0, rootItems(connection_, "_NET_CLIENT_LIST")); }

private:
    void start(const DesktopPlan& plan) {
        char pattern[] = "/tmp/ferrow-bench-XXXXXX";
        if (!mkdtemp(pattern)) {
            failure_ = "no temporary folder";
            return;
        }
        folder_ = pattern;
        if (!server_.display()) {
            failure_ = "Xvfb is not available";
            return;
        }
        display_ = *server_.display();
        // The process's own X clients find the server too.
        setenv("DISPLAY", display_.c_str(), 1);
        connection_ = xcb_connect(display_.c_str(), nullptr);
        if (xcb_connection_has_error(connection_)) {
            failure_ = "cannot connect to " + display_;
            return;
        }
        if (!startManager(plan.keylessManager))
            return;
        for (int app = 0; app < plan.apps; ++app) {
            const pid_t pid = fork();
            if (pid == 0) {
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                runApp(display_, app, plan.windowsPerApp, plan.clients);
            }
            apps_.push_back(pid);
        }
        if (!waitFor([&] { return clientCount() >= plan.apps * plan.windowsPerApp; }))
            failure_ =
                "the manager listed " + std::to_string(clientCount()) + " windows on " + display_;
    }

    // The manager in a home of its own; a configuration it is given is copied there, so that
    // nothing run on the desktop edits the one in the source tree.
    bool startManager(bool keyless) {
        std::vector<std::string> arguments{"openbox"};
        if (keyless) {
            const auto config = folder_ / "openbox.xml";
            std::filesystem::copy_file(std::filesystem::path(FERROW_SOURCE_DIR) / "Tests" / "X11" /
                                           "openbox-nokeys.xml",
                                       config);
            arguments.insert(arguments.end(), {"--config-file", config.string()});
        }
        manager_ = spawnProgram(arguments, {{"DISPLAY", display_}, {"HOME", folder_.string()}});
        if (manager_ <= 0 || !waitFor([&] { return managerIsUp(); }))
            return fail("openbox did not start");
        if (!waitFor([&] { return managesAProbe(); }))
            return fail("openbox takes no windows");
        return true;
    }

    // The manager's check window names itself once the manager is fully up.
    bool managerIsUp() const {
        const xcb_atom_t check = intern(connection_, "_NET_SUPPORTING_WM_CHECK");
        auto windowOn = [&](xcb_window_t window) -> xcb_window_t {
            auto* reply = xcb_get_property_reply(
                connection_, xcb_get_property(connection_, 0, window, check, XCB_ATOM_WINDOW, 0, 1),
                nullptr);
            xcb_window_t named = XCB_NONE;
            if (reply && xcb_get_property_value_length(reply) == 4)
                named = *static_cast<xcb_window_t*>(xcb_get_property_value(reply));
            std::free(reply);
            return named;
        };
        const xcb_window_t named =
            windowOn(xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root);
        return named != XCB_NONE && windowOn(named) == named;
    }

    // The manager names its check window before it takes windows in: a probe that it lists
    // shows that it does. One mapped too early is never taken, so each try maps it afresh.
    bool managesAProbe() const {
        xcb_connection_t* c = xcb_connect(display_.c_str(), nullptr);
        bool listed = false;
        if (!xcb_connection_has_error(c)) {
            const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
            const xcb_window_t probe = xcb_generate_id(c);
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

    bool fail(std::string reason) {
        failure_ = std::move(reason);
        return false;
    }

    Xvfb server_;
    std::string failure_;
    std::filesystem::path folder_;
    std::string display_;
    xcb_connection_t* connection_ = nullptr;
    pid_t manager_ = -1;
    std::vector<pid_t> apps_;
};

} // namespace ferrow::bench
