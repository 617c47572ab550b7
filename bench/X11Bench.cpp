// The window chain over the X11 backend on a private Xvfb with openbox: 200 client windows of
// 20 apps (each app a process of its own that answers _NET_WM_PING). Skipped without Xvfb.

#include "Foundation/Clock.h"
#include "Foundation/MainQueue.h"
#include "Helpers/System/PrivateAPI.h"
#include "Helpers/System/WindowServerListing.h"
#include "X11/X11Desktop.h"

#include "bench/BenchDesktop.h"
#include "bench/BenchWindowChain.h"

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <memory>
#include <string>
#include <unistd.h>

using namespace ferrow;

namespace {

// Times the window chain against a live X server: a snapshot of the listing, a full read by the
// registry, and the same read after changes. The benchmarks share one desktop of 20 * 10 = 200
// windows, started on first use and kept until the process ends, while each opens its own
// connection through Opened and skips with the reason if that fails. Those with a registry start
// it and drain the queue before the loop, so that its start is not timed.
bench::BenchDesktop& sharedDesktop() {
    static bench::BenchDesktop desktop({.apps = 20, .windowsPerApp = 10});
    return desktop;
}

// The desktop opened for one benchmark, or why it could not be.
struct Opened {
    // The desktop is opened with the queue, and the queue with the clock. Declared in this order,
    // they are destroyed in reverse, each before what it uses.
    platform::TestClock clock;
    platform::MainQueue queue{clock};
    std::unique_ptr<platform::x11::X11Desktop> desktop;
    std::string failure;

    explicit Opened(std::int64_t windows) {
        auto& shared = sharedDesktop();
        failure = shared.failure();
        // The benchmark's argument has to equal the number of windows in the shared desktop. With
        // 10 apps instead of 20 it would skip with "the desktop holds 100 windows".
        if (failure.empty() && shared.clientCount() != windows)
            failure = "the desktop holds " + std::to_string(shared.clientCount()) + " windows";
        // Leaves desktop null, which is what the benchmarks test before they use anything else.
        if (!failure.empty())
            return;
        auto opened = platform::x11::X11Desktop::open(queue, shared.display().c_str());
        desktop = std::move(opened.desktop);
        failure = opened.reason;
    }
};

} // namespace

static void BM_X11Snapshot(benchmark::State& state) {
    Opened opened(state.range(0));
    if (!opened.desktop) {
        state.SkipWithError(opened.failure.c_str());
        return;
    }
    auto services = opened.desktop->services();
    PrivateAPI privateAPI{services.symbols, true};
    WindowServerListing listing{services.screens, services.windowServer, privateAPI};
    std::size_t windows = 0;
    for (auto _ : state) {
        auto snapshot = listing.snapshot();
        windows = snapshot.windows.size();
        // Keeps the compiler from dropping a snapshot whose contents are not otherwise used.
        benchmark::DoNotOptimize(snapshot.windows.data());
    }
    state.counters["windows"] = static_cast<double>(windows);
}
BENCHMARK(BM_X11Snapshot)->Arg(200)->Unit(benchmark::kMillisecond);

static void BM_X11ReadEverything(benchmark::State& state) {
    Opened opened(state.range(0));
    if (!opened.desktop) {
        state.SkipWithError(opened.failure.c_str());
        return;
    }
    bench::WindowChain chain{opened.clock, opened.queue, opened.desktop->services(),
                             static_cast<ProcessID>(getpid())};
    chain.registry.start();
    bench::drain(opened.queue);
    // There is no return here: after SkipWithError the loop does not run, but the lines after it
    // do.
    if (chain.registry.windows().size() != static_cast<std::size_t>(state.range(0)))
        state.SkipWithError("the registry does not hold every window");
    for (auto _ : state) {
        chain.registry.readEverything();
        benchmark::DoNotOptimize(chain.registry.windows().data());
    }
    // Runs what the reads have left on the queue while the chain and the connection still exist.
    bench::drain(opened.queue);
    state.counters["windows"] = static_cast<double>(chain.registry.windows().size());
}
BENCHMARK(BM_X11ReadEverything)->Arg(200)->Unit(benchmark::kMillisecond);

// The same after every window has changed, so that no fact read before is still trusted.
static void BM_X11ReadEverythingAfterChanges(benchmark::State& state) {
    Opened opened(state.range(0));
    if (!opened.desktop) {
        state.SkipWithError(opened.failure.c_str());
        return;
    }
    bench::WindowChain chain{opened.clock, opened.queue, opened.desktop->services(),
                             static_cast<ProcessID>(getpid())};
    chain.registry.start();
    bench::drain(opened.queue);
    auto& connection = opened.desktop->connection();
    // A property of the bench's own, so the change causes an event for each window without
    // altering its title or frame.
    const xcb_atom_t mark = connection.atom("_FERROW_BENCH_MARK");
    // Taken once before the loop, so the same windows are marked in each iteration.
    const auto windows = opened.desktop->clients().clientList();
    std::uint32_t generation = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++generation;
        for (auto window : windows)
            xcb_change_property(connection.connection(), XCB_PROP_MODE_REPLACE, window, mark,
                                XCB_ATOM_CARDINAL, 32, 1, &generation);
        // A round trip: every change's event has arrived behind it.
        connection.reply(xcb_get_input_focus_reply, xcb_get_input_focus(connection.connection()));
        // Takes in the events while the timer is paused, so that the time covers the reading and
        // not the delivery of 200 changes.
        connection.readEvents();
        state.ResumeTiming();
        chain.registry.readEverything();
        benchmark::DoNotOptimize(chain.registry.windows().data());
    }
    bench::drain(opened.queue);
    state.counters["windows"] = static_cast<double>(chain.registry.windows().size());
}
BENCHMARK(BM_X11ReadEverythingAfterChanges)->Arg(200)->Unit(benchmark::kMillisecond);
