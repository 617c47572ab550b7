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

// A private server for the run: Xvfb tells its display number on a pipe.
class Xvfb {
public:
    Xvfb() {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const auto fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c = 0;
        while (pid_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (c == '\n' && !number.empty())
            display_ = ":" + number;
    }
    ~Xvfb() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::optional<std::string>& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::optional<std::string> display_;
};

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
