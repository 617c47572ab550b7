/*
 * Drives a window event source against a simulated desktop and clock, and checks which events come
 * out, in what order and at what simulated time. Desk joins the desktop, the element store and one
 * source, and records what the source sends. Most suites store window elements, start the source,
 * settle the main queue, act on the desktop, then settle or advance the clock and compare the
 * recorded events. The call log and the queue's source count show what events cannot: how often an
 * app was observed, what was registered, and whether anything stayed behind.
 */
#include "Helpers/System/WorkspaceWindowEventSource.h"
#include "Tests/Support/SimulatedDesktopHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <type_traits>
#include <variant>

namespace ferrow {

namespace {

// The general form is left undefined, so a second argument that is no variant fails the constraint
// instead of yielding a value. The specialisation folds over the alternatives and needs an exact
// type match: AppHidden against WindowEvent gives true, std::string gives false and keeps its own
// printer.
template <typename T, typename Variant> struct IsAlternative;
template <typename T, typename... Alternatives>
struct IsAlternative<T, std::variant<Alternatives...>>
    : std::bool_constant<(std::is_same_v<T, Alternatives> || ...)> {};

// Turns an event into the text shown when an expectation fails. The visitor has one overload for
// each alternative, so adding an alternative to WindowEvent without adding one here stops the
// build at std::visit.
std::string describe(const WindowEvent& event) {
    auto number = [](const std::optional<WindowNumber>& window) {
        return window ? std::to_string(*window) : std::string("none");
    };
    struct Describe {
        // A local struct cannot use the enclosing function's local variables, so the number
        // formatter is handed in as a member.
        decltype(number) text;
        std::string operator()(const AppLaunched& e) const {
            // An app with pid 503 that launches hidden reads "appLaunched(503, com.example.Gamma,
            // Gamma, hidden)"; without the flag the text ends after the name.
            return "appLaunched(" + std::to_string(e.app.pid) + ", " + e.app.app.bundleID + ", " +
                   e.app.app.name + (e.app.isHidden ? ", hidden)" : ")");
        }
        std::string operator()(const AppTerminated& e) const {
            return "appTerminated(" + std::to_string(e.pid) + ")";
        }
        std::string operator()(const AppActivated& e) const {
            return "appActivated(" + std::to_string(e.pid) + ")";
        }
        std::string operator()(const AppHidden& e) const {
            return "appHidden(" + std::to_string(e.pid) + ")";
        }
        std::string operator()(const AppShown& e) const {
            return "appShown(" + std::to_string(e.pid) + ")";
        }
        std::string operator()(const WindowCreated& e) const {
            return "windowCreated(" + std::to_string(e.pid) + ")";
        }
        std::string operator()(const WindowClosed& e) const {
            return "windowClosed(" + std::to_string(e.window) + ")";
        }
        std::string operator()(const WindowFocused& e) const {
            // The window is optional here, so a focus change whose window could not be numbered
            // reads "windowFocused(none, 501)".
            return "windowFocused(" + text(e.window) + ", " + std::to_string(e.pid) + ")";
        }
        std::string operator()(const TitleChanged& e) const {
            return "titleChanged(" + std::to_string(e.window) + ")";
        }
        std::string operator()(const WindowMinimized& e) const {
            return "windowMinimized(" + std::to_string(e.window) + ")";
        }
        std::string operator()(const WindowRestored& e) const {
            return "windowRestored(" + std::to_string(e.window) + ")";
        }
        std::string operator()(const WindowMovedOrResized& e) const {
            return "windowMovedOrResized(" + std::to_string(e.window) + ")";
        }
        std::string operator()(const SpaceChanged&) const { return "spaceChanged"; }
    };
    return std::visit(Describe{number}, event);
}

} // namespace

// Found by the test framework's printer for each case of the event variant.
template <typename Event>
requires IsAlternative<Event, WindowEvent>::value void PrintTo(const Event& event,
                                                               std::ostream* os) {
    *os << describe(event);
}

namespace {

namespace sim = platform::simulated;
using platform::workspace::ActivationPolicy;
using testing::SimulatedDesktopHarness;

// alpha and beta are the two apps of the standard scene.
constexpr ProcessID alpha = 501;
constexpr ProcessID beta = 502;
// Absent from the standard scene, so tests can launch it as a newcomer.
constexpr ProcessID gamma = 503;
// Numbered by the desktop in the order the scene gives them.
constexpr WindowNumber alphaFront = 100;
constexpr WindowNumber alphaBack = 101;
constexpr WindowNumber betaWindow = 102;
// The standard scene uses 100 to 102 for its three windows, so the next window opened gets 103.
constexpr WindowNumber firstNewWindow = 103;

using Events = std::vector<WindowEvent>;

// Kept in the order in which the source registers them, because the tests compare whole lists and
// a reordering fails them.
const std::vector<std::string> windowNotificationNames{
    "AXUIElementDestroyed",   "AXTitleChanged", "AXWindowMiniaturized",
    "AXWindowDeminiaturized", "AXWindowMoved",  "AXWindowResized"};

// Alpha starts in front, so activating beta is a real change and hiding alpha hands activation to
// beta. The second space gives the space switch somewhere to go. Faults apply to beta alone, which
// leaves alpha as the healthy app to compare with.
sim::Scene standardScene(sim::AppFaults betaFaults = {}) {
    return sim::SceneBuilder()
        .display("Main", {{0, 0}, {1440, 900}})
        .spaces(2)
        .app(alpha, "com.example.Alpha", "Alpha")
        .window("Alpha front", {{0, 25}, {800, 600}})
        .window("Alpha back", {{40, 65}, {800, 600}})
        .app(beta, "com.example.Beta", "Beta")
        .faults(std::move(betaFaults))
        .window("Beta", {{200, 100}, {700, 500}})
        .frontmost(alpha)
        .build();
}

// Sets no activation policy and no hidden flag; the tests rely on the defaults meaning a regular,
// visible app, and change a field afterwards where they need another kind.
sim::App regularApp(ProcessID pid, std::string bundleID, std::string name) {
    return {.pid = pid, .bundleIdentifier = std::move(bundleID), .name = std::move(name)};
}

// One desktop, the element store shared with window reading, and a source whose events are
// recorded with the time they arrived.
struct Desk {
    // The source is built in the body, once the members it uses exist, and is not started: each
    // test first arranges faults and stored windows, then calls start itself.
    explicit Desk(sim::Scene scene = standardScene()) : harness(std::move(scene)) {
        source = makeSource(events, times);
    }

    // The handler keeps references to both vectors and to this Desk, so all three must outlive the
    // returned source and the Desk must stay where it was built.
    std::unique_ptr<WorkspaceWindowEventSource> makeSource(std::vector<WindowEvent>& into,
                                                           std::vector<platform::Duration>& at) {
        auto services = desktop.services();
        auto made = std::make_unique<WorkspaceWindowEventSource>(
            services.accessibility, services.workspace, harness.queue, privateAPI, store);
        // Both vectors grow together, so an event and its arrival time share an index. The time is
        // read from the simulated clock, which makes delays exact and repeatable.
        made->setOnEvent([this, &into, &at](const WindowEvent& event) {
            into.push_back(event);
            at.push_back(harness.clock.now().sinceOrigin);
        });
        return made;
    }

    // As window reading does when it reads the window.
    void storeWindow(WindowNumber window) {
        // The window must exist on the desktop at this moment, since its pid is read through the
        // lookup without a check.
        store->store(desktop.windowElement(window), window, desktop.window(window)->pid);
    }
    // Covers the windows present at the time of the call. One opened later has to be stored by the
    // test itself before its notifications are registered.
    void storeAllWindows() {
        for (const auto& window : desktop.scene().windows)
            storeWindow(window.number);
    }
    // Runs the work that is ready now. Debounced moves and observation retries stay pending across
    // it, so a test that wants those must call advance.
    void settle() { harness.settle(); }
    void advance(double seconds) {
        testing::advance(harness.queue, harness.clock, platform::seconds(seconds));
    }
    std::vector<WindowEvent> take() {
        // Cleared together with the events, or the indexes of the two vectors would no longer
        // match.
        times.clear();
        // Returns the events gathered so far and leaves the list empty, so the next call reports
        // just what arrived in between.
        return std::exchange(events, {});
    }
    // Counts attempts, failed ones included, which is how the retry tests see each try.
    std::size_t creations(ProcessID pid) { return desktop.log().count("AXObserverCreate", pid); }
    // The window notifications registered on the app's windows, in the order they were asked.
    std::vector<std::string> windowRegistrations(ProcessID pid) {
        std::vector<std::string> names;
        // The two notifications left out belong to the app as a whole. What remains is not split
        // by window, so the result equals one set of names only for an app with a single
        // registered window, such as beta.
        for (const auto& call : desktop.log().calls())
            if (call.function == "AXObserverAddNotification" && call.pid == pid &&
                call.argument != "AXWindowCreated" && call.argument != "AXFocusedWindowChanged")
                names.push_back(call.argument);
        return names;
    }

    // Member order matters: the reference, the private API and the source are built from the
    // harness, and destruction runs in reverse, so the source goes first while the queue, the
    // store and the recording vectors still exist.
    SimulatedDesktopHarness harness;
    sim::SimulatedDesktop& desktop = harness.desktop;
    // Shared with every source that makeSource builds, so a second source finds the windows stored
    // during the life of the first.
    std::shared_ptr<AXElementStore> store = std::make_shared<AXElementStore>();
    PrivateAPI privateAPI{desktop.symbols(), true};
    std::vector<WindowEvent> events;
    std::vector<platform::Duration> times;
    // Held by pointer so that a test can destroy the source early, while the desktop lives on.
    std::unique_ptr<WorkspaceWindowEventSource> source;
};

// Each desktop step and the events it sends to a started source that has the scene's windows.
struct StepCase {
    // Also becomes part of the test's name, so it must be unique in the table and made of letters
    // and digits.
    std::string name;
    std::function<void(sim::SimulatedDesktop&)> step;
    std::vector<WindowEvent> expected;
};

// Without this the framework would print the raw bytes of the struct, which say nothing about the
// case.
void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.name;
}

// Two suites run every row: one expects exactly these events from a running source, the other
// expects none after stop. A row with an empty list states that the step must stay silent.
const std::vector<StepCase> stepCases{
    {"Launch",
     [](auto& d) { d.launch(regularApp(gamma, "com.example.Gamma", "Gamma")); },
     {AppLaunched{{gamma, {"com.example.Gamma", "Gamma"}, false}}}},
    {"LaunchHidden",
     [](auto& d) {
         auto app = regularApp(gamma, "com.example.Gamma", "Gamma");
         // The hidden state travels inside the launch event; no separate AppHidden follows.
         app.isHidden = true;
         d.launch(app);
     },
     {AppLaunched{{gamma, {"com.example.Gamma", "Gamma"}, true}}}},
    {"LaunchWithoutNameIsNamedByBundle",
     [](auto& d) { d.launch({.pid = gamma, .bundleIdentifier = "com.example.Gamma"}); },
     {AppLaunched{{gamma, {"com.example.Gamma", "com.example.Gamma"}, false}}}},
    {"LaunchWithoutBundleIsIgnored",
     [](auto& d) { d.launch({.pid = gamma, .name = "Gamma"}); },
     {}},
    {"AccessoryLaunchIsIgnored",
     [](auto& d) {
         auto app = regularApp(gamma, "com.example.Helper", "Helper");
         app.activationPolicy = ActivationPolicy::accessory;
         d.launch(app);
     },
     {}},
    {"BackgroundLaunchIsIgnored",
     [](auto& d) {
         auto app = regularApp(gamma, "com.example.Daemon", "Daemon");
         app.activationPolicy = ActivationPolicy::prohibited;
         d.launch(app);
     },
     {}},
    {"AccessoryActivationIsSent",
     [](auto& d) {
         // Launches are filtered by activation policy but activations are not, so this app's
         // launch is silent while its activation is still reported.
         auto app = regularApp(gamma, "com.example.Helper", "Helper");
         app.activationPolicy = ActivationPolicy::accessory;
         d.launch(app);
         d.activate(gamma);
     },
     {AppActivated{gamma}}},
    {"Activate", [](auto& d) { d.activate(beta); }, {AppActivated{beta}}},
    {"HideFrontApp", [](auto& d) { d.hide(alpha); }, {AppHidden{alpha}, AppActivated{beta}}},
    {"HideThenUnhide",
     [](auto& d) {
         // beta is not in front, so hiding it activates no other app, unlike the case that hides
         // alpha.
         d.hide(beta);
         d.unhide(beta);
     },
     {AppHidden{beta}, AppShown{beta}}},
    {"OrderlyQuitClosesWindowsFirst",
     [](auto& d) { d.quit(beta); },
     {WindowClosed{betaWindow}, AppTerminated{beta}}},
    {"ForceQuit", [](auto& d) { d.forceQuit(beta); }, {AppTerminated{beta}}},
    {"SpaceChange", [](auto& d) { d.switchSpace(2); }, {SpaceChanged{}}},
    {"OpenWindow",
     [](auto& d) { d.openWindow({.pid = alpha, .title = "New"}); },
     {WindowCreated{alpha}, WindowFocused{firstNewWindow, alpha}}},
    {"OpenWindowWithoutFocus",
     [](auto& d) { d.openWindow({.pid = alpha, .title = "New"}, false); },
     {WindowCreated{alpha}}},
    {"FocusWindow", [](auto& d) { d.focus(alphaBack); }, {WindowFocused{alphaBack, alpha}}},
    {"TitleChange", [](auto& d) { d.setTitle(alphaFront, "Renamed"); }, {TitleChanged{alphaFront}}},
    {"Minimize", [](auto& d) { d.minimize(alphaBack); }, {WindowMinimized{alphaBack}}},
    {"MinimizeThenRestore",
     [](auto& d) {
         // Restoring also gives the window focus, which is why the two calls yield three events.
         d.minimize(alphaBack);
         d.restore(alphaBack);
     },
     {WindowMinimized{alphaBack}, WindowRestored{alphaBack}, WindowFocused{alphaBack, alpha}}},
    {"Close", [](auto& d) { d.close(alphaBack); }, {WindowClosed{alphaBack}}},
    {"MoveIsDebounced",
     [](auto& d) {
         // The suite only settles after the step, which does not reach the quarter-second delay.
         // The moves suite checks when the event does arrive.
         d.move(alphaBack, {300, 300});
     },
     {}},
};

class WorkspaceWindowEventSourceSteps : public ::testing::TestWithParam<StepCase> {};

// Storing comes before start so that the scene's windows are registered as soon as their apps are
// observed, and the first settle finishes that work before the step begins.
TEST_P(WorkspaceWindowEventSourceSteps, SendsTheEventsOfTheStep) {
    Desk desk;
    desk.storeAllWindows();
    desk.source->start();
    desk.settle();
    // Starting must report nothing about apps and windows that were already there. Taking the
    // events here also keeps them out of the comparison below.
    ASSERT_EQ(desk.take(), Events{});

    GetParam().step(desk.desktop);
    desk.settle();
    EXPECT_EQ(desk.take(), GetParam().expected);
}

// Runs the same steps with the source stopped after it had fully registered, so that there are
// real subscriptions to remove.
TEST_P(WorkspaceWindowEventSourceSteps, SendsNothingAfterStop) {
    Desk desk;
    desk.storeAllWindows();
    desk.source->start();
    desk.settle();
    desk.source->stop();

    GetParam().step(desk.desktop);
    // A whole second rather than a settle, so that a move still waiting on its delay would have
    // been sent by now.
    desk.advance(1);
    EXPECT_EQ(desk.take(), Events{});
    // Both observed apps had put a run-loop source on the queue; stop has to take them off.
    EXPECT_EQ(desk.harness.queue.sourceCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Steps, WorkspaceWindowEventSourceSteps, ::testing::ValuesIn(stepCases),
                         [](const auto& info) { return info.param.name; });

// Where a focus change's window number comes from.
struct FocusCase {
    std::string name;
    // present leaves the private call working, missing removes its symbol, and failing keeps the
    // symbol but makes the lookup fail for alphaBack.
    enum { present, missing, failing } windowID;
    // Whether the window's element is in the store, the second place a number can come from.
    bool stored;
    std::optional<WindowNumber> expected;
};

void PrintTo(const FocusCase& c, std::ostream* os) {
    *os << c.name;
}

class WorkspaceWindowEventSourceFocus : public ::testing::TestWithParam<FocusCase> {};

// The faults and the stored element are set up before start. The focus event is sent in all cases;
// only its number may be empty, while the pid is known regardless.
TEST_P(WorkspaceWindowEventSourceFocus, NumbersTheFocusedWindow) {
    const auto& c = GetParam();
    Desk desk;
    if (c.windowID == FocusCase::missing)
        desk.desktop.symbols().makeMissing("_AXUIElementGetWindow");
    if (c.windowID == FocusCase::failing)
        desk.desktop.setFaults(alpha, {.windowNumberLookupFails = {alphaBack}});
    if (c.stored)
        desk.storeWindow(alphaBack);
    desk.source->start();
    desk.settle();

    desk.desktop.focus(alphaBack);
    desk.settle();
    // The extra parentheses are needed because the preprocessor would split the macro's arguments
    // at the comma inside the braces.
    EXPECT_EQ(desk.take(), (Events{WindowFocused{c.expected, alpha}}));
}

// The first row stores nothing, so the private call alone must supply the number. The next two
// break that call and must fall back to the store; the last two lack both and expect no number.
INSTANTIATE_TEST_SUITE_P(
    Focus, WorkspaceWindowEventSourceFocus,
    ::testing::Values(
        FocusCase{"PrivateCall", FocusCase::present, false, alphaBack},
        FocusCase{"StoreWithoutPrivateCall", FocusCase::missing, true, alphaBack},
        FocusCase{"StoreWhenPrivateCallFails", FocusCase::failing, true, alphaBack},
        FocusCase{"UnknownWithoutPrivateCall", FocusCase::missing, false, std::nullopt},
        FocusCase{"UnknownWhenPrivateCallFails", FocusCase::failing, false, std::nullopt}),
    [](const auto& info) { return info.param.name; });

// Ways in which an app refuses to be observed.
struct RefusalCase {
    std::string name;
    // Given to beta in the standard scene; alpha stays observable.
    sim::AppFaults faults;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class WorkspaceWindowEventSourceRefusal : public ::testing::TestWithParam<RefusalCase> {};

// Attempts fall at 0, 0.5, 1.0, 1.5 and 2.0 seconds, five in all, after which the source gives up
// until watch is called.
TEST_P(WorkspaceWindowEventSourceRefusal, TriesFiveTimesHalfASecondApartThenWatchTriesOnce) {
    Desk desk(standardScene(GetParam().faults));
    desk.source->start();
    desk.settle();
    EXPECT_EQ(desk.creations(beta), 1u);
    desk.advance(0.49);
    EXPECT_EQ(desk.creations(beta), 1u);
    for (std::size_t attempt = 1; attempt <= 4; ++attempt) {
        // 0.49 seconds have already passed, so the first round needs only 0.01 to reach 0.5; later
        // rounds add a full half second.
        desk.advance(attempt == 1 ? 0.01 : 0.5);
        EXPECT_EQ(desk.creations(beta), attempt + 1) << "at attempt " << attempt;
    }
    // Long enough for twenty more retries, so an unchanged count shows that they have ended.
    desk.advance(10);
    EXPECT_EQ(desk.creations(beta), 5u);

    // Asks for one further attempt. It is refused as well, and the ten seconds after it show that
    // it does not begin a new series of retries.
    desk.source->watch(beta);
    desk.advance(10);
    EXPECT_EQ(desk.creations(beta), 6u);
    EXPECT_EQ(desk.creations(alpha), 1u);
    // The one source left is alpha's; the six refused attempts on beta must not leave theirs on
    // the queue.
    EXPECT_EQ(desk.harness.queue.sourceCount(), 1u);
}

// Attempts at 0 and 0.5 seconds are refused; then the fault is lifted and the third, at 1.0,
// succeeds. The count staying at 3 over ten more seconds shows that success ends the retries.
TEST_P(WorkspaceWindowEventSourceRefusal, RetryObservesOnceTheAppAllows) {
    Desk desk(standardScene(GetParam().faults));
    desk.storeAllWindows();
    desk.source->start();
    desk.advance(0.5);
    desk.desktop.setFaults(beta, {});
    desk.advance(0.5);
    desk.advance(10);
    EXPECT_EQ(desk.creations(beta), 3u);
    EXPECT_EQ(desk.harness.queue.sourceCount(), 2u);

    // beta's window was stored before beta could be observed, so this event proves that the late
    // observation also registered windows already waiting in the store.
    desk.desktop.setTitle(betaWindow, "Renamed");
    desk.settle();
    EXPECT_EQ(desk.take(), Events{TitleChanged{betaWindow}});
}

// One app fails when its observer is created, the other has the accessibility API disabled. Both
// count as creations, so each retry must make a new observer instead of reusing the refused one.
INSTANTIATE_TEST_SUITE_P(
    Refusals, WorkspaceWindowEventSourceRefusal,
    ::testing::Values(RefusalCase{"ObserverNotCreated",
                                  {.observerCreation = platform::ax::AXError::cannotComplete}},
                      RefusalCase{"RegistrationsRefused", {.apiDisabled = true}}),
    [](const auto& info) { return info.param.name; });

// When a window's element reaches the store, relative to its app's observation.
struct StoredCase {
    std::string name;
    // Receives a Desk whose source is not started and whose beta still refuses observation, so
    // each case chooses the order of lifting the fault, storing, starting and watching.
    std::function<void(Desk&)> arrange;
    bool observed;
};

void PrintTo(const StoredCase& c, std::ostream* os) {
    *os << c.name;
}

class WorkspaceWindowEventSourceStored : public ::testing::TestWithParam<StoredCase> {};

// The test settles without advancing the clock, so no half-second retry happens and beta is
// observed only if the case itself brings that about.
TEST_P(WorkspaceWindowEventSourceStored, RegistersTheWindowOnceItsAppIsObserved) {
    Desk desk(standardScene({.observerCreation = platform::ax::AXError::failure}));
    GetParam().arrange(desk);
    desk.settle();

    const auto expected =
        GetParam().observed ? windowNotificationNames : std::vector<std::string>{};
    EXPECT_EQ(desk.windowRegistrations(beta), expected);
    // The log shows which registrations were requested; this checks that they deliver, or that an
    // unregistered window stays silent.
    desk.desktop.setTitle(betaWindow, "Renamed");
    desk.settle();
    EXPECT_EQ(desk.take(), GetParam().observed ? Events{TitleChanged{betaWindow}} : Events{});
}

INSTANTIATE_TEST_SUITE_P(Stored, WorkspaceWindowEventSourceStored,
                         ::testing::Values(StoredCase{"BeforeStart",
                                                      [](Desk& desk) {
                                                          desk.desktop.setFaults(beta, {});
                                                          desk.storeWindow(betaWindow);
                                                          desk.source->start();
                                                      },
                                                      true},
                                           StoredCase{"AfterStart",
                                                      [](Desk& desk) {
                                                          desk.desktop.setFaults(beta, {});
                                                          desk.source->start();
                                                          // Finishes the work of start, so that the store
                                                          // really happens after beta is observed.
                                                          desk.settle();
                                                          desk.storeWindow(betaWindow);
                                                      },
                                                      true},
                                           StoredCase{"WhileTheAppRefuses",
                                                      [](Desk& desk) {
                                                          // The fault stays in place, so there is no observer
                                                          // to register the stored window with.
                                                          desk.source->start();
                                                          desk.storeWindow(betaWindow);
                                                      },
                                                      false},
                                           StoredCase{"WhileTheAppRefusedThenWatched",
                                                      [](Desk& desk) {
                                                          desk.source->start();
                                                          desk.storeWindow(betaWindow);
                                                          // Lets the announcement of the stored window run
                                                          // while beta still refuses. watch must then find the
                                                          // window in the store, as no second announcement
                                                          // comes.
                                                          desk.settle();
                                                          desk.desktop.setFaults(beta, {});
                                                          desk.source->watch(beta);
                                                      },
                                                      true},
                                           StoredCase{"NeverStored",
                                                      [](Desk& desk) {
                                                          // beta is observed here, but a window whose element
                                                          // was never stored gets no registrations.
                                                          desk.desktop.setFaults(beta, {});
                                                          desk.source->start();
                                                      },
                                                      false},
                                           StoredCase{"JustBeforeStop",
                                                      [](Desk& desk) {
                                                          desk.desktop.setFaults(beta, {});
                                                          desk.source->start();
                                                          desk.settle();
                                                          // Storing posts work to the main queue and stop runs
                                                          // before that work does. The posted work then finds
                                                          // a stopped source and must register nothing.
                                                          desk.storeWindow(betaWindow);
                                                          desk.source->stop();
                                                      },
                                                      false}),
                         [](const auto& info) { return info.param.name; });

// Window reading may store on any thread, so the store's announcement only posts to the main
// queue.
TEST(WorkspaceWindowEventSource, StoringAWindowRegistersItOnTheMainQueue) {
    Desk desk;
    desk.source->start();
    desk.settle();

    // No settle stands between this call and the first check, so a registration made directly from
    // the store's announcement would already show in the log.
    desk.storeWindow(betaWindow);
    EXPECT_EQ(desk.windowRegistrations(beta), std::vector<std::string>{});
    desk.settle();
    EXPECT_EQ(desk.windowRegistrations(beta), windowNotificationNames);
}

// Moves and resizes, and the time after the first step at which each event arrives.
struct MoveCase {
    std::string name;
    // Takes the Desk rather than the desktop, because these steps also advance the clock and stop
    // the source.
    std::function<void(Desk&)> steps;
    std::vector<std::pair<WindowEvent, double>> expected;
};

void PrintTo(const MoveCase& c, std::ostream* os) {
    *os << c.name;
}

class WorkspaceWindowEventSourceMoves : public ::testing::TestWithParam<MoveCase> {};

// The delay is a quarter second from a window's latest change. Each further change to that window
// restarts it, while other windows keep their own.
TEST_P(WorkspaceWindowEventSourceMoves, DebouncesPerWindow) {
    Desk desk;
    desk.storeAllWindows();
    desk.source->start();
    desk.settle();
    // Taken after settling and just before the steps, so the expected times count from the first
    // change.
    const auto origin = desk.harness.clock.now().sinceOrigin;

    GetParam().steps(desk);
    // Two seconds beyond the last step is well past the delay, so a surplus event would also be
    // caught.
    desk.advance(2);
    Events expected;
    std::vector<double> expectedTimes;
    for (const auto& [event, time] : GetParam().expected) {
        expected.push_back(event);
        expectedTimes.push_back(time);
    }
    // Reads the recorded list directly, because take would clear the times compared below.
    EXPECT_EQ(desk.events, expected);
    // Must stop here on a mismatch, since the loop indexes both lists.
    ASSERT_EQ(desk.times.size(), expectedTimes.size());
    for (std::size_t index = 0; index < expectedTimes.size(); ++index)
        EXPECT_NEAR(std::chrono::duration<double>(desk.times[index] - origin).count(),
                    expectedTimes[index], 1e-9)
            << "event " << index;
}

INSTANTIATE_TEST_SUITE_P(
    Moves, WorkspaceWindowEventSourceMoves,
    ::testing::Values(MoveCase{"TenMovesOneTenthApart",
                               [](Desk& desk) {
                                   // Moves fall at 0, 0.1 and so on up to 0.9 seconds, each
                                   // restarting the delay, so a single event arrives at 0.9 + 0.25
                                   // = 1.15.
                                   for (int index = 0; index < 10; ++index) {
                                       if (index > 0)
                                           desk.advance(0.1);
                                       desk.desktop.move(alphaBack, {100.0 + index, 100}, 1);
                                   }
                               },
                               {{WindowMovedOrResized{alphaBack}, 1.15}}},
                      MoveCase{"ResizesAndMovesTogether",
                               [](Desk& desk) {
                                   // A resize and a move share one delay: the move at 0.2 restarts
                                   // what the resize began, giving one event at 0.45.
                                   desk.desktop.resize(alphaBack, {500, 400});
                                   desk.advance(0.2);
                                   desk.desktop.move(alphaBack, {10, 30});
                               },
                               {{WindowMovedOrResized{alphaBack}, 0.45}}},
                      MoveCase{"WindowsApart",
                               [](Desk& desk) {
                                   // alphaBack changes at 0 and again at 0.2, betaWindow at 0.1.
                                   // beta's event therefore comes first, at 0.35, although
                                   // alphaBack moved first; alphaBack follows at 0.45.
                                   desk.desktop.move(alphaBack, {10, 30});
                                   desk.advance(0.1);
                                   desk.desktop.move(betaWindow, {10, 30});
                                   desk.advance(0.1);
                                   desk.desktop.resize(alphaBack, {500, 400});
                               },
                               {{WindowMovedOrResized{betaWindow}, 0.35},
                                {WindowMovedOrResized{alphaBack}, 0.45}}},
                      MoveCase{"PauseLongerThanTheDelay",
                               [](Desk& desk) {
                                   // The pause of 0.3 outlasts the delay, so the first move is
                                   // reported at 0.25 and the second starts afresh and is reported
                                   // at 0.3 + 0.25 = 0.55.
                                   desk.desktop.move(alphaBack, {10, 30});
                                   desk.advance(0.3);
                                   desk.desktop.move(alphaBack, {20, 30});
                               },
                               {{WindowMovedOrResized{alphaBack}, 0.25},
                                {WindowMovedOrResized{alphaBack}, 0.55}}},
                      MoveCase{"ClosedWhilePending",
                               [](Desk& desk) {
                                   // Closing is reported at once and drops the waiting move, so no
                                   // event about the window follows its close.
                                   desk.desktop.move(alphaBack, {10, 30});
                                   desk.advance(0.1);
                                   desk.desktop.close(alphaBack);
                               },
                               {{WindowClosed{alphaBack}, 0.1}}},
                      MoveCase{"StoppedWhilePending",
                               [](Desk& desk) {
                                   // Stopping at 0.1 must cancel the event due at 0.25.
                                   desk.desktop.move(alphaBack, {10, 30});
                                   desk.advance(0.1);
                                   desk.source->stop();
                               },
                               {}}),
    [](const auto& info) { return info.param.name; });

// A second subscription would report the launch twice and create two observers per app. The three
// queue sources are those of alpha, beta and gamma.
TEST(WorkspaceWindowEventSource, StartingTwiceSubscribesOnce) {
    Desk desk;
    desk.source->start();
    desk.source->start();
    desk.desktop.launch(regularApp(gamma, "com.example.Gamma", "Gamma"));
    desk.settle();

    EXPECT_EQ(desk.take(), (Events{AppLaunched{{gamma, {"com.example.Gamma", "Gamma"}, false}}}));
    EXPECT_EQ(desk.creations(alpha), 1u);
    EXPECT_EQ(desk.creations(gamma), 1u);
    EXPECT_EQ(desk.harness.queue.sourceCount(), 3u);
}

// Covers both ways an app is met: helper runs before start, 504 launches after it. beta is the
// regular app that shows observation does work in this scene.
TEST(WorkspaceWindowEventSource, AnAccessoryAppIsNotObserved) {
    auto helper = regularApp(gamma, "com.example.Helper", "Helper");
    helper.activationPolicy = ActivationPolicy::accessory;
    Desk desk(sim::SceneBuilder().app(helper).app(beta, "com.example.Beta", "Beta").build());
    desk.source->start();
    desk.desktop.launch({.pid = 504,
                         .bundleIdentifier = "com.example.Agent",
                         .activationPolicy = helper.activationPolicy});
    desk.settle();

    EXPECT_EQ(desk.creations(gamma), 0u);
    EXPECT_EQ(desk.creations(504), 0u);
    EXPECT_EQ(desk.creations(beta), 1u);
}

TEST(WorkspaceWindowEventSource, MessagesToAppsWaitAQuarterSecond) {
    Desk desk(standardScene({.unresponsive = true}));
    // start is timed with no settle in between, so the half second is spent inside the call: two
    // registrations on beta, each giving up after 0.25 seconds.
    const auto before = desk.harness.clock.now();
    desk.source->start();

    // The two registrations on the app that does not answer.
    EXPECT_EQ(desk.harness.clock.now() - before, platform::seconds(0.5));
    desk.desktop.launch(regularApp(gamma, "com.example.Gamma", "Gamma"));
    desk.settle();
    EXPECT_EQ(desk.desktop.log().count("AXUIElementSetMessagingTimeout", 0), 1u);
    // Each app gets its timeout exactly once, including gamma, which launched after the start.
    for (auto pid : {alpha, beta, gamma})
        EXPECT_EQ(desk.desktop.log().count("AXUIElementSetMessagingTimeout", pid), 1u) << pid;
}

// The source that quits or goes first must leave no subscription behind: its handlers would reach
// the next source and send every notification twice.
struct SuccessorCase {
    std::string name;
    // True destroys the first source without calling stop, so the destructor has to undo the same
    // subscriptions that stop does.
    bool destroysFirst;
};

void PrintTo(const SuccessorCase& c, std::ostream* os) {
    *os << c.name;
}

class WorkspaceWindowEventSourceSuccessor : public ::testing::TestWithParam<SuccessorCase> {};

TEST_P(WorkspaceWindowEventSourceSuccessor, OnlyTheSourceStartedLastHearsEvents) {
    Desk desk;
    desk.storeAllWindows();
    desk.source->start();
    desk.settle();
    // Leaves a move waiting on its delay when the first source ends; the later advance would
    // deliver it if it were not cancelled.
    desk.desktop.move(alphaBack, {10, 30});
    desk.settle();
    if (GetParam().destroysFirst)
        desk.source.reset();
    else
        desk.source->stop();
    EXPECT_EQ(desk.harness.queue.sourceCount(), 0u);

    // Declared before the second source, so they are destroyed after it and its handler does not
    // outlive them.
    std::vector<WindowEvent> events;
    std::vector<platform::Duration> times;
    auto next = desk.makeSource(events, times);
    next->start();
    desk.settle();
    desk.desktop.activate(beta);
    desk.desktop.setTitle(alphaFront, "Renamed");
    desk.advance(1);

    EXPECT_EQ(events, (Events{AppActivated{beta}, TitleChanged{alphaFront}}));
    // Shows both that the old source hears nothing of the new steps and that its waiting move was
    // dropped.
    EXPECT_EQ(desk.events, Events{});
    EXPECT_EQ(desk.harness.queue.sourceCount(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Successors, WorkspaceWindowEventSourceSuccessor,
                         ::testing::Values(SuccessorCase{"AfterStop", false},
                                           SuccessorCase{"AfterDestruction", true}),
                         [](const auto& info) { return info.param.name; });

// The source is not started here: both queries must answer without it.
TEST(WorkspaceWindowEventSource, ListsRegularAppsWithBundlesInLaunchOrder) {
    auto accessory = regularApp(504, "com.example.Helper", "Helper");
    accessory.activationPolicy = ActivationPolicy::accessory;
    auto prohibited = regularApp(505, "com.example.Daemon", "Daemon");
    prohibited.activationPolicy = ActivationPolicy::prohibited;
    auto hidden = regularApp(506, "com.example.Hidden", "Hidden");
    hidden.isHidden = true;
    // beta is listed before alpha although its pid is higher, so sorting by pid would fail. alpha
    // has no name and takes its bundle identifier instead; the app without a bundle is left out.
    Desk desk(sim::SceneBuilder()
                  .app(regularApp(beta, "com.example.Beta", "Beta"))
                  .app(accessory)
                  .app({.pid = alpha, .bundleIdentifier = "com.example.Alpha"})
                  .app(prohibited)
                  .app({.pid = 507, .name = "No bundle"})
                  .app(hidden)
                  .frontmost(504)
                  .build());

    EXPECT_EQ(desk.source->runningApps(),
              (std::vector<RunningApp>{{beta, {"com.example.Beta", "Beta"}, false},
                                       {alpha, {"com.example.Alpha", "com.example.Alpha"}, false},
                                       {506, {"com.example.Hidden", "Hidden"}, true}}));
    // The front app is an accessory, absent from the list above, yet its pid is still reported.
    EXPECT_EQ(desk.source->frontmostPID(), 504);
}

TEST(WorkspaceWindowEventSource, HasNoFrontmostPIDWithoutAFrontApp) {
    Desk desk(sim::SceneBuilder().app(alpha, "com.example.Alpha", "Alpha").build());
    EXPECT_EQ(desk.source->frontmostPID(), std::nullopt);
}

// Every app that quits takes its observer's run-loop source off the main queue with it, and its
// windows' closing still arrives first.
struct QuitCase {
    std::string name;
    // True quits the app in order, false forces it to quit.
    bool orderly;
};

void PrintTo(const QuitCase& c, std::ostream* os) {
    *os << c.name;
}

class WorkspaceWindowEventSourceQuits : public ::testing::TestWithParam<QuitCase> {};

// Each round launches an app, opens and stores a window, then quits, with a settle after each
// stage so that the observer and the registrations exist before the next one.
TEST_P(WorkspaceWindowEventSourceQuits, AHundredAppsLaunchAndQuitWithoutLeavingSources) {
    Desk desk;
    desk.source->start();
    desk.settle();
    // The sources of alpha and beta, which keep running throughout.
    const auto baseline = desk.harness.queue.sourceCount();

    for (ProcessID pid = 1000; pid < 1100; ++pid) {
        const auto bundle = "com.example.App" + std::to_string(pid);
        desk.desktop.launch(regularApp(pid, bundle, "App"));
        // The app has to be observed before its window opens, as the creation is heard through
        // that observer.
        desk.settle();
        const auto window = desk.desktop.openWindow({.pid = pid, .title = "Document"});
        desk.storeWindow(window);
        desk.settle();
        GetParam().orderly ? desk.desktop.quit(pid) : desk.desktop.forceQuit(pid);
        desk.settle();

        std::vector<WindowEvent> expected{AppLaunched{{pid, {bundle, "App"}, false}},
                                          WindowCreated{pid}, WindowFocused{window, pid}};
        // A forced quit closes no windows first, so it expects only the termination.
        if (GetParam().orderly)
            expected.push_back(WindowClosed{window});
        expected.push_back(AppTerminated{pid});
        // Emptying the record every round ties a failure to one pid, and the assertion stops at
        // the first.
        ASSERT_EQ(desk.take(), expected) << "app " << pid;
    }
    EXPECT_EQ(desk.harness.queue.sourceCount(), baseline);
}

INSTANTIATE_TEST_SUITE_P(Quits, WorkspaceWindowEventSourceQuits,
                         ::testing::Values(QuitCase{"Orderly", true}, QuitCase{"Forced", false}),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace ferrow
