// The application's guard mode, and an application that starts it, over the simulated desktop's
// private functions; the symbolic hot keys live in the file that FERROW_SYMBOLIC_HOT_KEYS names,
// so that both processes and the test see them.
//
//   GuardProgram --guard <pid>              guard mode, started exactly as the guard launcher does
//   GuardProgram --parent [--hostile-signals]
//       Starts the guard and switches the system switcher off, as the takeover does, and prints
//       "guard <pid>" (or "no guard"). At the end of its input it stops the guard, prints
//       "stopped" and stays until it is killed, so that only the stop can end the guard. With
//       --hostile-signals it first ignores SIGTERM, SIGINT and SIGHUP and blocks every signal, as
//       an application whose shell handles them itself does.
#include "Helpers/GuardMode.h"
#include "Helpers/LaunchArguments.h"
#include "Helpers/System/PrivateAPI.h"
#include "Helpers/System/ProcessSwitcherGuard.h"
#include "Helpers/System/SystemNativeSwitcher.h"
#include "Process/SystemProcesses.h"
#include "SimulatedDesktop/SimulatedDesktop.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

void makeSignalsHostile() {
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        std::signal(signal, SIG_IGN);
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, nullptr);
}

int runParent(const ferrow::PrivateAPI& api, bool hostileSignals) {
    if (hostileSignals)
        makeSignalsHostile();
    ferrow::platform::process::SystemProcesses processes;
    ferrow::ProcessSwitcherGuard guard(processes);
    ferrow::SystemNativeSwitcher native(api);
    if (guard.start()) {
        native.setNativeSwitcherEnabled(false);
        std::cout << "guard " << guard.processIdentifier().value_or(-1) << std::endl;
    } else {
        std::cout << "no guard" << std::endl;
    }
    for (std::string line; std::getline(std::cin, line);) {
    }
    guard.stop();
    std::cout << "stopped" << std::endl;
    for (;;)
        pause();
}

} // namespace

int main(int argc, char** argv) {
    const ferrow::LaunchArguments arguments(std::vector<std::string>(argv, argv + argc));
    ferrow::platform::TestClock clock;
    ferrow::platform::MainQueue queue(clock);
    ferrow::platform::simulated::SimulatedDesktop desktop(clock, queue);
    const ferrow::PrivateAPI api(desktop.symbols(), !arguments.noPrivateAPI());
    if (auto pid = arguments.guardedPID())
        return ferrow::runGuardMode(*pid, api);
    if (argc >= 2 && std::string(argv[1]) == "--parent")
        return runParent(api, argc >= 3 && std::string(argv[2]) == "--hostile-signals");
    std::fputs("usage: GuardProgram --guard <pid> | --parent [--hostile-signals]\n", stderr);
    return 2;
}
