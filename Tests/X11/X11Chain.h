#pragma once

// The application's window chain (the registry over the real adapters) on a private X server
// with openbox, and the stand-in X applications that the tests start.

#include "Engine/Windows/WindowRegistry.h"
#include "Foundation/Clock.h"
#include "Foundation/MainQueue.h"
#include "Helpers/System/AXElementStore.h"
#include "Helpers/System/AccessibilityWindowReading.h"
#include "Helpers/System/PrivateAPI.h"
#include "Helpers/System/UnresponsiveApps.h"
#include "Helpers/System/WindowServerListing.h"
#include "Helpers/System/WorkspaceWindowEventSource.h"
#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/QueueDriver.h"
#include "Tests/Support/TestDateProvider.h"
#include "Tests/Support/XServer.h"
#include "X11/X11Desktop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ferrow::testing {

// One running XClient: its process and its windows, in the order its arguments gave them.
struct XApp {
    std::unique_ptr<ChildProcess> process;
    std::vector<xcb_window_t> windows;
    // Kept, since the process forgets it once reaped.
    ProcessID processID = 0;
    ProcessID pid() const { return processID; }
};

inline std::string hex(xcb_window_t window) {
    std::ostringstream text;
    text << "0x" << std::hex << window;
    return text.str();
}

// The X server, the desktop over it, and the main queue on a test clock that the tests drive.
struct X11Fixture {
    explicit X11Fixture(XServer::Options options = {}) : server(options) {
        if (!server.isRunning())
            return;
        auto opened = platform::x11::X11Desktop::open(queue);
        desktop = std::move(opened.desktop);
        reason = opened.reason;
    }

    bool isReady() const { return desktop != nullptr; }

    // Starts an XClient with the windows its arguments describe and waits until the manager
    // lists them all.
    XApp launch(const std::vector<std::string>& arguments) {
        XApp app;
        app.process = std::make_unique<ChildProcess>(FERROW_PROGRAM_XClient, arguments,
                                                     std::map<std::string, std::string>{});
        app.processID = app.process->pid();
        std::size_t windows = 0;
        for (const auto& argument : arguments)
            windows += argument == "--window";
        for (std::size_t i = 0; i < windows; ++i) {
            auto line = app.process->readOutputLine();
            if (line.empty()) {
                ADD_FAILURE() << "XClient printed no window: "
                              << app.process->readRemainingErrors();
                return app;
            }
            app.windows.push_back(static_cast<xcb_window_t>(std::stoul(line)));
        }
        EXPECT_TRUE(waitUntil([&] {
            auto list = desktop->clients().clientList();
            return std::ranges::all_of(app.windows, [&](xcb_window_t window) {
                return std::ranges::find(list, window) != list.end();
            });
        })) << "the manager did not list the windows";
        return app;
    }

    // Hands out the server's events and runs the main queue until nothing is left now.
    void pump() {
        desktop->connection().dispatchEvents();
        runUntilIdle(queue);
    }

    // Pumps until the condition holds or a few seconds have passed (real processes answer).
    bool eventually(const std::function<bool()>& condition,
                    std::chrono::milliseconds timeLimit = std::chrono::seconds(5)) {
        return waitUntil(
            [&] {
                pump();
                return condition();
            },
            timeLimit);
    }

    // Runs an xdotool, wmctrl or xrandr command line; answers whether it succeeded.
    bool run(const std::string& command) { return server.run(command + " >/dev/null 2>&1") == 0; }

    XServer server;
    platform::TestClock clock;
    platform::MainQueue queue{clock};
    std::unique_ptr<platform::x11::X11Desktop> desktop;
    std::string reason;
};

// The registry over the real adapters on the desktop, as the application builds it; background
// jobs run at once on a thread of their own.
struct X11Chain {
    explicit X11Chain(X11Fixture& fixture)
        : fixture(fixture), services(fixture.desktop->services()) {}

    void start() {
        registry.start();
        fixture.pump();
    }

    X11Fixture& fixture;
    platform::DesktopServices services;
    PrivateAPI privateAPI{services.symbols, true};
    std::shared_ptr<AXElementStore> store = std::make_shared<AXElementStore>();
    std::shared_ptr<UnresponsiveApps> unresponsive =
        std::make_shared<UnresponsiveApps>([&clock = fixture.clock] { return clock.now(); });
    AccessibilityWindowReading reading{
        services.accessibility, services.windowServer,           privateAPI, store,
        unresponsive,           static_cast<ProcessID>(getpid())};
    WindowServerListing listing{services.screens, services.windowServer, privateAPI};
    WorkspaceWindowEventSource events{services.accessibility, services.workspace, fixture.queue,
                                      privateAPI, store};
    TestDateProvider dates{Date::fromSecondsSince1970(1'700'000'000)};
    WindowRegistry registry{listing,
                            reading,
                            events,
                            dates,
                            [] { return 0.0; },
                            [](WindowRegistry::Job job) { std::thread(std::move(job)).join(); },
                            WindowRegistry::defaultRunners(fixture.queue).later};
};

} // namespace ferrow::testing

namespace ferrow::platform::cf {
inline void PrintTo(const Rect& rect, std::ostream* out) {
    *out << rect.origin.x << "," << rect.origin.y << " " << rect.size.width << "x"
         << rect.size.height;
}
inline void PrintTo(const Point& point, std::ostream* out) {
    *out << point.x << "," << point.y;
}
} // namespace ferrow::platform::cf

namespace ferrow {
inline void PrintTo(const Rect& rect, std::ostream* out) {
    *out << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height;
}
} // namespace ferrow
