// The window registry on the real adapters over one simulated desktop: a user's session played
// step by step, with what the registry holds after each step.

#include "Engine/Windows/WindowRegistry.h"
#include "Helpers/System/AXElementStore.h"
#include "Helpers/System/AccessibilityWindowReading.h"
#include "Helpers/System/PrivateAPI.h"
#include "Helpers/System/UnresponsiveApps.h"
#include "Helpers/System/WindowServerListing.h"
#include "Helpers/System/WorkspaceWindowEventSource.h"
#include "Tests/Support/SimulatedDesktopHarness.h"
#include "Tests/Support/TestDateProvider.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace ferrow;

namespace {

namespace sim = platform::simulated;

// The app list keeps this pid, because every expected app list below includes it, while the window
// lists leave out its "Ferrow settings" window.
constexpr ProcessID ferrowPID = 500; // this process: its own windows are never read
constexpr ProcessID alpha = 501;
constexpr ProcessID beta = 502;
constexpr ProcessID gamma = 503;
constexpr ProcessID delta = 504;

// Numbered by the desktop in the order the scene gives them, then as they open.
constexpr WindowNumber alphaOne = 100;
// Numbers follow the scene's window order, so inserting a window in session() shifts each later
// one. "Gamma elsewhere" is the fifth window and gets 104; "Ferrow settings" is the sixth and
// takes 105, which has no constant here because no step expects it. The first window opened during
// the session is therefore 106.
constexpr WindowNumber alphaTwo = 101;
constexpr WindowNumber betaWindow = 102;
constexpr WindowNumber gammaHere = 103;
constexpr WindowNumber gammaElsewhere = 104;
constexpr WindowNumber deltaWindow = 106;
constexpr WindowNumber gammaNew = 107;

// Main holds Spaces 1 and 2, Side holds Space 3. Alpha is in front; Gamma has a window on
// Space 2, which its "AXWindows" does not list while Space 1 is current.
sim::Scene session() {
    // Side begins at x = 1440, where Main ends, so Beta's x of 1500 puts it on Side and its
    // expected Space is 3. Windows without a `spaces` entry land on the Space their display shows,
    // 1 on Main; Gamma's second window needs the explicit entry to sit on Space 2. Frames and
    // titles reappear literally in the expected strings, so a change here must be carried into the
    // steps.
    return sim::SceneBuilder()
        .display("Main", {{0, 0}, {1440, 900}})
        .spaces(2)
        .display("Side", {{1440, 0}, {1280, 800}})
        .app(alpha, "com.example.Alpha", "Alpha")
        .window("Alpha one", {{0, 25}, {800, 600}})
        .window("Alpha two", {{40, 65}, {800, 600}})
        .app(beta, "com.example.Beta", "Beta")
        .window("Beta", {{1500, 100}, {700, 500}})
        .app(gamma, "com.example.Gamma", "Gamma")
        .window("Gamma here", {{200, 150}, {600, 400}})
        .window({.title = "Gamma elsewhere", .frame = {{300, 200}, {600, 400}}, .spaces = {2}})
        .app(ferrowPID, "com.example.Ferrow", "Ferrow")
        .window("Ferrow settings", {{500, 300}, {400, 300}})
        .frontmost(alpha)
        .build();
}

sim::App regularApp(ProcessID pid, std::string bundleID, std::string name) {
    return {.pid = pid, .bundleIdentifier = std::move(bundleID), .name = std::move(name)};
}

// The whole chain as the application builds it, on one desktop. Later jobs go to the main queue;
// background jobs run on a real thread that the runner joins, so the other-Space search really
// runs off the main thread while each step stays deterministic.
struct Chain {
    // The callback is installed before any step runs, so the change reported by start() is
    // recorded too. It captures `this`, and several members hold references into the harness, so a
    // chain must stay in the place where it was built.
    explicit Chain(sim::Scene scene) : harness(std::move(scene)) {
        registry.setOnFrontChange(
            [this](const std::optional<RunningApp>& app, const std::optional<WindowInfo>& window) {
                // App and window are judged separately, which lets an app in front without a
                // window show up as "Gamma/none" and the loss of both as "none/none".
                frontChanges.push_back((app ? app->app.name : std::string("none")) + "/" +
                                       (window ? std::to_string(window->id) : "none"));
            });
    }

    // "102 'Beta' 1500,100 700x500 S3 Side", with " minimised" and " hidden" when they apply.
    std::string describe(const WindowInfo& window) const {
        // The cast cuts off fractions, so 300.9 would print as 300: the text comparison can't
        // reveal differences below one point within the same whole number.
        auto number = [](double value) { return std::to_string(static_cast<long>(value)); };
        std::string text = std::to_string(window.id) + " '" + window.title + "' " +
                           number(window.frame.x) + "," + number(window.frame.y) + " " +
                           number(window.frame.width) + "x" + number(window.frame.height);
        // A missing Space is spelled out rather than dropped, so a window whose Space couldn't be
        // determined fails the comparison with a readable reason.
        text += window.spaceID ? " S" + std::to_string(*window.spaceID) : " no Space";
        text += " " + displayName(window.displayID);
        if (window.isMinimized)
            text += " minimised";
        if (window.isAppHidden)
            text += " hidden";
        return text;
    }

    // Turns the identifier into the scene's display name so that expectations can say "Main" or
    // "Side". The lookup goes to the desktop's current scene; an identifier that matches no
    // display comes back inside the text instead of ending the test, so the failed comparison
    // shows it.
    std::string displayName(const std::optional<DisplayID>& uuid) const {
        if (!uuid)
            return "no display";
        for (const auto& display : desktop.scene().displays)
            if (display.uuid == *uuid)
                return display.name;
        return "unknown display " + *uuid;
    }

    // Keeps the registry's own order without sorting, so comparing the result checks the order of
    // the windows as well as their contents.
    std::vector<std::string> windows() const {
        std::vector<std::string> result;
        for (const auto& window : registry.windows())
            result.push_back(describe(window));
        return result;
    }

    // Order is kept here too: Delta, pid 504, is expected after Ferrow, pid 500, because it
    // launched last, and Ferrow comes after Gamma, pid 503, as in the scene.
    std::vector<ProcessID> apps() const {
        std::vector<ProcessID> result;
        for (const auto& app : registry.apps())
            result.push_back(app.pid);
        return result;
    }

    // Clock and queue go forward together, so delayed work comes due at the time the adapters read
    // from the same clock. The full `ferrow::testing` is needed because GoogleTest has a top-level
    // `testing` namespace and the using directive would make the short name ambiguous.
    void advance(double seconds) {
        ferrow::testing::advance(harness.queue, harness.clock, platform::seconds(seconds));
    }

    // Members are built in the order they are declared, and each one below takes references or
    // handles from those above it: desktop from harness, services from desktop, the adapters from
    // services, the registry from the adapters. Destruction runs in reverse, so the registry goes
    // before what it refers to. Moving a declaration can leave an initialiser using a member that
    // doesn't exist yet.
    ferrow::testing::SimulatedDesktopHarness harness;
    sim::SimulatedDesktop& desktop = harness.desktop;
    platform::DesktopServices services = desktop.services();
    PrivateAPI privateAPI{services.symbols, true};
    // One store is shared by the reading and the event source, and the test looks into the same
    // one to check which windows still have an element.
    std::shared_ptr<AXElementStore> store = std::make_shared<AXElementStore>();
    // Time comes from the harness clock, captured by reference, so advance() also moves the time
    // this object sees and no real waiting is involved.
    std::shared_ptr<UnresponsiveApps> unresponsive =
        std::make_shared<UnresponsiveApps>([&clock = harness.clock] { return clock.now(); });
    AccessibilityWindowReading reading{
        services.accessibility, services.windowServer, privateAPI, store, unresponsive, ferrowPID};
    WindowServerListing listing{services.screens, services.windowServer, privateAPI};
    // The event source gets the harness queue, so its delayed re-read after a move happens only
    // when a step advances the time.
    WorkspaceWindowEventSource events{services.accessibility, services.workspace, harness.queue,
                                      privateAPI, store};
    // This date is separate from the harness clock: advance() is not given it, so it isn't moved
    // by a step's wait.
    ferrow::testing::TestDateProvider dates{Date::fromSecondsSince1970(1'700'000'000)};
    // The job runner starts a thread and joins it at once, so a background job has finished when
    // the runner returns. The calling thread is blocked meanwhile, and a job that waited for work
    // on it would never end. Later jobs use the harness queue and so stay pending until the test
    // runs it; the retries after failed reads depend on that.
    WindowRegistry registry{listing,
                            reading,
                            events,
                            dates,
                            [] { return 0.0; }, // brief visits are not undone: every focus counts
                            [](WindowRegistry::Job job) { std::thread(std::move(job)).join(); },
                            WindowRegistry::defaultRunners(harness.queue).later};
    std::vector<std::string> frontChanges;
};

// One step of the session and what the registry holds once the desktop's notifications have
// been delivered and `wait` seconds have passed.
struct Step {
    // Steps fill these fields by position, so a new field belongs at the end with a default, or
    // every step has to change. A step that uses `also` without unread apps must still write an
    // empty `{}` for `unread`. The text names the step in failure messages.
    std::string what;
    std::function<void(Chain&)> act;
    // With 0 the clock stands still and only work that is already due is delivered, which is how a
    // step can show that a re-read or a retry is still pending.
    double wait;
    std::vector<ProcessID> apps;
    std::vector<std::string> windows;
    // Latest focus first. A window that has never been in front can be missing although it is
    // listed: 104 is in `started` but enters this order only when Space 2 comes into view.
    std::vector<WindowNumber> recency;
    std::optional<ProcessID> frontApp;
    std::optional<WindowNumber> frontWindow;
    // The front changes reported during the step, as "app/window".
    std::vector<std::string> frontChanges;
    // Failed reads with a retry waiting or given up.
    std::map<ProcessID, int> unread{};
    // What else the step must leave behind in the chain.
    std::function<void(const Chain&)> also{};
};

// Asks the element store, not the registry, so a step can prove that a closed window left nothing
// behind there even after it has gone from the window list.
bool holdsElement(const Chain& chain, WindowNumber window) {
    return chain.store->element(window).has_value();
}

const std::vector<ProcessID> allApps{alpha, beta, gamma, ferrowPID};
const std::vector<ProcessID> withDelta{alpha, beta, gamma, ferrowPID, delta};
const std::vector<std::string> started{
    "100 'Alpha one' 0,25 800x600 S1 Main", "101 'Alpha two' 40,65 800x600 S1 Main",
    "102 'Beta' 1500,100 700x500 S3 Side", "103 'Gamma here' 200,150 600x400 S1 Main",
    "104 'Gamma elsewhere' 300,200 600x400 S2 Main"};
// After Space 2 came into view, while Gamma does not answer.
const std::vector<std::string> gammaUnanswered{
    "101 'Alpha two' 40,65 800x600 S1 Main minimised", "102 'Beta' 300,200 700x500 S1 Main",
    "103 'Gamma here' 200,150 600x400 S1 Main", "104 'Gamma elsewhere' 300,200 600x400 S2 Main",
    "106 'Delta' 600,400 500x300 S1 Main"};

} // namespace

// The steps form one continuous session on a single chain: each begins with the state the previous
// one left, so they can't be reordered or removed alone. The EXPECT checks don't stop the loop, so
// after a failure the later ones may only be consequences; look at the first failing step.
TEST(WindowRegistryScene, ASessionOfStepsLeavesWhatTheUserSeesAfterEach) {
    const std::vector<Step> steps{
        {"start: every app is read; Gamma's window on Space 2 is found by the other-Space search",
         [](Chain& c) { c.registry.start(); },
         0,
         allApps,
         started,
         {alphaOne, alphaTwo, betaWindow, gammaHere},
         alpha,
         alphaOne,
         {"Alpha/100"},
         {},
         [](const Chain& c) {
             // The exact set matters: Gamma alone is searched, so apps whose windows were all
             // found in the ordinary way cost no search.
             EXPECT_EQ(c.registry.searchedOtherSpaces(), std::set<ProcessID>{gamma});
             EXPECT_TRUE(holdsElement(c, gammaElsewhere));
         }},
        {"Delta launches without a window",
         [](Chain& c) { c.desktop.launch(regularApp(delta, "com.example.Delta", "Delta")); },
         0,
         withDelta,
         started,
         {alphaOne, alphaTwo, betaWindow, gammaHere},
         alpha,
         alphaOne,
         {}},
        {"Delta opens a window; a focus change of an app behind the front one changes nothing",
         [](Chain& c) {
             // Delta is behind Alpha, so its window 106 joins the window list but not the recency
             // order, and no front change is reported.
             c.desktop.openWindow(
                 {.pid = delta, .title = "Delta", .frame = {{600, 400}, {500, 300}}});
         },
         0,
         withDelta,
         {"100 'Alpha one' 0,25 800x600 S1 Main", "101 'Alpha two' 40,65 800x600 S1 Main",
          "102 'Beta' 1500,100 700x500 S3 Side", "103 'Gamma here' 200,150 600x400 S1 Main",
          "104 'Gamma elsewhere' 300,200 600x400 S2 Main", "106 'Delta' 600,400 500x300 S1 Main"},
         {alphaOne, alphaTwo, betaWindow, gammaHere},
         alpha,
         alphaOne,
         {}},
        {"the user clicks Beta's window",
         [](Chain& c) { c.desktop.focus(betaWindow); },
         0,
         withDelta,
         {"100 'Alpha one' 0,25 800x600 S1 Main", "101 'Alpha two' 40,65 800x600 S1 Main",
          "102 'Beta' 1500,100 700x500 S3 Side", "103 'Gamma here' 200,150 600x400 S1 Main",
          "104 'Gamma elsewhere' 300,200 600x400 S2 Main", "106 'Delta' 600,400 500x300 S1 Main"},
         {betaWindow, alphaOne, alphaTwo, gammaHere},
         beta,
         betaWindow,
         {"Beta/102"}},
        {"Beta's window is dragged onto Main: nothing is re-read while the moves go on",
         [](Chain& c) {
             // With a wait of 0 the expected list still has Beta at 1500,100 on Side although the
             // desktop already has it at 300,200. The next step does nothing but let moveDelay
             // pass, and only then does the new place appear.
             c.desktop.move(betaWindow, {300, 200});
         },
         0,
         withDelta,
         {"100 'Alpha one' 0,25 800x600 S1 Main", "101 'Alpha two' 40,65 800x600 S1 Main",
          "102 'Beta' 1500,100 700x500 S3 Side", "103 'Gamma here' 200,150 600x400 S1 Main",
          "104 'Gamma elsewhere' 300,200 600x400 S2 Main", "106 'Delta' 600,400 500x300 S1 Main"},
         {betaWindow, alphaOne, alphaTwo, gammaHere},
         beta,
         betaWindow,
         {}},
        {"0.25 s after the last move Beta is read again: its window is on Space 1 of Main",
         [](Chain&) {},
         WorkspaceWindowEventSource::moveDelay,
         withDelta,
         {"100 'Alpha one' 0,25 800x600 S1 Main", "101 'Alpha two' 40,65 800x600 S1 Main",
          "102 'Beta' 300,200 700x500 S1 Main", "103 'Gamma here' 200,150 600x400 S1 Main",
          "104 'Gamma elsewhere' 300,200 600x400 S2 Main", "106 'Delta' 600,400 500x300 S1 Main"},
         {betaWindow, alphaOne, alphaTwo, gammaHere},
         beta,
         betaWindow,
         {}},
        {"Alpha two is minimised",
         [](Chain& c) { c.desktop.minimize(alphaTwo); },
         0,
         withDelta,
         {"100 'Alpha one' 0,25 800x600 S1 Main", "101 'Alpha two' 40,65 800x600 S1 Main minimised",
          "102 'Beta' 300,200 700x500 S1 Main", "103 'Gamma here' 200,150 600x400 S1 Main",
          "104 'Gamma elsewhere' 300,200 600x400 S2 Main", "106 'Delta' 600,400 500x300 S1 Main"},
         {betaWindow, alphaOne, alphaTwo, gammaHere},
         beta,
         betaWindow,
         {}},
        {"Alpha one is closed",
         [](Chain& c) { c.desktop.close(alphaOne); },
         0,
         withDelta,
         {"101 'Alpha two' 40,65 800x600 S1 Main minimised", "102 'Beta' 300,200 700x500 S1 Main",
          "103 'Gamma here' 200,150 600x400 S1 Main",
          "104 'Gamma elsewhere' 300,200 600x400 S2 Main", "106 'Delta' 600,400 500x300 S1 Main"},
         {betaWindow, alphaTwo, gammaHere},
         beta,
         betaWindow,
         {},
         {},
         [](const Chain& c) { EXPECT_FALSE(holdsElement(c, alphaOne)); }},
        {"Main changes to Space 2, where Gamma's window comes into view and takes focus",
         [](Chain& c) { c.desktop.switchSpace(2); },
         0,
         withDelta,
         {"101 'Alpha two' 40,65 800x600 S1 Main minimised", "102 'Beta' 300,200 700x500 S1 Main",
          "103 'Gamma here' 200,150 600x400 S1 Main",
          "104 'Gamma elsewhere' 300,200 600x400 S2 Main", "106 'Delta' 600,400 500x300 S1 Main"},
         {gammaElsewhere, betaWindow, alphaTwo, gammaHere},
         gamma,
         gammaElsewhere,
         {"Gamma/104"}},
        {"Gamma stops answering and opens a window: Gamma's windows stay, a retry waits",
         [](Chain& c) {
             // The fault comes first so that the read caused by the new window already fails.
             // Window 107 therefore stays out of the list and Gamma's unread count becomes 1;
             // renaming a window leaves it at 1, the failed retry makes it 2, and the successful
             // one removes the entry.
             c.desktop.setFaults(gamma, {.unresponsive = true});
             c.desktop.openWindow(
                 {.pid = gamma, .title = "Gamma new", .frame = {{100, 100}, {600, 400}}});
         },
         0,
         withDelta,
         gammaUnanswered,
         {gammaElsewhere, betaWindow, alphaTwo, gammaHere},
         gamma,
         gammaElsewhere,
         {},
         {{gamma, 1}}},
        {"Gamma's window is renamed while Gamma does not answer: the old title stays",
         [](Chain& c) { c.desktop.setTitle(gammaElsewhere, "Gamma renamed"); },
         0,
         withDelta,
         gammaUnanswered,
         {gammaElsewhere, betaWindow, alphaTwo, gammaHere},
         gamma,
         gammaElsewhere,
         {},
         {{gamma, 1}}},
        {"2.5 s later the retry gets no answer either; the next one waits 5 s",
         [](Chain&) {},
         WindowRegistry::retryDelays[0],
         withDelta,
         gammaUnanswered,
         {gammaElsewhere, betaWindow, alphaTwo, gammaHere},
         gamma,
         gammaElsewhere,
         {},
         {{gamma, 2}}},
        // A retry reads; only a focus event moves the front window.
        {"Gamma answers again: the retry 5 s later reads its new window and the new title",
         [](Chain& c) { c.desktop.setFaults(gamma, {}); },
         WindowRegistry::retryDelays[1],
         withDelta,
         {"101 'Alpha two' 40,65 800x600 S1 Main minimised", "102 'Beta' 300,200 700x500 S1 Main",
          "103 'Gamma here' 200,150 600x400 S1 Main", "104 'Gamma renamed' 300,200 600x400 S2 Main",
          "106 'Delta' 600,400 500x300 S1 Main", "107 'Gamma new' 100,100 600x400 S2 Main"},
         {gammaElsewhere, betaWindow, alphaTwo, gammaHere},
         gamma,
         gammaElsewhere,
         {}},
        {"Delta quits in the middle of the read of a new window: Delta and its windows are gone",
         [](Chain& c) {
             // Set before the window opens, so that the read of "Delta two" is what uses up the
             // messages and Delta disappears partway through. The new window must never show up in
             // the list, and 106 must go along with it.
             c.desktop.setFaults(delta, {.quitsAfterMessages = 3});
             c.desktop.openWindow({.pid = delta, .title = "Delta two"}, false);
         },
         0,
         allApps,
         {"101 'Alpha two' 40,65 800x600 S1 Main minimised", "102 'Beta' 300,200 700x500 S1 Main",
          "103 'Gamma here' 200,150 600x400 S1 Main", "104 'Gamma renamed' 300,200 600x400 S2 Main",
          "107 'Gamma new' 100,100 600x400 S2 Main"},
         {gammaElsewhere, betaWindow, alphaTwo, gammaHere},
         gamma,
         gammaElsewhere,
         {},
         {},
         [](const Chain& c) { EXPECT_FALSE(holdsElement(c, deltaWindow)); }},
        {"Beta hides: its window stays, marked hidden",
         [](Chain& c) { c.desktop.hide(beta); },
         0,
         allApps,
         {"101 'Alpha two' 40,65 800x600 S1 Main minimised",
          "102 'Beta' 300,200 700x500 S1 Main hidden", "103 'Gamma here' 200,150 600x400 S1 Main",
          "104 'Gamma renamed' 300,200 600x400 S2 Main", "107 'Gamma new' 100,100 600x400 S2 Main"},
         {gammaElsewhere, betaWindow, alphaTwo, gammaHere},
         gamma,
         gammaElsewhere,
         {}},
        {"Gamma quits: its windows close one by one, then no app is in front",
         [](Chain& c) { c.desktop.quit(gamma); },
         0,
         {alpha, beta, ferrowPID},
         {"101 'Alpha two' 40,65 800x600 S1 Main minimised",
          "102 'Beta' 300,200 700x500 S1 Main hidden"},
         {betaWindow, alphaTwo},
         std::nullopt,
         std::nullopt,
         {"Gamma/none", "none/none"},
         {},
         [](const Chain& c) {
             // Quitting has to clear what is kept per app as well as the windows: the record of
             // the finished search and the stored elements are both checked.
             EXPECT_TRUE(c.registry.searchedOtherSpaces().empty());
             EXPECT_TRUE(c.store->windows(gamma).empty());
         }},
        {"the user restores Alpha two: it comes back on Space 2, in front",
         [](Chain& c) { c.desktop.focus(alphaTwo); },
         0,
         {alpha, beta, ferrowPID},
         {"101 'Alpha two' 40,65 800x600 S2 Main", "102 'Beta' 300,200 700x500 S1 Main hidden"},
         {alphaTwo, betaWindow},
         alpha,
         alphaTwo,
         {"Alpha/101"}},
    };

    // Building the chain doesn't read the desktop into the registry yet; the first step does that
    // by calling start(), so it has to remain first.
    Chain chain(session());
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // Cleared before the action, since a change may be reported while the action is still
        // running; each step then sees its own changes only.
        chain.frontChanges.clear();
        step.act(chain);
        // Notifications are delivered before time moves, because they are what schedules delayed
        // reads. Advancing first would use up the wait before the delay had begun.
        chain.harness.settle();
        if (step.wait > 0)
            chain.advance(step.wait);
        EXPECT_EQ(chain.apps(), step.apps);
        EXPECT_EQ(chain.windows(), step.windows);
        // As an example of the order: focusing Beta turns 100, 101, 102, 103 into 102, 100, 101,
        // 103; closing Alpha one leaves 102, 101, 103; the change to Space 2 puts 104 in front of
        // them.
        EXPECT_EQ(chain.registry.recencyTracker().order(), step.recency);
        EXPECT_EQ(chain.registry.frontmostPID(), step.frontApp);
        EXPECT_EQ(chain.registry.frontWindowID(), step.frontWindow);
        // Compared as a whole sequence, so an extra or repeated report fails, and an empty
        // expectation means that no change may be reported at all.
        EXPECT_EQ(chain.frontChanges, step.frontChanges);
        EXPECT_EQ(chain.registry.unread(), step.unread);
        // Most steps leave this function empty, and calling an empty std::function throws.
        if (step.also)
            step.also(chain);
    }
}
