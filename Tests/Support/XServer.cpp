/*
 * Runs Xvfb, and openbox on it when asked, as child processes for the length of a test. The
 * constructor starts the server, reads its display number from a pipe, puts it in DISPLAY and only
 * then starts the window manager, which inherits that variable. A step that fails leaves its
 * reason in failure_ and ends the start. The destructor stops whichever children exist and puts
 * DISPLAY back, so it also clears up after a start that got halfway. DISPLAY belongs to the whole
 * process, so objects that overlap must end in reverse order for the right value to return.
 */
#include "Tests/Support/XServer.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ferrow::testing {
namespace {

// Granted separately to the display number, the manager's announcement, its listing of the probe
// and the probe's removal, so a slow start may take longer in total.
constexpr auto kStartTimeLimit = std::chrono::seconds(10);

// Starts a program with its standard streams on /dev/null. It is killed if this process dies
// first (a crashing test), so that no server outlives its test.
pid_t spawn(const std::vector<std::string>& arguments) {
    // Built before the fork, so that the child allocates nothing between fork and execvp, when
    // another thread might have held the allocator's lock.
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A parent that died before prctl took effect sends no signal; the changed parent pid gives
    // that case away.
    if (getppid() != parent)
        _exit(127);
    int null = open("/dev/null", O_RDWR);
    for (int fd : {0, 1, 2})
        dup2(null, fd);
    // Returns only on failure, when the caller already holds a valid pid. A missing program
    // therefore shows later: as end of file on the display pipe for Xvfb, as a timeout for
    // openbox.
    execvp(argv[0], argv.data());
    _exit(127);
}

// Asks the process to end and blocks until it has, which also reaps it. The pid becomes -1, so a
// second call does nothing.
void stop(pid_t& pid) {
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    pid = -1;
}

// Reads what the server writes to -displayfd: its display number and a line feed.
std::string readLine(int fd, std::chrono::steady_clock::time_point deadline) {
    std::string line;
    while (line.find('\n') == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return {};
        pollfd descriptor{fd, POLLIN, 0};
        // A timeout or an interrupted poll goes back to the check of the time left.
        if (poll(&descriptor, 1, static_cast<int>(left.count())) <= 0)
            continue;
        std::array<char, 32> buffer{};
        ssize_t count = read(fd, buffer.data(), buffer.size());
        // End of file: the server exited before it named a display. The caller sees the same empty
        // string as on a timeout.
        if (count <= 0)
            return {};
        line.append(buffer.data(), static_cast<std::size_t>(count));
    }
    return line.substr(0, line.find('\n'));
}

// Reads one 32-bit unit. A failed request, such as one for a window that is gone, and a property
// of another type or format all give nullopt.
std::optional<xcb_window_t> windowProperty(xcb_connection_t* connection, xcb_window_t window,
                                           xcb_atom_t property) {
    auto cookie = xcb_get_property(connection, 0, window, property, XCB_ATOM_WINDOW, 0, 1);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (reply == nullptr)
        return std::nullopt;
    std::optional<xcb_window_t> value;
    if (reply->type == XCB_ATOM_WINDOW && reply->format == 32 &&
        xcb_get_property_value_length(reply) >= 4)
        value = *static_cast<xcb_window_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return value;
}

} // namespace

XServer::XServer(Options options) {
    // Kept as an optional, because a variable that was unset must be unset again, not set to an
    // empty string.
    if (const char* display = std::getenv("DISPLAY"))
        previousDisplay_ = display;
    if (!startServer())
        return;
    setenv("DISPLAY", display_.c_str(), 1);
    if (options.windowManager && !startWindowManager(options.defaultWindowManagerConfiguration))
        return;
}

XServer::~XServer() {
    stop(windowManagerPid_);
    stop(serverPid_);
    if (previousDisplay_)
        setenv("DISPLAY", previousDisplay_->c_str(), 1);
    else
        unsetenv("DISPLAY");
}

bool XServer::startServer() {
    int displayPipe[2];
    if (pipe(displayPipe) != 0) {
        failure_ = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    // The read end closes in the child at exec; the write end stays inheritable, since Xvfb needs
    // it for -displayfd.
    fcntl(displayPipe[0], F_SETFD, FD_CLOEXEC);
    serverPid_ =
        spawn({"Xvfb", "-displayfd", std::to_string(displayPipe[1]), "-screen", "0", "1280x800x24",
               "+extension", "Composite", "+extension", "RANDR", "-nolisten", "tcp", "-noreset"});
    // With this copy open, readLine would see no end of file if Xvfb died, and would wait out its
    // whole limit.
    close(displayPipe[1]);
    if (serverPid_ <= 0) {
        close(displayPipe[0]);
        failure_ = "cannot start Xvfb";
        return false;
    }
    std::string number =
        readLine(displayPipe[0], std::chrono::steady_clock::now() + kStartTimeLimit);
    close(displayPipe[0]);
    if (number.empty()) {
        failure_ = "Xvfb named no display";
        stop(serverPid_);
        return false;
    }
    display_ = ":" + number;
    return true;
}

bool XServer::startWindowManager(bool defaultConfiguration) {
    std::vector<std::string> arguments{"openbox"};
    if (!defaultConfiguration)
        arguments.insert(arguments.end(),
                         {"--config-file", FERROW_SOURCE_DIR "/Tests/X11/openbox-nokeys.xml"});
    windowManagerPid_ = spawn(arguments);
    if (windowManagerPid_ <= 0) {
        failure_ = "cannot start openbox";
        return false;
    }
    // On a timeout both processes stay up until the destructor, but failure_ makes isRunning()
    // false.
    if (!waitForWindowManager()) {
        failure_ = "openbox did not announce itself";
        return false;
    }
    return true;
}

// The manager names its check window before it takes new windows in; a probe window that it
// lists shows that it does. A probe mapped too early is never taken, so it is mapped again.
bool XServer::waitForWindowManager() {
    xcb_connection_t* connection = xcb_connect(display_.c_str(), nullptr);
    bool managing = false;
    if (xcb_connection_has_error(connection) == 0) {
        xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        auto atom = [&](const char* name) {
            auto* reply = xcb_intern_atom_reply(
                connection,
                xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                nullptr);
            xcb_atom_t value = reply ? reply->atom : XCB_NONE;
            std::free(reply);
            return value;
        };
        const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
        const xcb_atom_t clientList = atom("_NET_CLIENT_LIST");
        bool announced = waitUntil(
            [&] {
                auto window = windowProperty(connection, root, check);
                // The named window must carry the same property naming itself. A value left on the
                // root by a manager that is gone fails this, as its window no longer answers.
                return window && windowProperty(connection, *window, check) == window;
            },
            kStartTimeLimit);
        xcb_window_t probe = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        auto listed = [&] {
            auto cookie =
                xcb_get_property(connection, 0, root, clientList, XCB_ATOM_WINDOW, 0, 4096);
            auto* reply = xcb_get_property_reply(connection, cookie, nullptr);
            bool found = false;
            if (reply) {
                auto* windows = static_cast<xcb_window_t*>(xcb_get_property_value(reply));
                // The length is in bytes and each window id takes 4, so 12 bytes are 3 windows.
                int count = xcb_get_property_value_length(reply) / 4;
                found = std::find(windows, windows + count, probe) != windows + count;
            }
            std::free(reply);
            return found;
        };
        managing = announced && waitUntil(
                                    [&] {
                                        // Unmapping first makes each round a fresh map request;
                                        // mapping a window that is already mapped would do
                                        // nothing. The manager then has 200 ms to list the probe
                                        // before the next round.
                                        xcb_unmap_window(connection, probe);
                                        xcb_map_window(connection, probe);
                                        xcb_flush(connection);
                                        return waitUntil(listed, std::chrono::milliseconds(200));
                                    },
                                    kStartTimeLimit);
        xcb_destroy_window(connection, probe);
        // Gone from the list before the tests look at it.
        waitUntil([&] { return !listed(); }, kStartTimeLimit);
    }
    xcb_disconnect(connection);
    return managing;
}

void XServer::stopWindowManager() {
    stop(windowManagerPid_);
}

void XServer::stopServer() {
    // Once stopped, isRunning() is false though failure_ stays empty, and DISPLAY keeps the old
    // name until the destructor.
    stop(serverPid_);
    // The manager ends with its server.
    stop(windowManagerPid_);
}

int XServer::run(const std::string& command) const {
    // system() returns a wait status, not the exit code: "exit 3" gives 3 after decoding, and a
    // shell ended by a signal gives -1.
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string XServer::output(const std::string& command) const {
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return text;
    std::array<char, 4096> buffer{};
    // fread returns 0 at the end of the output, which ends the loop. The command's exit status is
    // dropped, so a failing command is told only by its text.
    while (std::size_t count = std::fread(buffer.data(), 1, buffer.size(), pipe))
        text.append(buffer.data(), count);
    pclose(pipe);
    return text;
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeLimit) {
    auto deadline = std::chrono::steady_clock::now() + timeLimit;
    // The condition is tested before the clock, so it runs at least once even with a zero limit,
    // and once more after the last sleep.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace ferrow::testing
