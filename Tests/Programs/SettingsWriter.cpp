// Opens the settings over the preferences file given as its first argument, prints the style it
// reads there, then turns the tabs off: a second process that reads and writes the same file.
//
// With "--until-signal" it stands for the application's stop path instead: it turns the tabs off,
// prints "ready", and runs its main queue until a termination signal. The stop prints
// "stopping <signal>", waits for a line on its standard input (while the test sends more
// signals), turns the queue once, flushes the preferences and exits 0. The file is written only
// by that flush: the changes would wait an hour otherwise.
#include "Foundation/Clock.h"
#include "Foundation/MainQueue.h"
#include "Foundation/UserDefaults.h"
#include "Process/SignalWatcher.h"
#include "Store/SettingsStore.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>

using namespace ferrow;

namespace {

[[noreturn]] void runUntilSignal(platform::FileUserDefaults& defaults) {
    SettingsStore store(defaults);
    store.update([](FerrowSettings& settings) { settings.showTabs = false; });

    platform::ContinuousClock clock;
    platform::MainQueue queue(clock);
    std::mutex mutex;
    std::condition_variable woken;
    bool wakeUp = false;
    queue.setWakeUp([&] {
        std::lock_guard lock(mutex);
        wakeUp = true;
        woken.notify_one();
    });
    platform::process::SignalWatcher watcher(queue, [&](int signal) {
        std::printf("stopping %d\n", signal);
        std::fflush(stdout);
        std::string line;
        std::getline(std::cin, line);
        queue.runPending();
        defaults.flush();
        std::exit(0);
    });
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        queue.runPending();
        std::unique_lock lock(mutex);
        woken.wait(lock, [&] { return wakeUp; });
        wakeUp = false;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[2]) == "--until-signal") {
        platform::FileUserDefaults defaults(argv[1], std::chrono::hours(1));
        runUntilSignal(defaults);
    }
    if (argc != 2)
        return 2;
    platform::FileUserDefaults defaults(argv[1]);
    SettingsStore store(defaults);
    std::printf("%s\n", std::string(rawValue(store.current().style)).c_str());
    store.update([](FerrowSettings& settings) { settings.showTabs = false; });
    return 0;
}
