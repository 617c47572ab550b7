/*
 * Starts a desktop in steps that depend on each other: the X server, then the window manager, then
 * one forked process per app, until the manager lists all their windows. A step that fails leaves
 * its reason in failure(), which callers read before they use the desktop. FerrowRun then writes
 * its settings to disk and launches the executable on that display. Its home lies inside the
 * desktop's temporary folder, so the desktop must outlive the run.
 */
#pragma once

// The real `ferrow` executable on a private Xvfb with openbox (bound to no keys, so that only
// Ferrow answers Alt+Tab) and client windows of their own processes, one class per process.

#include "Foundation/UserDefaults.h"
#include "Store/SettingsStore.h"

#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ferrow::bench {

using Clock = std::chrono::steady_clock;

// A program with the given environment added, its input and output on /dev/null; it dies with
// this process.
inline pid_t
spawnProgram(const std::vector<std::string>& arguments,
             const std::vector<std::pair<std::string, std::string>>& environment = {}) {
    // Read before the fork so that the child can compare. If the parent dies before prctl takes
    // effect, no death signal will come, and the changed parent pid is the only sign of it.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    // The parent returns here with the child's pid, or with -1 when the fork failed, which
    // stopProgram ignores.
    if (pid != 0)
        return pid;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(127);
    const int null = open("/dev/null", O_RDWR);
    for (int fd : {0, 1, 2})
        dup2(null, fd);
    for (const auto& [name, value] : environment)
        setenv(name.c_str(), value.c_str(), 1);
    // The pointers lead into the caller's strings, which live until exec replaces the process.
    // execvp needs the closing null to find the end.
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only when execvp failed. _exit skips the exit handlers and buffered output copied
    // from the parent.
    _exit(127);
}

// Returns the raw wait status, or -1 when there was nothing to stop. The wait has no time limit,
// so the signal must be one that ends the program.
inline int stopProgram(pid_t pid, int signal = SIGTERM) {
    int status = -1;
    // kill takes 0 and negative pids as groups of processes, so a pid of -1 from a failed start
    // must not reach it.
    if (pid <= 0)
        return status;
    kill(pid, signal);
    // Reaps the child so that no zombie stays behind, and tries again when a signal interrupts the
    // wait.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// The condition is tested before the clock, so it runs at least once even with a limit of zero.
// After that it is polled about every 5 ms.
template <typename Condition>
bool waitFor(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto deadline = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

inline xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
    // The 0 asks the server to create the atom if it doesn't exist yet. A failed request gives no
    // reply and ends as XCB_NONE.
    auto* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
}

// The length of a root property in 32-bit items, or -1 when it is not there.
inline int rootItems(xcb_connection_t* c, const char* name) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // The length is asked for in 32-bit units, so at most 4096 items are counted. The reply's
    // length is in bytes: 800 bytes make 200 windows.
    auto* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, internAtom(c, name), XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
        nullptr);
    const int items =
        reply && reply->type != XCB_NONE ? xcb_get_property_value_length(reply) / 4 : -1;
    std::free(reply);
    return items;
}

// One app: a process whose `count` normal windows have the class "Bench<app>"; it waits until
// it is killed.
[[noreturn]] inline void runBenchApp(const std::string& display, int app, int count) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c))
        _exit(1);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_atom_t pidAtom = internAtom(c, "_NET_WM_PID");
    const xcb_atom_t nameAtom = internAtom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = internAtom(c, "UTF8_STRING");
    // WM_CLASS holds two strings, instance and class, each ended by a null byte. App 3 gives 14
    // bytes, and size() counts the nulls that a C string would stop at.
    const std::string wmClass =
        "bench" + std::to_string(app) + '\0' + "Bench" + std::to_string(app) + '\0';
    // Taken in the forked child, so each app's windows carry a pid of their own.
    const auto pid = static_cast<std::uint32_t>(getpid());
    for (int i = 0; i < count; ++i) {
        const xcb_window_t window = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root,
                          static_cast<std::int16_t>(app % 40 * 20),
                          static_cast<std::int16_t>(i * 30), 300, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        const std::string title = "App " + std::to_string(app) + " window " + std::to_string(i);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, nameAtom, utf8, 8,
                            static_cast<std::uint32_t>(title.size()), title.data());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            static_cast<std::uint32_t>(wmClass.size()), wmClass.data());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, pidAtom, XCB_ATOM_CARDINAL, 32, 1,
                            &pid);
        xcb_map_window(c, window);
    }
    // Requests wait in xcb's buffer until they are flushed, and the windows must be mapped before
    // this process settles down to wait.
    xcb_flush(c);
    // The events are only thrown away. A null means that the connection broke, as when the server
    // goes, and the process then ends.
    while (xcb_generic_event_t* event = xcb_wait_for_event(c))
        std::free(event);
    _exit(0);
}

// Xvfb, openbox and the apps, for one benchmark.
class BenchDesktop {
public:
    BenchDesktop(int apps, int windowsPerApp) {
        char pattern[] = "/tmp/ferrow-bench-XXXXXX";
        if (!mkdtemp(pattern)) {
            failure_ = "no temporary folder";
            return;
        }
        folder_ = pattern;
        // The manager needs the server's display, so it isn't tried when the server failed. The
        // destructor clears up whatever had started.
        if (!startServer() || !startManager())
            return;
        for (int app = 0; app < apps; ++app) {
            const pid_t pid = fork();
            // runBenchApp never returns, so the child can't go on with the loop and fork apps of
            // its own.
            if (pid == 0) {
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                runBenchApp(display_, app, windowsPerApp);
            }
            apps_.push_back(pid);
        }
        // 20 apps of 10 windows wait for 200 entries. A list that doesn't exist yet counts as -1
        // and keeps the wait going.
        if (!waitFor([&] { return clientCount() >= apps * windowsPerApp; }))
            failure_ = "the manager listed " + std::to_string(clientCount()) + " windows";
    }
    ~BenchDesktop() {
        // Clients stop before the manager and the manager before the server, so none of them loses
        // its display while it is still running.
        for (pid_t pid : apps_)
            stopProgram(pid);
        stopProgram(manager_);
        stopProgram(server_);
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
    int clientCount() const { return rootItems(connection_, "_NET_CLIENT_LIST"); }

private:
    bool startServer() {
        int fds[2];
        if (pipe(fds) != 0)
            return fail("no pipe");
        // The server must not inherit the reading end, while the writing end has to survive exec
        // because its number is on the command line.
        fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        server_ = spawnProgram({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                "1920x1080x24", "-nolisten", "tcp", "-noreset"});
        // With this copy closed, a server that exits early ends the read at once instead of
        // leaving it to the ten-second poll.
        close(fds[1]);
        std::string number;
        char c = 0;
        pollfd ready{fds[0], POLLIN, 0};
        // Reads a byte at a time up to the newline, so "99" and a newline become display ":99".
        // The ten seconds apply to each byte.
        while (poll(&ready, 1, 10'000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty())
            return fail("Xvfb is not available");
        display_ = ":" + number;
        connection_ = xcb_connect(display_.c_str(), nullptr);
        return !xcb_connection_has_error(connection_) || fail("cannot connect to " + display_);
    }

    // A manager with a configuration of its own, which Ferrow's takeover may edit.
    bool startManager() {
        const auto config = folder_ / "openbox.xml";
        std::filesystem::copy_file(std::filesystem::path(FERROW_SOURCE_DIR) / "Tests" / "X11" /
                                       "openbox-nokeys.xml",
                                   config);
        manager_ = spawnProgram({"openbox", "--config-file", config.string()},
                                {{"DISPLAY", display_}, {"HOME", folder_.string()}});
        // The property holds one window, so its length is 1 once the manager has set it and -1
        // before.
        if (!waitFor([&] { return rootItems(connection_, "_NET_SUPPORTING_WM_CHECK") == 1; }))
            return fail("openbox did not start");
        // The check window is named a moment before the manager takes windows in.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return true;
    }

    bool fail(std::string reason) {
        failure_ = std::move(reason);
        return false;
    }

    std::string failure_;
    std::filesystem::path folder_;
    std::string display_;
    xcb_connection_t* connection_ = nullptr;
    // A pid of -1 marks a program that was never started, which the destructor then passes over.
    pid_t server_ = -1;
    pid_t manager_ = -1;
    std::vector<pid_t> apps_;
};

// One run of the executable with a home of its own in which onboarding was completed.
class FerrowRun {
public:
    FerrowRun(const BenchDesktop& desktop, const std::string& name)
        : home_(desktop.folder() / name) {
        // A home left by an earlier run of the same name would carry its state into this one.
        std::filesystem::remove_all(home_);
        // This path must match the XDG_CONFIG_HOME given below, or the program won't find these
        // settings.
        platform::FileUserDefaults defaults(home_ / "config" / "com.ferrow.app" / "defaults.json");
        SettingsStore settings(defaults);
        settings.update([](FerrowSettings& value) { value.hasCompletedOnboarding = true; });
        // The file has to be on disk before the program starts and reads it.
        defaults.flush();
        // Taken before the fork, so times measured from it include starting the process.
        started_ = Clock::now();
        pid_ = spawnProgram({executable()}, {{"DISPLAY", desktop.display()},
                                             {"HOME", home_.string()},
                                             {"XDG_CONFIG_HOME", (home_ / "config").string()},
                                             {"XDG_DATA_HOME", (home_ / "data").string()}});
    }
    ~FerrowRun() { stop(); }
    FerrowRun(const FerrowRun&) = delete;
    FerrowRun& operator=(const FerrowRun&) = delete;

    pid_t pid() const { return pid_; }
    Clock::time_point started() const { return started_; }
    int stop() {
        const int status = stopProgram(pid_);
        // Makes a second call harmless: the destructor's stop after an explicit one does nothing
        // and gets -1.
        pid_ = -1;
        return status;
    }
    // Up once it holds its instance lock.
    bool waitUntilUp() const {
        const auto lock = home_ / "data" / "com.ferrow.app" / "instance.lock";
        return waitFor([&] {
            // Opened without O_CREAT, so the probe fails until the program has made the file.
            const int fd = open(lock.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                return false;
            // A non-blocking flock fails while another process holds the lock, which is the sign
            // waited for. If the probe gets the lock itself, close gives it back.
            const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
            close(fd);
            return held;
        });
    }

    // FERROW_BENCH_EXECUTABLE may name another build, to compare one with the other.
    static std::string executable() {
        const char* other = std::getenv("FERROW_BENCH_EXECUTABLE");
        // An empty variable counts as unset and falls back to the path set at build time.
        return other && *other ? other : FERROW_EXECUTABLE;
    }

private:
    std::filesystem::path home_;
    Clock::time_point started_;
    pid_t pid_ = -1;
};

} // namespace ferrow::bench
