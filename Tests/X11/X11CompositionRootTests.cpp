// The whole core on a real X server, built by the composition root over the desktop backend the
// application opens: real clients, real key events, the main queue on the real clock.
#include "DesktopBackend.h"

#include "Engine/Learning/LearningService.h"
#include "Engine/Switcher/SwitcherCoordinator.h"
#include "Engine/Switcher/TakeoverController.h"
#include "Engine/Windows/WindowRegistry.h"
#include "Foundation/UserDefaults.h"
#include "Store/SettingsStore.h"
#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/TemporaryDirectory.h"
#include "Tests/Support/TestDateProvider.h"
#include "Tests/Support/XServer.h"
#include "X11/X11Desktop.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace ferrow {
namespace {

using namespace std::chrono_literals;
using testing::XServer;

// The window number stays 0 until XClient has printed one.
struct Client {
    std::unique_ptr<testing::ChildProcess> process;
    WindowNumber window = 0;
};

std::string hex(WindowNumber window) {
    std::ostringstream text;
    text << "0x" << std::hex << window;
    return text.str();
}

// Each test gets its own server, three clients and an opened backend, but has to call build()
// itself for the core. The dates are moved by hand while the queue runs on the real clock, so a
// test can put time between focus changes without waiting for it.
class X11CompositionRoot : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed assertion here skips the test body but not TearDown, which therefore has to
        // cope with a root that was not built.
        ASSERT_TRUE(server.isRunning()) << server.failure();
        auto opened = DesktopBackend::open(queue);
        ASSERT_TRUE(opened.backend) << opened.reason;
        backend = std::move(opened.backend);
        for (const char* name : {"alpha", "beta", "gamma"})
            clients[name] = launch(name);
    }
    void TearDown() override {
        // The root is missing if SetUp failed or if the test has already dropped it. The order
        // matters: the coordinator stops first, then the root goes, and the backend whose
        // environment the root was built from goes last.
        if (root)
            root->coordinator().stop();
        root.reset();
        backend.reset();
    }

    Client launch(const std::string& name) {
        Client client;
        // Name and class are the same word, as in "alpha.alpha", and the habits are later looked
        // up under that word.
        client.process = std::make_unique<testing::ChildProcess>(
            FERROW_PROGRAM_XClient,
            std::vector<std::string>{"--window", "--title", name + " window", "--class",
                                     name + "." + name, "--geometry", "400x300+100+100"},
            std::map<std::string, std::string>{});
        // Reading the line waits for the client to print its window's number in decimal. Clients
        // are thus started one after the other, each with its window made.
        const auto line = client.process->readOutputLine();
        EXPECT_FALSE(line.empty()) << client.process->readRemainingErrors();
        if (!line.empty())
            client.window = static_cast<WindowNumber>(std::stoul(line));
        return client;
    }

    // Needs the backend from SetUp. The defaults live in memory and the data folder is temporary,
    // so no settings or habits of the user running the tests come in.
    void build() {
        auto system = backend->environment();
        root = std::make_unique<CompositionRoot>(
            CompositionRoot::Environment{.desktop = system.desktop,
                                         .bundles = system.bundles,
                                         .processes = system.processes,
                                         .defaults = defaults,
                                         .mainQueue = queue,
                                         .dataDirectory = directory / "data",
                                         .dateProvider = &dates,
                                         .calendar = platform::Calendar("UTC"),
                                         .ownPID = system.ownPID});
        // Fresh defaults hold no finished onboarding, so it is marked as done before a test waits
        // for the takeover.
        root->settings().update(
            [](FerrowSettings& settings) { settings.hasCompletedOnboarding = true; });
    }

    // Runs the main queue until the condition holds; real processes answer, so on the real clock.
    bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 5s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            // Runs jobs until none is pending, including those that other jobs add, so the
            // condition sees a settled state. It is checked before the deadline is, which gives it
            // one last look after the final sleep.
            while (queue.runPending() > 0) {
            }
            if (condition())
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(2ms);
        }
    }
    // Keeps the main queue running while a tool drives the server.
    bool run(const std::string& command) {
        bool done = false;
        int status = -1;
        std::thread tool([&] {
            status = server.run(command + " >/dev/null 2>&1");
            done = true;
        });
        eventually([&] { return done; }, 10s);
        // The join also makes the status, which the tool's thread writes, ready to be read.
        tool.join();
        return status == 0;
    }
    // Asks the X server and not the registry, so a switch is checked from outside the core. A
    // reply holding "0x1c00003" gives 29360131, and one without "0x" gives nothing.
    std::optional<WindowNumber> activeWindow() {
        auto text = server.output("xprop -root _NET_ACTIVE_WINDOW");
        auto at = text.find("0x");
        if (at == std::string::npos)
            return std::nullopt;
        return static_cast<WindowNumber>(std::stoul(text.substr(at), nullptr, 16));
    }
    bool focusInTurn(const std::string& name) {
        const auto window = clients[name].window;
        if (!run("xdotool windowactivate --sync " + hex(window)))
            return false;
        // The tool has waited for the window to become active, but the registry learns of it
        // through events on the main queue. Going on sooner could lose this window's place in the
        // order of use.
        const bool seen = eventually([&] {
            const auto front = root->registry().frontWindowID();
            return front && *front == window;
        });
        // Puts time between this focus and the next, as the date stands still otherwise.
        dates.advance(30);
        return seen;
    }
    // A file that is not there reads as empty text, which then fails to parse as an object.
    std::string habitFile() const {
        std::ifstream in(directory / "data" / "habits.json");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    XServer server;
    platform::ContinuousClock clock;
    platform::MainQueue queue{clock};
    testing::TemporaryDirectory directory;
    platform::InMemoryUserDefaults defaults;
    testing::TestDateProvider dates{Date::fromSecondsSince1970(1'700'000'000)};
    std::unique_ptr<DesktopBackend> backend;
    std::map<std::string, Client> clients;
    std::unique_ptr<CompositionRoot> root;
};

// Focusing alpha, beta and gamma in turn leaves gamma in front, with beta and then alpha behind it
// in order of use.
TEST_F(X11CompositionRoot, HoldingAltAndTabTwiceSwitchesToTheSecondWindowAndATapGoesBack) {
    build();
    ASSERT_TRUE(eventually([&] {
        return root->takeover().state() == TakeoverController::State::answering &&
               root->registry().windows().size() == 3;
    })) << "state "
        << static_cast<int>(root->takeover().state()) << ", " << root->registry().windows().size()
        << " windows";
    ASSERT_TRUE(focusInTurn("alpha"));
    ASSERT_TRUE(focusInTurn("beta"));
    ASSERT_TRUE(focusInTurn("gamma"));

    // Alt goes down without coming up, so the switcher stays open after the tool exits and its
    // selection can be read. The two Tabs end on index 1, alpha, and releasing Alt in the next
    // command makes the switch.
    ASSERT_TRUE(run("xdotool keydown alt key Tab key Tab"));
    ASSERT_TRUE(eventually([&] { return root->coordinator().session().selectedIndex() == 1; }));
    ASSERT_TRUE(run("xdotool keyup alt"));
    EXPECT_TRUE(eventually([&] { return activeWindow() == clients["alpha"].window; }))
        << "the second item, alpha, is in front";
    // The server can show alpha in front before the registry knows it. The tap below goes back
    // from the window that the registry holds as front, so both have to agree first.
    ASSERT_TRUE(eventually([&] {
        const auto front = root->registry().frontWindowID();
        return front && *front == clients["alpha"].window;
    }));
    dates.advance(30);

    ASSERT_TRUE(run("xdotool key alt+Tab"));
    EXPECT_TRUE(eventually([&] { return activeWindow() == clients["gamma"].window; }))
        << "a quick tap brings back the window in front before";
    ASSERT_TRUE(eventually([&] {
        const auto front = root->registry().frontWindowID();
        return front && *front == clients["gamma"].window;
    }));
    dates.advance(30);

    root->coordinator().stop();
    // An app is named by its window class where no desktop file claims it.
    const auto habits = nlohmann::json::parse(habitFile(), nullptr, false);
    ASSERT_TRUE(habits.is_object());
    // The held switch went from gamma to alpha and the tap from alpha to gamma, so each direction
    // must have gained some weight.
    EXPECT_GT(habits["transitions"]["gamma"].value("alpha", 0.0), 0) << habits.dump();
    EXPECT_GT(habits["transitions"]["alpha"].value("gamma", 0.0), 0) << habits.dump();
    root.reset();
}

TEST_F(X11CompositionRoot, TheServerGoingAwayIsReportedOnceSoTheApplicationCanStop) {
    build();
    int lost = 0;
    backend->setOnConnectionLost([&] {
        ++lost;
        root->coordinator().stop();
    });
    // All three windows are listed before the server stops, so the loss hits a core that is up and
    // running.
    ASSERT_TRUE(eventually([&] { return root->registry().windows().size() == 3; }));
    server.stopServer();
    EXPECT_TRUE(eventually([&] { return lost > 0; }));
    // This condition cannot hold, so the call just runs the queue for 200 ms, in which a second
    // report would raise the count above one.
    eventually([] { return false; }, 200ms);
    EXPECT_EQ(lost, 1);
    root.reset();
}

// Opens a display number where no server is expected: the backend stays empty and the reason says
// why.
TEST(X11Backend, NoDisplayIsAClearFailureNotACrash) {
    platform::ContinuousClock clock;
    platform::MainQueue queue{clock};
    auto opened = DesktopBackend::open(queue, ":4093");
    EXPECT_FALSE(opened.backend);
    EXPECT_FALSE(opened.reason.empty());
}

} // namespace
} // namespace ferrow
