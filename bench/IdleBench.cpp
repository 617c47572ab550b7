// Ferrow left alone: the real executable over 50 windows, settled, then 10 s in which nothing
// happens. A wake-up is a context switch of any of its threads (voluntary or not, summed over
// /proc/<pid>/task); threads that end while measured take their count with them, so the
// threads are counted at both ends. Skipped without Xvfb.

#include "bench/FerrowRun.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace ferrow;

namespace {

struct Activity {
    long long switches = 0;
    long long cpuTicks = 0;
    int threads = 0;
};

long long field(const std::filesystem::path& status, const std::string& name) {
    std::ifstream in(status);
    std::string line;
    long long sum = 0;
    while (std::getline(in, line))
        if (line.rfind(name, 0) == 0)
            sum += std::stoll(line.substr(name.size()));
    return sum;
}

// utime and stime, the 14th and 15th fields; the name in parentheses may hold spaces.
long long cpuTicks(const std::filesystem::path& stat) {
    std::ifstream in(stat);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream rest(text.substr(text.rfind(')') + 2));
    std::string skipped;
    for (int i = 0; i < 11; ++i)
        rest >> skipped;
    long long user = 0;
    long long system = 0;
    rest >> user >> system;
    return user + system;
}

Activity activity(pid_t pid) {
    Activity result;
    const auto process = std::filesystem::path("/proc") / std::to_string(pid);
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(process / "task", error)) {
        result.switches += field(task.path() / "status", "voluntary_ctxt_switches:") +
                           field(task.path() / "status", "nonvoluntary_ctxt_switches:");
        ++result.threads;
    }
    result.cpuTicks = cpuTicks(process / "stat");
    return result;
}

} // namespace

static void BM_IdleWakeups(benchmark::State& state) {
    bench::BenchDesktop desktop(
        {.apps = 25, .windowsPerApp = 2, .clients = bench::Clients::bare, .keylessManager = true});
    if (!desktop.failure().empty()) {
        state.SkipWithError(desktop.failure().c_str());
        return;
    }
    constexpr auto quiet = std::chrono::seconds(10);
    double wakeups = 0;
    double cpuMilliseconds = 0;
    Activity before;
    Activity after;
    for (auto _ : state) {
        bench::FerrowRun ferrow(desktop, "idle");
        if (!ferrow.waitUntilUp()) {
            state.SkipWithError("ferrow did not start");
            return;
        }
        // Launching, the first read and threads that linger after their last job are over.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        before = activity(ferrow.pid());
        std::this_thread::sleep_for(quiet);
        after = activity(ferrow.pid());
        wakeups = static_cast<double>(after.switches - before.switches) / quiet.count();
        cpuMilliseconds = static_cast<double>(after.cpuTicks - before.cpuTicks) * 1000.0 /
                          static_cast<double>(sysconf(_SC_CLK_TCK));
        state.SetIterationTime(static_cast<double>(quiet.count()));
    }
    state.counters["wakeups_per_second"] = wakeups;
    state.counters["cpu_ms_per_minute"] = cpuMilliseconds * 6;
    state.counters["threads_before"] = before.threads;
    state.counters["threads_after"] = after.threads;
    state.counters["windows"] = desktop.clientCount();
    state.SetLabel("target 0 wake-ups a second");
}
BENCHMARK(BM_IdleWakeups)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
