// How long the takeover takes to switch a window manager's own Alt-Tab off and on again: from
// the call until the manager itself shows the binding gone (or back). One row per manager in
// `managers` below; each starts its manager on a private display.
#include "BenchXvfb.h"
#include "Tests/Support/ManagerSession.h"
#include "X11/ManagerConnection.h"
#include "X11/X11SystemSwitcher.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

namespace stdfs = std::filesystem;
namespace x11 = ferrow::platform::x11;
using ferrow::bench::Clock;

// A manager running on the display, with what it reports about Alt-Tab.
class ManagerSession {
public:
    virtual ~ManagerSession() = default;
    // Whether the manager binds Alt-Tab now, as the manager itself tells.
    virtual bool bindsAltTab() = 0;
};

// openbox with its default configuration, read from a user folder of the benchmark's own: its
// grab of Alt-Tab is the report.
class OpenboxSession final : public ManagerSession {
public:
    explicit OpenboxSession(const std::string& display) {
        pid_ = ferrow::bench::spawnProgram({"openbox"}, {{"DISPLAY", display}});
        probe_ = x11::ManagerConnection::open(display.c_str());
        ready_ = probe_ && ferrow::bench::waitFor([&] {
                     return probe_->windowManagerName() == "Openbox" &&
                            probe_->waitForManager(std::chrono::seconds(1)) && bindsAltTab();
                 });
    }
    ~OpenboxSession() override { ferrow::bench::stopProgram(pid_); }
    bool ready() const { return ready_; }
    bool bindsAltTab() override { return probe_->isKeyHeld(0xff09, XCB_MOD_MASK_1) == true; }

private:
    pid_t pid_ = -1;
    std::unique_ptr<x11::ManagerConnection> probe_;
    bool ready_ = false;
};

// metacity, marco and xfwm4 keep their bindings behind the session bus, in dconf or xfconfd:
// one private session for the whole program, since GIO keeps the first bus and folders it sees,
// named again before each row because the benchmark's home moves the folders. Each row starts
// from the manager's defaults; its grab of Alt-Tab is the report.
ferrow::testing::ManagerSession& busSession() {
    static auto* session = new ferrow::testing::ManagerSession;
    return *session;
}

class BusManagerSession final : public ManagerSession {
public:
    explicit BusManagerSession(ferrow::testing::ManagerSession::Manager manager) {
        auto& session = busSession();
        session.applyEnvironment();
        std::system("dconf reset -f /org/gnome/desktop/wm/keybindings/");
        std::system("dconf reset -f /org/mate/marco/global-keybindings/");
        std::system("xfconf-query -c xfce4-keyboard-shortcuts -r -R -p /xfwm4/custom 2>/dev/null");
        ready_ = session.failure().empty() && session.startManager(manager);
    }
    ~BusManagerSession() override { busSession().stopManager(); }
    bool ready() const { return ready_; }
    bool bindsAltTab() override { return probe_.grabbedByOther(0xff09, XCB_MOD_MASK_1) == true; }

private:
    bool ready_ = false;
    ferrow::testing::GrabProbe probe_;
};

template <ferrow::testing::ManagerSession::Manager manager>
std::unique_ptr<ManagerSession> startOnBus(const std::string&) {
    auto session = std::make_unique<BusManagerSession>(manager);
    return session->ready() ? std::move(session) : nullptr;
}

struct Manager {
    const char* name;
    // Null when the manager cannot run here.
    std::function<std::unique_ptr<ManagerSession>(const std::string& display)> start;
};

const Manager managers[] = {
    {"openbox",
     [](const std::string& display) -> std::unique_ptr<ManagerSession> {
         auto session = std::make_unique<OpenboxSession>(display);
         return session->ready() ? std::move(session) : nullptr;
     }},
    {"Metacity", startOnBus<ferrow::testing::ManagerSession::Manager::metacity>},
    {"Marco", startOnBus<ferrow::testing::ManagerSession::Manager::marco>},
    {"Xfwm4", startOnBus<ferrow::testing::ManagerSession::Manager::xfwm4>},
};

// A home of the benchmark's own, so that the user's configuration is never touched.
struct BenchHome {
    BenchHome() {
        char pattern[] = "/tmp/ferrow-takeover-bench-XXXXXX";
        if (mkdtemp(pattern))
            path = pattern;
        setenv("XDG_CONFIG_HOME", (path / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (path / "data").c_str(), 1);
        unsetenv("XDG_CONFIG_DIRS");
    }
    ~BenchHome() {
        std::error_code error;
        stdfs::remove_all(path, error);
    }
    stdfs::path path;
};

enum class Direction { off, on };

void measure(benchmark::State& state, const Manager& manager, Direction direction) {
    BenchHome home;
    ferrow::bench::Xvfb xvfb;
    if (!xvfb.display()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    setenv("DISPLAY", xvfb.display()->c_str(), 1);
    auto session = manager.start(*xvfb.display());
    if (!session) {
        state.SkipWithError("the window manager did not start");
        return;
    }
    auto switcher = x11::X11SystemSwitcher::open(xvfb.display()->c_str(), home.path / "data");
    if (!switcher->canControl()) {
        state.SkipWithError("its bindings cannot be changed here");
        return;
    }
    auto set = [&](bool enabled) {
        for (int hotKey : {1, 2})
            switcher->setEnabled(hotKey, enabled);
    };
    for (auto _ : state) {
        if (direction == Direction::on)
            set(false);
        const auto start = Clock::now();
        set(direction == Direction::on);
        const bool wanted = direction == Direction::on;
        if (!ferrow::bench::waitFor([&] { return session->bindsAltTab() == wanted; },
                                    std::chrono::seconds(2))) {
            state.SkipWithError("the manager did not report the change");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (direction == Direction::off)
            set(true);
    }
    set(true);
}

// BM_TakeoverSwitchOff/<manager> and BM_TakeoverRestore/<manager>.
const bool registered = [] {
    for (const auto& manager : managers) {
        benchmark::RegisterBenchmark(
            (std::string("BM_TakeoverSwitchOff/") + manager.name).c_str(),
            [&manager](benchmark::State& state) { measure(state, manager, Direction::off); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(20);
        benchmark::RegisterBenchmark(
            (std::string("BM_TakeoverRestore/") + manager.name).c_str(),
            [&manager](benchmark::State& state) { measure(state, manager, Direction::on); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(20);
    }
    return true;
}();

} // namespace
