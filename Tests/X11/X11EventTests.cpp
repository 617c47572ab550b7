// Changes made to real windows with xdotool and wmctrl, each reaching the registry as its window
// event and leaving the registry as the server has it.

#include "Tests/X11/X11Chain.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace ferrow;
using ferrow::testing::hex;

namespace {

// One step of a session on one app: what is done, the event that must reach the registry, and
// what the registry then holds.
struct Step {
    const char* name;
    // Returns false when the change could not be made, which ends the test. The app is mutable
    // because a step may add a window to it.
    std::function<bool(ferrow::testing::X11Fixture&, ferrow::testing::XApp&)> act;
    // Asked of the events seen since the step began. One match is enough, so additional events do
    // not fail the step.
    std::function<bool(const WindowEvent&, const ferrow::testing::XApp&)> isEvent;
    std::function<bool(const WindowRegistry&, const ferrow::testing::XApp&)> holds;
};

// Builds the event check for an event type that names a window. The index becomes a window ID only
// when an event is tested, because window 1 does not exist yet when the session is built; an index
// still out of range matches nothing.
template <typename Event> auto about(std::size_t window) {
    return [window](const WindowEvent& event, const ferrow::testing::XApp& app) {
        auto* seen = std::get_if<Event>(&event);
        return seen && window < app.windows.size() && seen->window == app.windows[window];
    };
}

// Builds an action that runs the verb, the window's ID and the rest as one command line, so the
// rest must bring its own leading space, as in " 333 222". Everything is captured by value because
// the action runs after this function has returned. The window must exist by then.
auto command(std::string verb, std::size_t window, std::string rest = {}) {
    return [=](ferrow::testing::X11Fixture& x, ferrow::testing::XApp& app) {
        return x.run(verb + " " + hex(app.windows[window]) + rest);
    };
}

// Gives null both for an index the app has not reached and for a window the registry does not
// hold, so a step can use it to test that a window is gone.
const WindowInfo* held(const WindowRegistry& registry, const ferrow::testing::XApp& app,
                       std::size_t window) {
    return window < app.windows.size() ? registry.window(app.windows[window]) : nullptr;
}

// The steps share one app and depend on their order. The first adds window 1, which is later
// resized and closed; window 0 has to be minimised before it can be restored, and it outlives
// window 1 so that quitting still has a window to remove.
std::vector<Step> session() {
    return {
        {"another window opens",
         [](ferrow::testing::X11Fixture&, ferrow::testing::XApp& app) {
             // The signal asks the test app for a further window, whose ID it prints as a line on
             // its output. An empty line means that no ID came, and the step fails.
             if (kill(app.pid(), SIGUSR1) != 0)
                 return false;
             auto line = app.process->readOutputLine();
             if (line.empty())
                 return false;
             // The new ID lands at index 1, which the later steps rely on.
             app.windows.push_back(static_cast<xcb_window_t>(std::stoul(line)));
             return true;
         },
         [](const WindowEvent& event, const ferrow::testing::XApp& app) {
             auto* created = std::get_if<WindowCreated>(&event);
             return created && created->pid == app.pid();
         },
         [](const WindowRegistry& registry, const ferrow::testing::XApp& app) {
             auto* window = held(registry, app, 1);
             return window && window->title == "Gamma again";
         }},
        {"retitled", command("xdotool set_window --name 'Gamma, renamed'", 0),
         about<TitleChanged>(0),
         [](const WindowRegistry& registry, const ferrow::testing::XApp& app) {
             auto* window = held(registry, app, 0);
             return window && window->title == "Gamma, renamed";
         }},
        {"minimised", command("xdotool windowminimize", 0), about<WindowMinimized>(0),
         [](const WindowRegistry& registry, const ferrow::testing::XApp& app) {
             auto* window = held(registry, app, 0);
             return window && window->isMinimized;
         }},
        {"restored", command("wmctrl -i -a", 0), about<WindowRestored>(0),
         [](const WindowRegistry& registry, const ferrow::testing::XApp& app) {
             auto* window = held(registry, app, 0);
             // The command before this only activates the window; the step expects activation to
             // bring it back from its minimised state.
             return window && !window->isMinimized;
         }},
        {"moved", command("xdotool windowmove", 0, " 333 222"), about<WindowMovedOrResized>(0),
         [](const WindowRegistry& registry, const ferrow::testing::XApp& app) {
             auto* window = held(registry, app, 0);
             // The position must be exactly the one asked for, while the size check in the next
             // step has to allow for borders.
             return window && window->frame.x == 333 && window->frame.y == 222;
         }},
        {"resized", command("xdotool windowsize", 1, " 420 260"), about<WindowMovedOrResized>(1),
         [](const WindowRegistry& registry, const ferrow::testing::XApp& app) {
             auto* window = held(registry, app, 1);
             // The frame adds the manager's borders to the client's size.
             return window && window->frame.width > 420 && window->frame.height > 260;
         }},
        {"closed", command("wmctrl -i -c", 1), about<WindowClosed>(1),
         [](const WindowRegistry& registry, const ferrow::testing::XApp& app) {
             return !held(registry, app, 1) && held(registry, app, 0);
         }},
        {"quits",
         [](ferrow::testing::X11Fixture&, ferrow::testing::XApp& app) {
             app.process->kill(SIGTERM);
             // Waiting here means the process has ended before the test starts to look for the
             // event.
             app.process->wait();
             return true;
         },
         [](const WindowEvent& event, const ferrow::testing::XApp& app) {
             auto* terminated = std::get_if<AppTerminated>(&event);
             return terminated && terminated->pid == app.pid();
         },
         [](const WindowRegistry& registry, const ferrow::testing::XApp& app) {
             // Both the window and the app's own entry must go; either one left behind fails the
             // step.
             return !held(registry, app, 0) &&
                    std::ranges::none_of(registry.apps(), [&](const RunningApp& running) {
                        return running.pid == app.pid();
                    });
         }},
    };
}

TEST(X11Events, EachChangeReachesTheRegistryAsItsEvent) {
    ferrow::testing::X11Fixture x;
    ASSERT_TRUE(x.server.isRunning()) << x.server.failure();
    ASSERT_TRUE(x.isReady()) << x.reason;
    auto app = x.launch({"--window", "--title", "Gamma", "--class", "gamma.Gamma", "--geometry",
                         "400x300+100+100"});
    ferrow::testing::X11Chain chain(x);
    chain.start();
    ASSERT_TRUE(chain.registry.window(app.windows[0]));

    std::vector<WindowEvent> seen;
    // The chain's own handler is kept before it is replaced, and the new one passes each event on
    // to it. Without that call the registry would no longer be told of changes.
    auto handler = chain.events.onEvent();
    chain.events.setOnEvent([&](const WindowEvent& event) {
        seen.push_back(event);
        handler(event);
    });
    for (const auto& step : session()) {
        SCOPED_TRACE(step.name);
        // Events from earlier steps are dropped so that they cannot satisfy this one.
        seen.clear();
        ASSERT_TRUE(step.act(x, app));
        // Moves are told a quarter of a second after the last of a burst.
        EXPECT_TRUE(x.eventually([&] {
            // 0.3 seconds exceeds the quarter-second delay, so one advance can release a waiting
            // move. It is repeated on each try because the server's notice may arrive after an
            // earlier advance.
            ferrow::testing::advance(x.queue, x.clock, platform::seconds(0.3));
            return std::ranges::any_of(
                       seen, [&](const auto& event) { return step.isEvent(event, app); }) &&
                   step.holds(chain.registry, app);
        }));
    }
}

// An app whose every window is minimised is hidden, and shown again with the first restored;
// full reads agree with what the events left.
TEST(X11Events, AnAppIsHiddenWhileItsOnlyWindowIsMinimisedAndShownWhenRestored) {
    ferrow::testing::X11Fixture x;
    ASSERT_TRUE(x.server.isRunning()) << x.server.failure();
    ASSERT_TRUE(x.isReady()) << x.reason;
    auto app = x.launch({"--window", "--title", "Delta", "--class", "delta.Delta", "--geometry",
                         "400x300+100+100"});
    ferrow::testing::X11Chain chain(x);
    chain.start();
    // Takes the expected state and requires both flags to equal it. So hidden(false) is not the
    // opposite of hidden(true): a window missing from the registry, or one with only one flag set,
    // fails both.
    auto hidden = [&](bool minimised) {
        auto* window = chain.registry.window(app.windows[0]);
        return window && window->isMinimized == minimised && window->isAppHidden == minimised;
    };
    ASSERT_TRUE(hidden(false));

    ASSERT_TRUE(x.run("xdotool windowminimize " + hex(app.windows[0])));
    EXPECT_TRUE(x.eventually([&] { return hidden(true); }));
    chain.registry.readEverything();
    EXPECT_TRUE(hidden(true));
    ASSERT_TRUE(x.run("wmctrl -i -a " + hex(app.windows[0])));
    EXPECT_TRUE(x.eventually([&] { return hidden(false); }));
    chain.registry.readEverything();
    EXPECT_TRUE(hidden(false));
}

} // namespace
