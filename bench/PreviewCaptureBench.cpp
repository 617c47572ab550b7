// The preview of one huge window on a private Xvfb: 12000 x 12000 pixels, a picture of 576 MB
// that the capture must never hold whole. The figure is the process's peak resident memory
// during the capture above what it held before (VmHWM, reset through clear_refs, less VmRSS).
// Skipped without Xvfb.

#include "Foundation/Clock.h"
#include "Foundation/MainQueue.h"
#include "X11/X11ScreenCapture.h"
#include "X11/XConnection.h"

#include "bench/BenchXvfb.h"

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

using namespace ferrow;
namespace sc = platform::screencapture;

namespace {

constexpr double kib = 1024.0;

// A line of /proc/self/status in KiB, or -1.
double statusKiB(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key + ":", 0) == 0)
            return std::stod(line.substr(key.size() + 1));
    return -1;
}

// Starts the peak resident size again from the present one.
bool resetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return bool(clear.flush());
}

} // namespace

static void BM_PreviewCapturePeak(benchmark::State& state) {
    bench::Xvfb server;
    if (!server.display()) {
        state.SkipWithError("Xvfb is not available");
        return;
    }
    platform::TestClock clock;
    platform::MainQueue queue{clock};
    auto opened = platform::x11::XConnection::open(queue, server.display()->c_str());
    if (!opened.connection) {
        state.SkipWithError(opened.reason.c_str());
        return;
    }
    auto& x = *opened.connection;
    xcb_connection_t* c = x.connection();
    const int side = static_cast<int>(state.range(0));
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t values[] = {0x3366CC, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, x.root(), 0, 0,
                      static_cast<std::uint16_t>(side), static_cast<std::uint16_t>(side), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(c, window);
    x.reply(xcb_get_input_focus_reply, xcb_get_input_focus(c));

    platform::x11::X11ScreenCapture capture(x);
    // The large previews' size at scale 2.
    const sc::SCStreamConfiguration configuration{.width = 560, .height = 560};
    const auto captureOnce = [&] {
        std::mutex mutex;
        std::condition_variable answered;
        bool done = false;
        bool pictured = false;
        capture.captureImage({{window, {}}}, configuration, [&](sc::CaptureResult result) {
            std::lock_guard lock(mutex);
            auto image = std::get_if<std::shared_ptr<const platform::cg::CGImage>>(&result);
            pictured = image && (*image)->pixels.size() == 560u * 560u &&
                       (*image)->pixels.front() == 0xFF3366CC;
            done = true;
            answered.notify_all();
        });
        std::unique_lock lock(mutex);
        answered.wait(lock, [&] { return done; });
        return pictured;
    };
    // The first capture redirects the window and starts the pool's threads.
    if (!captureOnce()) {
        state.SkipWithError("the window gave no picture");
        return;
    }
    double peak = 0, idle = 0;
    for (auto _ : state) {
        idle = statusKiB("VmRSS");
        if (!resetPeak()) {
            state.SkipWithError("the peak memory cannot be reset");
            return;
        }
        if (!captureOnce()) {
            state.SkipWithError("the window gave no picture");
            return;
        }
        peak = std::max(peak, statusKiB("VmHWM") - idle);
    }
    state.counters["peakAboveIdle_MiB"] = peak / kib;
    state.counters["idle_MiB"] = idle / kib;
    state.SetLabel("at most 64 MiB above idle");
}
BENCHMARK(BM_PreviewCapturePeak)->Arg(12000)->Unit(benchmark::kMillisecond);
