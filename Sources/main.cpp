// The executable: guard mode, or the application on the X11 desktop it was started on.
#include "App/MainQueuePump.h"
#include "DesktopBackend.h"
#include "Foundation/Clock.h"
#include "Helpers/DataDirectory.h"
#include "Helpers/GuardMode.h"
#include "Helpers/LaunchArguments.h"
#include "Helpers/ReopenChannel.h"
#include "Helpers/SingleInstance.h"
#include "Helpers/System/PrivateAPI.h"
#include "PalemDesign/Environment/Appearance.h"
#include "Process/SignalWatcher.h"
#include "Views/App/AppDelegate.h"
#include "Views/Highlight/GlowOverlay.h"
#include "Views/Shared/AppIconProvider.h"
#include "X11/X11SystemSwitcher.h"

#include <QApplication>
#include <QSocketNotifier>

#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <thread>
#include <utility>

using namespace ferrow;

namespace {

// Qt's X platform ends the process with status 1 from inside its event loop when it finds the
// display gone, before the loop returns. The exit handler then runs the app's own stop (once:
// it may have run already) and ends with the app's status instead.
std::function<void()> stopAtExit;

void stopOnExit() {
    if (auto stop = std::exchange(stopAtExit, {}))
        stop();
}

int runApplication(int argc, char** argv) {
    platform::ContinuousClock clock;
    platform::MainQueue queue{clock};
    // Watched from the start: a signal that comes while the services are built waits on the
    // main queue and stops them once the event loop runs.
    bool signalled = false;
    std::function<void()> stop;
    platform::process::SignalWatcher watcher(queue, [&](int) {
        signalled = true;
        if (stop)
            stop();
    });
    const auto lock = stopIfAlreadyRunning();

    // Asked before Qt starts: its X platform would end the process without a word.
    auto opened = DesktopBackend::open(queue);
    if (!opened.backend) {
        std::cerr << DesktopBackend::noDisplayMessage << '\n';
        return 1;
    }
    auto& backend = *opened.backend;

    QApplication application(argc, argv);
    std::atexit(stopOnExit);
    QApplication::setQuitOnLastWindowClosed(
        AppDelegate::applicationShouldTerminateAfterLastWindowClosed());
    MainQueuePump pump(queue);
    palem::Appearance appearance;
    // Apps whose desktop file names no icon show the one their windows carry.
    AppIconProvider::shared().setWindowIcons([&backend](const std::string& bundleID, int side) {
        return backend.windowIcon(bundleID, side);
    });
    GlowOverlay glow;
    AppDelegate delegate(backend.environment(&glow), {.terminate = [] { QApplication::exit(0); }});

    // A signal, the X server going away, Quit or the end of the event loop: the core stops once.
    bool stopped = false;
    stop = [&] {
        if (std::exchange(stopped, true))
            return;
        delegate.applicationWillTerminate();
        backend.flush();
        QApplication::exit(0);
    };
    backend.setOnConnectionLost(stop);
    stopAtExit = [&, mainThread = std::this_thread::get_id()] {
        // The services are the main thread's: from another thread the exit stays Qt's.
        if (std::this_thread::get_id() != mainThread || !backend.isDisplayLost())
            return;
        stop();
        std::_Exit(0);
    };
    delegate.applicationDidFinishLaunching();
    if (signalled)
        queue.post(stop);
    // Opening Ferrow again while it runs reaches this instance here, on the main thread.
    const auto reopen = ReopenListener::listen(
        reopenSocket(makeDataDirectory()),
        [&delegate](const ReopenRequest& request) { delegate.handleReopenRequest(request); });
    std::unique_ptr<QSocketNotifier> reopenNotifier;
    if (reopen) {
        reopenNotifier =
            std::make_unique<QSocketNotifier>(reopen->descriptor(), QSocketNotifier::Read);
        QObject::connect(reopenNotifier.get(), &QSocketNotifier::activated,
                         [&reopen] { reopen->acceptPending(); });
    }

    const int status = application.exec();
    stopAtExit = {};
    stop();
    AppIconProvider::shared().setWindowIcons({});
    return status;
}

} // namespace

int main(int argc, char** argv) {
    const auto& arguments = LaunchArguments::current();
    if (const auto guarded = arguments.guardedPID()) {
        // The window manager's bindings come back through the same code as in the app, over
        // a connection of the guard's own to the display it was started on.
        auto switcher = platform::x11::X11SystemSwitcher::open(nullptr, makeDataDirectory());
        PrivateAPI api(*switcher, !arguments.noPrivateAPI());
        return runGuardMode(*guarded, api);
    }
    return runApplication(argc, argv);
}
