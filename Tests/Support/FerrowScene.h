#pragma once

// The real application as the end-to-end tests start it on a private X server, and the stand-in
// apps they give it. Header only: the programs' paths are known to the test executables.
#include "Foundation/UserDefaults.h"
#include "Store/SettingsStore.h"
#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/TemporaryDirectory.h"
#include "Tests/Support/XServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <map>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace ferrow::testing {

// Settings as onboarding leaves them, where the application started with this home reads them.
inline void completeOnboarding(const TemporaryDirectory& home) {
    platform::FileUserDefaults defaults(home / "config" / "com.ferrow.app" / "defaults.json");
    SettingsStore settings(defaults);
    settings.update([](FerrowSettings& value) { value.hasCompletedOnboarding = true; });
    defaults.flush();
}

#ifdef FERROW_PROGRAM_XClient
// The apps alpha, beta and gamma with one window each ("alpha window", class alpha.alpha), side
// by side; their window ids in that order, none for an app that printed no window.
inline std::vector<unsigned long> openThreeApps(std::vector<std::unique_ptr<ChildProcess>>& apps,
                                                const std::string& display) {
    std::vector<unsigned long> windows;
    for (const char* name : {"alpha", "beta", "gamma"}) {
        const auto place = apps.size();
        auto& app = apps.emplace_back(std::make_unique<ChildProcess>(
            FERROW_PROGRAM_XClient,
            std::vector<std::string>{"--window", "--title", std::string(name) + " window",
                                     "--class", std::string(name) + "." + name, "--geometry",
                                     "500x360+" + std::to_string(80 + 150 * place) + "+" +
                                         std::to_string(60 + 80 * place)},
            std::map<std::string, std::string>{{"DISPLAY", display}}));
        const auto line = app->readOutputLine();
        if (line.empty()) {
            ADD_FAILURE() << name << " opened no window: " << app->readRemainingErrors();
            return windows;
        }
        windows.push_back(std::stoul(line));
    }
    return windows;
}
#endif

#ifdef FERROW_EXECUTABLE
// The application on the display, with the home's folders, on X whatever the test runs under.
inline std::unique_ptr<ChildProcess> startFerrow(const TemporaryDirectory& home,
                                                 const std::string& display,
                                                 const std::vector<std::string>& arguments = {}) {
    // Qt's session-bus lookup leaves memory that the leak checker would report at exit.
    return std::make_unique<ChildProcess>(
        FERROW_EXECUTABLE, arguments,
        std::map<std::string, std::string>{{"DISPLAY", display},
                                           {"QT_QPA_PLATFORM", "xcb"},
                                           {"XDG_CONFIG_HOME", (home / "config").string()},
                                           {"XDG_DATA_HOME", (home / "data").string()},
                                           {"ASAN_OPTIONS", "detect_leaks=0"}});
}
#endif

// Whether Ferrow's switcher panel shows on the server.
inline bool panelVisible(const XServer& server) {
    return !server.output("xdotool search --onlyvisible --name '^Ferrow Switcher$'").empty();
}

// Whether the running application answers Alt-Tab: held until the panel shows (the shortcut is
// registered once the application has read its windows), then the session is cancelled.
inline bool answersAltTab(const XServer& server) {
    using namespace std::chrono_literals;
    auto run = [&](const std::string& command) { return server.run(command + " >/dev/null 2>&1"); };
    const bool shown = waitUntil(
        [&] {
            run("xdotool keydown alt key Tab");
            if (waitUntil([&] { return panelVisible(server); }, 1500ms))
                return true;
            run("xdotool keyup alt");
            return false;
        },
        20s);
    run("xdotool key Escape keyup alt");
    return shown && waitUntil([&] { return !panelVisible(server); });
}

// Stops the application as the system would at logout: it ends cleanly, with status 0.
inline void expectCleanStop(ChildProcess& ferrow) {
    ferrow.kill(SIGTERM);
    const int status = ferrow.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

} // namespace ferrow::testing
