#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>

namespace ferrow::testing {

// A private X server for one test program: Xvfb on a free display with Composite and RandR,
// and openbox on it, with the tests' configuration (no key bindings, two desktops) unless the
// default one is asked for. DISPLAY names it for this process and its children while it runs.
class XServer {
public:
    struct Options {
        bool windowManager = true;
        bool defaultWindowManagerConfiguration = false;
    };

    XServer() : XServer(Options{}) {}
    explicit XServer(Options options);
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    ~XServer();

    // Empty when the server (and its window manager) came up; else what went wrong.
    const std::string& failure() const { return failure_; }
    bool isRunning() const { return failure_.empty() && serverPid_ > 0; }
    // ":N".
    const std::string& display() const { return display_; }

    // Ends the window manager or the whole server early, for tests of what follows.
    void stopWindowManager();
    void stopServer();

    // A shell command with this display; its exit status.
    int run(const std::string& command) const;
    // Its standard output.
    std::string output(const std::string& command) const;

private:
    bool startServer();
    bool startWindowManager(bool defaultConfiguration);
    bool waitForWindowManager();

    std::string failure_;
    std::string display_;
    std::optional<std::string> previousDisplay_;
    pid_t serverPid_ = -1;
    pid_t windowManagerPid_ = -1;
};

// Polls the condition until it holds or the time is up (real processes are involved, so the
// wait is on the real clock); answers whether it held.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeLimit = std::chrono::seconds(5));

} // namespace ferrow::testing
