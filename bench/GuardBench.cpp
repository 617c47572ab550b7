// How soon the guard learns that the application has died: from the kill to the return of the
// exit watch, for the process-descriptor path and, for comparison, the polling fall-back.
#include "Helpers/System/SwitcherGuardProcess.h"
#include "Process/SystemProcesses.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>
#include <variant>

namespace {

namespace process = ferrow::platform::process;
using Clock = std::chrono::steady_clock;

void measureWake(benchmark::State& state, const process::ExitWatch& watch) {
    process::SystemProcesses processes;
    for (auto _ : state) {
        // The application: runs until it is killed.
        auto result = processes.launch({.executable = "/bin/sleep", .arguments = {"600"}});
        if (auto* error = std::get_if<process::ProcessError>(&result)) {
            state.SkipWithError(error->description.c_str());
            return;
        }
        auto& application = *std::get<process::LaunchedProcess>(result).process;
        Clock::time_point woke;
        std::thread guard([&] {
            ferrow::SwitcherGuardProcess::waitForExit(application.processIdentifier(), watch);
            woke = Clock::now();
        });
        // The guard is already waiting when the application dies.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const auto died = Clock::now();
        ::kill(application.processIdentifier(), SIGKILL);
        // Reaped at once, as the application's own parent would: polling sees a zombie as alive.
        application.waitUntilExit();
        guard.join();
        state.SetIterationTime(std::chrono::duration<double>(woke - died).count());
    }
}

void BM_GuardWake(benchmark::State& state) {
    measureWake(state, {});
}
BENCHMARK(BM_GuardWake)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_GuardWakePolling(benchmark::State& state) {
    measureWake(state, {.openProcessDescriptor = [](std::int32_t) {
                    errno = ENOSYS;
                    return -1;
                }});
}
BENCHMARK(BM_GuardWakePolling)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
