// The executable: guard mode, or the application on the X11 desktop it was started on.
#include "App/MainQueuePump.h"
#include "CompositionRoot.h"
#include "DesktopBackend.h"
#include "Engine/Switcher/SwitcherCoordinator.h"
#include "Foundation/Clock.h"
#include "Helpers/GuardMode.h"
#include "Helpers/LaunchArguments.h"
#include "Helpers/SingleInstance.h"
#include "Helpers/System/CarbonTriggerSource.h"
#include "Helpers/System/PrivateAPI.h"
#include "Models/SwitcherConfig.h"
#include "Process/SignalWatcher.h"
#include "Store/SettingsStore.h"
#include "Views/Highlight/GlowOverlay.h"

#include <QApplication>

#include <functional>
#include <iostream>

using namespace ferrow;

namespace {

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
    QApplication::setQuitOnLastWindowClosed(false);
    MainQueuePump pump(queue);
    GlowOverlay glow;
    CompositionRoot root(backend.environment(&glow));

    // A signal, the X server going away, or the end of the event loop: the core stops once.
    bool stopped = false;
    stop = [&] {
        if (std::exchange(stopped, true))
            return;
        root.coordinator().stop();
        backend.flush();
        QApplication::exit(0);
    };
    backend.setOnConnectionLost(stop);
    if (signalled)
        queue.post(stop);

    const auto& arguments = LaunchArguments::current();
    if (root.settings().current().hasCompletedOnboarding && arguments.opensSwitcher()) {
        if (const auto& trigger = root.triggers().onTrigger())
            trigger(SwitcherConfig::allWindowsID());
    }
    const int status = application.exec();
    stop();
    return status;
}

} // namespace

int main(int argc, char** argv) {
    const auto& arguments = LaunchArguments::current();
    if (const auto guarded = arguments.guardedPID()) {
        // On X no system switcher can be switched off, so the guard only waits.
        platform::privatefunctions::NoSymbols symbols;
        PrivateAPI api(symbols, !arguments.noPrivateAPI());
        return runGuardMode(*guarded, api);
    }
    return runApplication(argc, argv);
}
