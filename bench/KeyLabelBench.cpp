// One keycap label, as the status menu and the switcher's footer ask for them: named keys,
// function keys and the layout's characters in turn. BM_KeyLabel reads the X server's keymap
// (compiled once, the group asked for on every call) and needs Xvfb; without it the run is
// skipped with a message. BM_KeyLabelWithoutServer uses the table of a machine without one.
#include "Foundation/Clock.h"
#include "Foundation/MainQueue.h"
#include "Helpers/Palem/PalemKeyLabels.h"
#include "TextInputSources/TextInputSources.h"
#include "X11/X11KeyboardLayout.h"
#include "X11/XConnection.h"

#include "bench/BenchXvfb.h"

#include <benchmark/benchmark.h>

#include <array>
#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace ferrow;
namespace textinput = platform::textinput;

// Letters, digits, punctuation, Tab, an arrow, F5, a key without a character.
constexpr std::array<std::uint16_t, 10> keys{12, 0, 18, 23, 43, 48, 123, 96, 114, 50};

using bench::Xvfb;

void labelKeys(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(palem::PalemKeyLabels::label(keys[i++ % keys.size()]));
    textinput::setCurrentKeyboardLayout(nullptr);
}

void BM_KeyLabel(benchmark::State& state) {
    Xvfb server;
    if (!server.display()) {
        state.SkipWithError("Xvfb is not available");
        return;
    }
    platform::ContinuousClock clock;
    platform::MainQueue queue(clock);
    auto opened = platform::x11::XConnection::open(queue, server.display()->c_str());
    if (!opened.connection) {
        state.SkipWithError(("no connection: " + opened.reason).c_str());
        return;
    }
    textinput::setCurrentKeyboardLayout(
        std::make_shared<platform::x11::X11KeyboardLayout>(*opened.connection));
    labelKeys(state);
}
BENCHMARK(BM_KeyLabel)->Unit(benchmark::kMicrosecond);

void BM_KeyLabelWithoutServer(benchmark::State& state) {
    textinput::setCurrentKeyboardLayout(std::make_shared<platform::x11::X11KeyboardLayout>());
    labelKeys(state);
}
BENCHMARK(BM_KeyLabelWithoutServer)->Unit(benchmark::kMicrosecond);

} // namespace
