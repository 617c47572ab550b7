/*
 * Builds small scripted desktops, changes them with steps such as focus, close or quit, and
 * compares what the accessibility, window server, symbol, screen and workspace services then
 * answer with literal expectations. State read through the services changes at once, while
 * notifications are queued until harness.settle() delivers them, and an accessibility notification
 * also needs its observer's source on the harness queue. Waits are measured on the harness's
 * clock, which lets time-outs be compared exactly. The event tests at the end turn both kinds of
 * notification into strings in one list, so their relative order can be checked.
 */
#include "Tests/Support/RemoteToken.h"
#include "Tests/Support/SimulatedDesktopHarness.h"

#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <string>
#include <vector>

namespace ferrow::platform::simulated {
namespace {

namespace pf = privatefunctions;
using ax::AXError;
using ferrow::testing::remoteToken;
using ferrow::testing::SimulatedDesktopHarness;

// Far below the ordinary layer, so window 701 sorts last in the window list and counts as a
// desktop element, which kCGWindowListExcludeDesktopElements leaves out.
constexpr std::int32_t desktopLayer = -2147483623;

// Function has to be the exact type stored under the name: a missing function or a different type
// makes any_cast throw std::bad_any_cast, which fails the test at the look-up.
template <typename Function> Function resolve(SimulatedDesktop& desktop, const char* name) {
    return std::any_cast<Function>(desktop.symbols().lookup(name));
}

// Space 1 (current) and Space 2 on one display. Safari (front) has two windows here, one on
// Space 2 and a minimised one on Space 2; Mail has two windows here; Notes is hidden.
Scene twoSpaces() {
    // The order of the calls matters: the first app is in front, and its windows run front to
    // back, so 101 starts focused and 102 takes over when 101 closes or is minimised. No frames
    // are given, and the attribute test relies on the defaults.
    return SceneBuilder()
        .display("Main", {0, 0, 1440, 900})
        .spaces(2)
        .app(501, "com.apple.Safari", "Safari")
        .window({.number = 101, .title = "Start"})
        .window({.number = 102, .title = "Docs"})
        .window({.number = 103, .title = "Away", .spaces = {2}})
        .window({.number = 104, .title = "Parked", .isMinimized = true, .spaces = {2}})
        .app(502, "com.apple.mail", "Mail")
        .window({.number = 201, .title = "Inbox"})
        .window({.number = 202, .title = "Draft"})
        .app({.pid = 503, .bundleIdentifier = "com.apple.Notes", .name = "Notes", .isHidden = true})
        .window({.number = 301, .title = "Note"})
        .build();
}

class DesktopTest : public ::testing::Test {
protected:
    // Derived fixtures pass a scene of their own; tests directly on DesktopTest get twoSpaces().
    explicit DesktopTest(Scene scene = twoSpaces()) : harness(std::move(scene)) {}

    SimulatedDesktop& desktop() { return harness.desktop; }
    ax::Accessibility& accessibility() { return harness.desktop.services().accessibility; }

    // Turns every error into nullopt, be it an app element, which has no window number, or a
    // window whose look-up was made to fail.
    std::optional<WindowNumber> number(const ax::AXUIElement& element) {
        std::uint32_t window = 0;
        auto windowID = resolve<pf::AXUIElementGetWindow>(desktop(), "_AXUIElementGetWindow");
        if (windowID(element, &window) != AXError::success)
            return std::nullopt;
        return window;
    }

    // "AXWindows" of the app, as window numbers.
    std::vector<WindowNumber> listedWindows(ProcessID pid) {
        cf::Value value;
        EXPECT_EQ(accessibility().copyAttributeValue(accessibility().createApplication(pid),
                                                     ax::names::windows, value),
                  AXError::success);
        // An entry without a readable number is kept as 0, so it spoils the comparison instead of
        // silently shortening the list.
        std::vector<WindowNumber> numbers;
        for (const auto& entry : *cf::arrayValue(value))
            numbers.push_back(number(*entry.as<ax::AXUIElement>()).value_or(0));
        return numbers;
    }

    SimulatedDesktopHarness harness;
};

// The window list.

class WindowListTest : public DesktopTest {
protected:
    // 101 is the plain visible window. 102 (minimised), 103 (other Space) and 201 (hidden app) are
    // each off screen for one reason. 601 lies on a higher layer and on both Spaces, so it stays
    // visible across a switch, and 701 lies on the desktop layer.
    WindowListTest()
        : DesktopTest(SceneBuilder()
                          .display("Main", {0, 0, 1440, 900})
                          .spaces(2)
                          .app(501, "com.apple.Safari", "Safari")
                          .window({.number = 101})
                          .window({.number = 102, .isMinimized = true})
                          .window({.number = 103, .spaces = {2}})
                          .app({.pid = 502, .bundleIdentifier = "com.apple.mail", .isHidden = true})
                          .window({.number = 201})
                          .app({.pid = 600,
                                .bundleIdentifier = "com.apple.controlcenter",
                                .activationPolicy = workspace::ActivationPolicy::accessory})
                          .window({.number = 601, .layer = 25, .spaces = {1, 2}})
                          .app(700, "com.apple.finder", "Finder")
                          .window({.number = 701, .layer = desktopLayer})
                          .build()) {}

    // (number, on screen) of each entry, in the list's order.
    std::vector<std::pair<std::int64_t, bool>> listed(std::uint32_t options) {
        // The list is taken to be there, so the test that silences the window server calls
        // copyWindowInfo itself.
        auto list = harness.desktop.services().windowServer.copyWindowInfo(options, 0);
        std::vector<std::pair<std::int64_t, bool>> entries;
        for (const auto& entry : *cf::arrayValue(*list))
            entries.emplace_back(*cf::integerValue(*cf::lookup(entry, cg::kCGWindowNumber)),
                                 *cf::lookup(entry, cg::kCGWindowIsOnscreen)->as<bool>());
        return entries;
    }
};

TEST_F(WindowListTest, ListsHigherLayersFirstThenFrontToBackWithTheOnScreenRule) {
    using Entries = std::vector<std::pair<std::int64_t, bool>>;
    struct Row {
        std::uint32_t options;
        Entries expected;
    };
    // The two filters work independently. Of the six windows, excluding desktop elements drops
    // 701, asking for on-screen windows drops 102, 103 and 201, and both together leave 601 and
    // 101.
    const std::vector<Row> rows{
        {cg::kCGWindowListOptionAll,
         {{601, true}, {101, true}, {102, false}, {103, false}, {201, false}, {701, true}}},
        {cg::kCGWindowListExcludeDesktopElements,
         {{601, true}, {101, true}, {102, false}, {103, false}, {201, false}}},
        {cg::kCGWindowListOptionOnScreenOnly, {{601, true}, {101, true}, {701, true}}},
        {cg::kCGWindowListOptionOnScreenOnly | cg::kCGWindowListExcludeDesktopElements,
         {{601, true}, {101, true}}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(listed(row.options), row.expected) << "options " << row.options;
}

TEST_F(WindowListTest, FocusingAWindowOnAnotherSpaceBringsItForwardAndThatSpaceOnScreen) {
    desktop().focus(103);
    // Focus moves 103 ahead of 101 within their layer but not above 601, whose layer is higher.
    // The display now shows Space 2, so 101 goes off screen, while 601 is on both Spaces and stays
    // on.
    EXPECT_EQ(listed(cg::kCGWindowListExcludeDesktopElements),
              (std::vector<std::pair<std::int64_t, bool>>{
                  {601, true}, {103, true}, {101, false}, {102, false}, {201, false}}));
}

TEST_F(WindowListTest, AnswersNothingWhenTheWindowServerDoesNot) {
    desktop().setWindowListAnswers(false);
    // No list at all, which a caller can tell apart from a list without entries.
    EXPECT_FALSE(desktop().services().windowServer.copyWindowInfo(0, 0));
}

// Accessibility's answers per current Space.

TEST_F(DesktopTest, AppWindowsAreThoseOnCurrentSpacesAndTheMinimisedOnes) {
    // 103 is left out because it is on Space 2. 104 is on Space 2 as well, but is minimised and
    // therefore listed whichever Space is current.
    EXPECT_EQ(listedWindows(501), (std::vector<WindowNumber>{101, 102, 104}));
    // A hidden app's windows are still listed.
    EXPECT_EQ(listedWindows(503), (std::vector<WindowNumber>{301}));

    desktop().switchSpace(2);
    // The switch swaps 101 and 102 for 103, and 104 stays.
    EXPECT_EQ(listedWindows(501), (std::vector<WindowNumber>{103, 104}));
}

TEST_F(DesktopTest, RemoteTokensReachWindowsOnOtherSpaces) {
    auto create = resolve<pf::AXUIElementCreateWithRemoteToken>(
        desktop(), "_AXUIElementCreateWithRemoteToken");
    // windowElement hands out the element although Space 2 is not current and the app's window
    // list would omit it. Its identifier is asked for rather than assumed to equal the window
    // number.
    const auto away = desktop().windowElement(103);

    auto element = create(remoteToken(501, away.identifier()));
    ASSERT_TRUE(element);
    EXPECT_EQ(*element, away);
    EXPECT_EQ(number(*element), 103u);
    cf::Value subrole;
    EXPECT_EQ(accessibility().copyAttributeValue(*element, ax::names::subrole, subrole),
              AXError::success);
    EXPECT_EQ(subrole, cf::Value(ax::names::standardWindow));

    // An unknown identifier and a pid without an app are refused one at a time, each beside an
    // otherwise valid half: app 501 exists, and the identifier given with 599 belongs to a real
    // window.
    EXPECT_FALSE(create(remoteToken(501, 999)));
    EXPECT_FALSE(create(remoteToken(599, away.identifier())));
    auto damaged = remoteToken(501, away.identifier());
    // The pid and identifier in this token are valid, so the refusal can only come from the
    // overwritten byte.
    damaged[8] = 0;
    EXPECT_FALSE(create(damaged));
}

TEST_F(DesktopTest, ReadsAWindowsAttributesAndItsAppsFocus) {
    const auto element = desktop().windowElement(102);
    // Uses EXPECT because a fatal ASSERT may only stand in a function that returns void. The
    // attribute's name goes into the message, as all reads share this line.
    auto read = [&](const ax::AXUIElement& from, const char* attribute) {
        cf::Value value;
        EXPECT_EQ(accessibility().copyAttributeValue(from, attribute, value), AXError::success)
            << attribute;
        return value;
    };
    EXPECT_EQ(read(element, ax::names::title), cf::Value("Docs"));
    // The scene sets neither position nor size for 102, so these are the defaults a window gets.
    EXPECT_EQ(read(element, ax::names::position), cf::Value(cf::Point{100, 100}));
    EXPECT_EQ(read(element, ax::names::size), cf::Value(cf::Size{800, 600}));
    EXPECT_EQ(read(element, ax::names::minimized), cf::Value(false));
    EXPECT_EQ(read(accessibility().createApplication(501), ax::names::focusedWindow),
              cf::Value(desktop().windowElement(101)));

    cf::Value value;
    // The element is valid and only the name is unknown, which gives a different error from the
    // closed window below.
    EXPECT_EQ(accessibility().copyAttributeValue(element, "AXNoSuchThing", value),
              AXError::attributeUnsupported);
    // An element is only a reference to its window: the one obtained earlier stays usable as a
    // value, but after the close even a supported attribute answers invalidUIElement.
    desktop().close(102);
    EXPECT_EQ(accessibility().copyAttributeValue(element, ax::names::title, value),
              AXError::invalidUIElement);
}

// The Space functions.

class SpacesTest : public DesktopTest {
protected:
    // Space ids run on across displays: Main has 1, 2 and the full-screen 3, and Side, given no
    // spaces of its own, gets 4. Window 104 is on one Space of each display, and 105 is on the
    // full-screen one.
    SpacesTest()
        : DesktopTest(SceneBuilder()
                          .display("Main", {0, 0, 1440, 900})
                          .spaces(2)
                          .fullScreenSpace()
                          .display("Side", {1440, 0, 1920, 1080})
                          .app(501, "com.apple.Safari", "Safari")
                          .window({.number = 101})
                          .window({.number = 102, .spaces = {2}})
                          .window({.number = 103, .isMinimized = true, .spaces = {2}})
                          .window({.number = 104, .spaces = {1, 4}})
                          .window({.number = 105, .isFullScreen = true, .spaces = {3}})
                          .build()) {}

    // The function is looked up on each call and the optional is passed on as it is, because the
    // damage test also has to see the case of no answer.
    std::optional<cf::Value> spaces() {
        return resolve<pf::CGSCopyManagedDisplaySpaces>(desktop(), "CGSCopyManagedDisplaySpaces")(
            SimulatedDesktop::connectionID);
    }

    // Needs a connection the desktop accepts, since the answer is dereferenced; the test of a
    // refused connection calls the function directly.
    std::vector<std::int64_t> windowsOf(cf::Array spaceIDs) {
        auto copy = resolve<pf::CGSCopyWindowsWithOptionsAndTags>(
            desktop(), "CGSCopyWindowsWithOptionsAndTags");
        std::uint64_t set = 0, clear = 0;
        auto answer = copy(SimulatedDesktop::connectionID, 0, spaceIDs, 2, &set, &clear);
        std::vector<std::int64_t> numbers;
        for (const auto& entry : *cf::arrayValue(*answer))
            numbers.push_back(*cf::integerValue(entry));
        return numbers;
    }
};

TEST_F(SpacesTest, DescribesEachDisplaysSpacesAndTheCurrentOne) {
    auto answer = spaces();
    ASSERT_TRUE(answer);
    const auto& displays = *cf::arrayValue(*answer);
    ASSERT_EQ(displays.size(), 2u);
    // The display identifiers are asked of the window server and not written out, so the test
    // checks that both services name a display alike.
    auto& windowServer = desktop().services().windowServer;
    struct Expected {
        std::string identifier;
        std::int64_t current;
        std::vector<std::pair<std::int64_t, std::int64_t>> spaces; // id64, type
    };
    // Each pair is a Space's id and type. Space 3, added by fullScreenSpace(), has type 4 and the
    // ordinary ones have 0. Main's current Space is 1, and Side's is its only one, 4.
    const std::vector<Expected> expected{
        {*windowServer.displayUUIDString(1), 1, {{1, 0}, {2, 0}, {3, 4}}},
        {*windowServer.displayUUIDString(2), 4, {{4, 0}}},
    };
    for (std::size_t index = 0; index < displays.size(); ++index) {
        const auto& display = displays[index];
        EXPECT_EQ(*cf::stringValue(*cf::lookup(display, "Display Identifier")),
                  expected[index].identifier);
        auto current = cf::lookup(display, "Current Space");
        // The current Space is read by "id64" and the listed ones by "ManagedSpaceID", so both
        // keys have to carry the same numbering.
        EXPECT_EQ(cf::integerValue(*cf::lookup(*current, "id64")), expected[index].current);
        std::vector<std::pair<std::int64_t, std::int64_t>> described;
        for (const auto& space : *cf::arrayValue(*cf::lookup(display, "Spaces")))
            described.emplace_back(*cf::integerValue(*cf::lookup(space, "ManagedSpaceID")),
                                   *cf::integerValue(*cf::lookup(space, "type")));
        EXPECT_EQ(described, expected[index].spaces);
    }
    // Were both displays given the same identifier, the comparisons above could not tell one from
    // the other.
    EXPECT_NE(expected[0].identifier, expected[1].identifier);
}

TEST_F(SpacesTest, AnswersTheWindowsOfTheAskedSpacesMinimisedOnesIncluded) {
    // 103 is minimised and still counts as a window of its Space.
    EXPECT_EQ(windowsOf({2}), (std::vector<std::int64_t>{102, 103}));
    // 104 is on both Spaces asked for but is answered once.
    EXPECT_EQ(windowsOf({1, 4}), (std::vector<std::int64_t>{101, 104}));
    EXPECT_EQ(windowsOf({3}), (std::vector<std::int64_t>{105}));
    auto copy = resolve<pf::CGSCopyWindowsWithOptionsAndTags>(desktop(),
                                                              "CGSCopyWindowsWithOptionsAndTags");
    // A connection other than the desktop's own gets no answer at all, not an empty list.
    EXPECT_FALSE(copy(SimulatedDesktop::connectionID + 1, 0, cf::Array{1}, 2, nullptr, nullptr));
}

TEST_F(SpacesTest, DamagedDictionariesAreHandedOutAsDamaged) {
    // holds receives the whole optional, because one kind of damage leaves no answer to look into.
    struct Row {
        const char* name;
        SpaceDamage damage;
        std::function<bool(const std::optional<cf::Value>&)> holds;
    };
    // Only for damage that leaves a list with at least one display in it; the first two rows must
    // not use it.
    auto firstDisplay = [](const std::optional<cf::Value>& answer) {
        return (*cf::arrayValue(*answer))[0];
    };
    const std::vector<Row> rows{
        {"nothing", damage::answerNothing(), [](auto& answer) { return !answer; }},
        {"not a list", damage::notAList(),
         [](auto& answer) { return answer && cf::dictionaryValue(*answer); }},
        {"no display identifier", damage::withoutDisplayIdentifier(),
         [&](auto& answer) { return !cf::lookup(firstDisplay(answer), "Display Identifier"); }},
        {"ids as text", damage::spaceIDsAsText(),
         [&](auto& answer) {
             auto display = firstDisplay(answer);
             auto current = cf::lookup(display, "Current Space");
             // Space 1 is current, so its id has to come back as the text "1", which is a
             // different value from the integer 1.
             return *cf::lookup(*current, "id64") == cf::Value("1");
         }},
    };
    for (const auto& row : rows) {
        // Each call replaces the damage before it: the second row needs an answer, which the first
        // row's damage would have withheld.
        desktop().damageSpaceDictionaries(row.damage);
        EXPECT_TRUE(row.holds(spaces())) << row.name;
    }
}

TEST_F(SpacesTest, ScreensAreTheDisplaysMainFirst) {
    auto screens = desktop().services().screens.screens();
    ASSERT_EQ(screens.size(), 2u);
    // The same display number that displayUUIDString takes, so a screen can be matched to its
    // display in the Space dictionaries.
    EXPECT_EQ(screens[0].deviceDescription.at(screens::NSScreenNumber), cf::Value(1));
    // Frames share one coordinate space: Side starts at x 1440, where Main's width ends.
    EXPECT_EQ(screens[1].frame, (cf::Rect{{1440, 0}, {1920, 1080}}));
}

// Private functions by name.

TEST_F(DesktopTest, MissingPrivateFunctionsAreNotFoundAndEveryLookUpIsLogged) {
    auto& symbols = desktop().services().symbols;
    desktop().symbols().makeMissing("_AXUIElementCreateWithRemoteToken");
    EXPECT_FALSE(symbols.lookup("_AXUIElementCreateWithRemoteToken").has_value());
    EXPECT_TRUE(symbols.lookup("_AXUIElementGetWindow").has_value());
    EXPECT_FALSE(symbols.lookup("CGSNoSuchFunction").has_value());
    // A look-up that finds nothing is logged like one that succeeds.
    EXPECT_EQ(desktop().log().count("dlsym", "_AXUIElementCreateWithRemoteToken"), 1u);
    // One for each of the three look-ups above: the function made missing, the one found and the
    // unknown name. This has to be counted before the loop below adds four more.
    EXPECT_EQ(desktop().log().count("dlsym"), 3u);

    desktop().symbols().makeAllMissing();
    // Includes _AXUIElementGetWindow, which was found a moment ago, to show that makeAllMissing
    // also takes away functions that have already been looked up.
    for (const char* name : {"CGSMainConnectionID", "CGSCopyManagedDisplaySpaces",
                             "CGSCopyWindowsWithOptionsAndTags", "_AXUIElementGetWindow"})
        EXPECT_FALSE(symbols.lookup(name).has_value()) << name;
}

// Faults.

TEST(SimulatedDesktopFaults, FaultyAppsAnswerWithTheirCodeAndTimeOutsCostTheWait) {
    // setUp receives the app's element as well, because a time-out can be set on one element or
    // system-wide.
    struct Row {
        const char* name;
        std::function<void(SimulatedDesktop&, ax::Accessibility&, const ax::AXUIElement&)> setUp;
        AXError expected;
        Duration waited;
    };
    // The most specific time-out wins: 0.25 s on the element beats 1.5 s system-wide, which beats
    // the 6 s that apply when none is set. Refusals cost no time. The chosen values are exact in
    // float, so they survive the conversion to Duration and can be compared for equality.
    const std::vector<Row> rows{
        {"unresponsive, the element's time-out",
         [](auto& desktop, auto& ax, auto& app) {
             desktop.setFaults(501, {.unresponsive = true});
             ax.setMessagingTimeout(ax.createSystemWide(), 1.5f);
             ax.setMessagingTimeout(app, 0.25f);
         },
         AXError::cannotComplete, seconds(0.25)},
        {"unresponsive, the system-wide time-out",
         [](auto& desktop, auto& ax, auto&) {
             desktop.setFaults(501, {.unresponsive = true});
             ax.setMessagingTimeout(ax.createSystemWide(), 1.5f);
         },
         AXError::cannotComplete, seconds(1.5)},
        {"unresponsive, the platform's time-out",
         [](auto& desktop, auto&, auto&) { desktop.setFaults(501, {.unresponsive = true}); },
         AXError::cannotComplete, seconds(6)},
        {"API disabled",
         [](auto& desktop, auto&, auto&) { desktop.setFaults(501, {.apiDisabled = true}); },
         AXError::apiDisabled, Duration::zero()},
        {"not trusted", [](auto& desktop, auto&, auto&) { desktop.setTrusted(false); },
         AXError::apiDisabled, Duration::zero()},
    };
    for (const auto& row : rows) {
        // A desktop for each row, so that faults, time-outs and lost trust do not carry over into
        // the next.
        SimulatedDesktopHarness fresh(twoSpaces());
        auto& ax = fresh.desktop.services().accessibility;
        const auto app = ax.createApplication(501);
        row.setUp(fresh.desktop, ax, app);
        // Taken after setUp and directly before the read, so the difference is the wait of that
        // one call.
        const auto start = fresh.clock.now();
        cf::Value value;
        EXPECT_EQ(ax.copyAttributeValue(app, ax::names::windows, value), row.expected) << row.name;
        EXPECT_EQ(fresh.clock.now() - start, row.waited) << row.name;
        // Actions have to fail with the same code as reads, on a window as well as on the app. It
        // comes after the clock check so that a wait of its own is not counted there.
        EXPECT_EQ(ax.performAction(fresh.desktop.windowElement(101), ax::names::raise),
                  row.expected)
            << row.name;
    }
}

TEST_F(DesktopTest, AnUnresponsiveAppDoesNotHoldUpTheOthers) {
    desktop().setFaults(501, {.unresponsive = true});
    const auto start = harness.clock.now();
    EXPECT_EQ(listedWindows(502), (std::vector<WindowNumber>{201, 202}));
    // The clock may not move at all: a short wait would already mean that 501's fault had touched
    // 502.
    EXPECT_EQ(harness.clock.now(), start);
}

TEST_F(DesktopTest, ObserverCreationFailsForTheChosenAppAndForAppsNotRunning) {
    desktop().setFaults(502, {.observerCreation = AXError::cannotComplete});
    auto callback = [](const ax::AXObserver&, const ax::AXUIElement&, const std::string&,
                       std::uint64_t) {};
    // Reused for all three attempts: the failed ones leave it invalid, and the last makes it
    // valid.
    ax::AXObserver observer;
    EXPECT_EQ(accessibility().observerCreate(502, callback, observer), AXError::cannotComplete);
    EXPECT_FALSE(observer.isValid());
    // No app has pid 999, and the answer is the general failure code, distinct from the one set as
    // a fault for 502.
    EXPECT_EQ(accessibility().observerCreate(999, callback, observer), AXError::failure);
    EXPECT_EQ(accessibility().observerCreate(501, callback, observer), AXError::success);
    EXPECT_TRUE(observer.isValid());
}

TEST_F(DesktopTest, WindowNumberLookUpFailsOnlyForTheChosenWindows) {
    desktop().setFaults(501, {.windowNumberLookupFails = {102}});
    EXPECT_EQ(number(desktop().windowElement(101)), 101u);
    EXPECT_EQ(number(desktop().windowElement(102)), std::nullopt);
    // An app element is no window, so this look-up fails without any fault.
    EXPECT_EQ(number(accessibility().createApplication(501)), std::nullopt);
}

TEST_F(DesktopTest, AnAppThatQuitsInTheMiddleOfAReadIsGoneForTheRestOfIt) {
    std::vector<workspace::Notification> terminated;
    desktop().services().workspace.notificationCenter().addObserver(
        workspace::didTerminateApplication,
        [&](const workspace::Notification& notification) { terminated.push_back(notification); });
    // Two messages are answered and the third finds the app gone. The window list is the first and
    // the title the second. The number look-ups inside listedWindows do not count, or the title
    // read would already fail.
    desktop().setFaults(501, {.quitsAfterMessages = 2});

    EXPECT_EQ(listedWindows(501).size(), 3u);
    cf::Value title;
    EXPECT_EQ(
        accessibility().copyAttributeValue(desktop().windowElement(101), ax::names::title, title),
        AXError::success);
    EXPECT_EQ(accessibility().copyAttributeValue(accessibility().createApplication(501),
                                                 ax::names::windows, title),
              AXError::invalidUIElement);
    // The app disappears at once and Mail moves to the front, before any notification has been
    // delivered.
    EXPECT_FALSE(desktop().app(501));
    EXPECT_EQ(desktop().services().workspace.frontmostApplication()->processIdentifier, 502);

    // Only now does the observer hear of it. The notification still carries the app's pid and
    // marks it terminated, although the desktop no longer knows the app.
    harness.settle();
    ASSERT_EQ(terminated.size(), 1u);
    auto app = terminated[0].userInfo.at(workspace::applicationKey);
    EXPECT_EQ(app.processIdentifier, 501);
    EXPECT_TRUE(app.isTerminated);
}

// Event order. Every window of Safari and Mail is observed, and both apps' elements.

struct EventRow {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores.
    std::string name;
    std::function<void(SimulatedDesktop&, ax::Accessibility&)> step;
    std::vector<std::string> expected;
};

// Lets GoogleTest print a row by its name; without it a failure would show the raw bytes of the
// object.
std::ostream& operator<<(std::ostream& stream, const EventRow& row) {
    return stream << row.name;
}

// Observes workspace and accessibility events together and appends each to events as "label id",
// so one vector shows the order across both kinds. Notes is left without an accessibility
// observer, and only workspace events tell of it.
class EventOrderTest : public ::testing::TestWithParam<EventRow> {
protected:
    // Marks a refcon as belonging to an app element. Window registrations pass the bare window
    // number, which fits in 32 bits and cannot have bit 40 set, so the callback can tell them
    // apart: app 501 gets 1099511628277, window 101 gets 101.
    static constexpr std::uint64_t appContext = std::uint64_t{1} << 40;

    void SetUp() override {
        // The callback is a static function and finds the fixture through this pointer, so it is
        // set before anything is registered.
        current = this;
        auto& workspace = harness.desktop.services().workspace;
        const std::vector<std::pair<const char*, const char*>> names{
            {workspace::didLaunchApplication, "launched"},
            {workspace::didTerminateApplication, "terminated"},
            {workspace::didActivateApplication, "activated"},
            {workspace::didHideApplication, "hidden"},
            {workspace::didUnhideApplication, "unhidden"},
            {workspace::activeSpaceDidChange, "spaceChanged"}};
        // The label is captured as a std::string, because the handler joins it to a literal, which
        // two char pointers do not allow.
        for (auto [name, label] : names)
            workspace.notificationCenter().addObserver(
                name, [this, label = std::string(label)](const workspace::Notification& note) {
                    // A change of Space names no app and gives just "spaceChanged"; the others add
                    // the pid, as in "activated 502".
                    auto app = note.userInfo.find(workspace::applicationKey);
                    events.push_back(app == note.userInfo.end()
                                         ? label
                                         : label + " " +
                                               std::to_string(app->second.processIdentifier));
                });
        // The order fixes the indices that later tests use: observers[0] is Safari's and
        // observers[1] is Mail's.
        for (ProcessID pid : {501, 502})
            observe(pid);
    }

    void TearDown() override { current = nullptr; }

    void observe(ProcessID pid) {
        auto& ax = accessibility();
        ax::AXObserver observer;
        ASSERT_EQ(ax.observerCreate(pid, &EventOrderTest::callback, observer), AXError::success);
        const auto app = ax.createApplication(pid);
        // Registered on the app, since a window that does not exist yet has no element to register
        // on.
        for (const char* name : {ax::names::windowCreated, ax::names::focusedWindowChanged})
            ASSERT_EQ(ax.observerAddNotification(observer, app, name, appContext + pid),
                      AXError::success);
        // Covers the windows present at set-up. A window opened by a step, such as 105, is seen
        // only through the app's two notifications.
        for (const auto& window : harness.desktop.scene().windows) {
            if (window.pid != pid)
                continue;
            for (const char* name : {ax::names::elementDestroyed, ax::names::titleChanged,
                                     ax::names::windowMiniaturized, ax::names::windowDeminiaturized,
                                     ax::names::windowMoved, ax::names::windowResized})
                ASSERT_EQ(ax.observerAddNotification(observer,
                                                     harness.desktop.windowElement(window.number),
                                                     name, window.number),
                          AXError::success);
        }
        // Without the source on the queue, settle() would deliver none of this observer's
        // notifications.
        harness.queue.addSource(ax.observerGetRunLoopSource(observer));
        observers.push_back(observer);
    }

    static void callback(const ax::AXObserver&, const ax::AXUIElement& element,
                         const std::string& notification, std::uint64_t refcon) {
        // For a window's own registration the number comes from the refcon, because the element of
        // a destroyed window can no longer be read.
        std::uint64_t window = refcon;
        if (refcon & appContext) {
            // The app's notifications pass the window concerned as the element, so its number is
            // looked up. If that fails, the 0 stays and shows in the event.
            std::uint32_t number = 0;
            auto windowID = resolve<pf::AXUIElementGetWindow>(current->harness.desktop,
                                                              "_AXUIElementGetWindow");
            windowID(element, &number);
            window = number;
        }
        current->events.push_back(notification + " " + std::to_string(window));
    }

    ax::Accessibility& accessibility() { return harness.desktop.services().accessibility; }

    static inline EventOrderTest* current = nullptr;
    SimulatedDesktopHarness harness{twoSpaces()};
    std::vector<ax::AXObserver> observers;
    std::vector<std::string> events;
};

TEST_P(EventOrderTest, StepsSendWhatARealDesktopSendsInItsOrder) {
    // The whole list is compared afterwards, so an extra or misplaced event fails a row just as a
    // missing one does.
    GetParam().step(harness.desktop, accessibility());
    harness.settle();
    EXPECT_EQ(events, GetParam().expected);
}

// Focusing 103 switches to its Space, but focusing the minimised 104 restores it without a switch.
// Minimising or closing 101 passes the focus to 102, the next Safari window on this Space, after
// the window's own event. Quitting destroys all four windows before the app ends, while a forced
// quit reports only the end; both then activate Mail. Activating an app without naming a window
// brings no focus event.
const std::vector<EventRow> eventRows{
    {"FocusingAnotherAppsWindow",
     [](auto& desktop, auto&) { desktop.focus(202); },
     {"activated 502", "AXFocusedWindowChanged 202"}},
    {"FocusingAWindowOnAnotherSpace",
     [](auto& desktop, auto&) { desktop.focus(103); },
     {"spaceChanged", "AXFocusedWindowChanged 103"}},
    {"FocusingAMinimisedWindowOfAnotherSpace",
     [](auto& desktop, auto&) { desktop.focus(104); },
     {"AXWindowDeminiaturized 104", "AXFocusedWindowChanged 104"}},
    {"FocusingAHiddenAppsWindow",
     [](auto& desktop, auto&) { desktop.focus(301); },
     {"unhidden 503", "activated 503"}},
    {"ActivatingAnApp", [](auto& desktop, auto&) { desktop.activate(502); }, {"activated 502"}},
    {"OpeningAWindowThatTakesFocus",
     [](auto& desktop, auto&) { desktop.openWindow({.number = 105, .pid = 501}); },
     {"AXWindowCreated 105", "AXFocusedWindowChanged 105"}},
    {"OpeningAWindowInTheBackground",
     [](auto& desktop, auto&) { desktop.openWindow({.number = 105, .pid = 501}, false); },
     {"AXWindowCreated 105"}},
    {"MovingInABurst",
     [](auto& desktop, auto&) {
         // The last argument is the length of the burst: one move, announced three times.
         desktop.move(101, {50, 50}, 3);
     },
     {"AXWindowMoved 101", "AXWindowMoved 101", "AXWindowMoved 101"}},
    {"ResizingInABurst",
     [](auto& desktop, auto&) {
         // Two announcements of one resize; 201 belongs to a background app, which changes nothing
         // about the events.
         desktop.resize(201, {300, 200}, 2);
     },
     {"AXWindowResized 201", "AXWindowResized 201"}},
    {"MinimisingTheFocusedWindow",
     [](auto& desktop, auto&) { desktop.minimize(101); },
     {"AXWindowMiniaturized 101", "AXFocusedWindowChanged 102"}},
    {"MinimisingThroughAccessibility",
     [](auto& desktop, auto& ax) {
         // Setting the attribute has to cause the same events as desktop.minimize(101) in the row
         // before.
         ax.setAttributeValue(desktop.windowElement(101), ax::names::minimized, true);
     },
     {"AXWindowMiniaturized 101", "AXFocusedWindowChanged 102"}},
    {"RestoringAWindow",
     [](auto& desktop, auto&) { desktop.restore(104); },
     {"AXWindowDeminiaturized 104", "AXFocusedWindowChanged 104"}},
    {"ChangingATitle",
     [](auto& desktop, auto&) { desktop.setTitle(102, "Renamed"); },
     {"AXTitleChanged 102"}},
    {"ClosingTheFocusedWindow",
     [](auto& desktop, auto&) { desktop.close(101); },
     {"AXUIElementDestroyed 101", "AXFocusedWindowChanged 102"}},
    {"PressingTheCloseButton",
     [](auto& desktop, auto& ax) {
         // The close button is an element of its own, read from the window and then pressed. 202
         // is not Mail's focused window, so closing it moves no focus.
         cf::Value button;
         ax.copyAttributeValue(desktop.windowElement(202), ax::names::closeButton, button);
         ax.performAction(*button.as<ax::AXUIElement>(), ax::names::press);
     },
     {"AXUIElementDestroyed 202"}},
    {"HidingTheFrontApp",
     [](auto& desktop, auto&) { desktop.hide(501); },
     {"hidden 501", "activated 502"}},
    {"Quitting",
     [](auto& desktop, auto&) { desktop.quit(501); },
     {"AXUIElementDestroyed 101", "AXUIElementDestroyed 102", "AXUIElementDestroyed 103",
      "AXUIElementDestroyed 104", "terminated 501", "activated 502"}},
    {"ForceQuitting",
     [](auto& desktop, auto&) { desktop.forceQuit(501); },
     {"terminated 501", "activated 502"}},
    {"Launching",
     [](auto& desktop, auto&) {
         // The new app has no windows and does not come to the front, so "launched" is the only
         // event.
         desktop.launch({.pid = 504, .bundleIdentifier = "com.apple.TextEdit"});
     },
     {"launched 504"}},
    {"SwitchingSpace",
     [](auto& desktop, auto&) { desktop.switchSpace(2); },
     {"spaceChanged", "AXFocusedWindowChanged 103"}},
    {"FrontingOneWindowOfAProcess",
     [](auto& desktop, auto&) {
         auto front = std::any_cast<pf::SLPSSetFrontProcessWithOptions>(
             desktop.symbols().lookup("_SLPSSetFrontProcessWithOptions"));
         // The pid goes in the second field. As the call also names window 202, the events match
         // those of focus(202), with a focus change that activating the app alone would not bring.
         pf::ProcessSerialNumber psn{0, 502};
         front(&psn, 202, 0x200);
     },
     {"activated 502", "AXFocusedWindowChanged 202"}},
};

INSTANTIATE_TEST_SUITE_P(Steps, EventOrderTest, ::testing::ValuesIn(eventRows),
                         [](const auto& info) { return info.param.name; });

// Delivery.

TEST_F(EventOrderTest, AccessibilityNotificationsWaitForTheirSourceToBeAdded) {
    auto& ax = accessibility();
    // Set up by hand for 503, which SetUp leaves unobserved, so that its source is not on the
    // queue yet.
    ax::AXObserver observer;
    ASSERT_EQ(ax.observerCreate(503, &EventOrderTest::callback, observer), AXError::success);
    ASSERT_EQ(ax.observerAddNotification(observer, harness.desktop.windowElement(301),
                                         ax::names::titleChanged, 301),
              AXError::success);

    harness.desktop.setTitle(301, "Renamed");
    harness.settle();
    // Settling without the source delivers nothing, but does not discard the notification either.
    EXPECT_TRUE(events.empty());

    // Adding the source late still brings the title change made before it.
    harness.queue.addSource(ax.observerGetRunLoopSource(observer));
    harness.settle();
    EXPECT_EQ(events, (std::vector<std::string>{"AXTitleChanged 301"}));
}

TEST_F(EventOrderTest, WhatIsNoLongerObservedWhenItsTurnComesIsNotDelivered) {
    auto& ax = accessibility();
    auto& center = harness.desktop.services().workspace.notificationCenter();
    std::vector<std::string> late;
    auto token = center.addObserver(workspace::didActivateApplication,
                                    [&](const workspace::Notification&) { late.push_back("x"); });

    // Queues the activation and the focus change. Both removals have to come before settle(), as
    // the test is about events already waiting.
    harness.desktop.focus(202);
    ax.observerRemoveNotification(observers[1], ax.createApplication(502),
                                  ax::names::focusedWindowChanged);
    center.removeObserver(token);
    harness.settle();
    // The fixture's own activation handler is still registered and gets its event, so removing one
    // handler does not withhold the notification from the others.
    EXPECT_EQ(events, (std::vector<std::string>{"activated 502"}));
    EXPECT_TRUE(late.empty());
}

TEST_F(EventOrderTest, RegistrationsAreCheckedAsThePlatformChecksThem) {
    auto& ax = accessibility();
    const auto& safari = observers[0];
    const auto window = harness.desktop.windowElement(101);
    // SetUp has already registered this element and notification; a different refcon does not make
    // it a new registration.
    EXPECT_EQ(ax.observerAddNotification(safari, window, ax::names::titleChanged, 1),
              AXError::notificationAlreadyRegistered);
    EXPECT_EQ(ax.observerAddNotification(safari, window, "AXNoSuchNotification", 1),
              AXError::notificationUnsupported);
    // An observer serves the one app it was created for, and 201 belongs to Mail.
    EXPECT_EQ(ax.observerAddNotification(safari, harness.desktop.windowElement(201),
                                         ax::names::titleChanged, 1),
              AXError::illegalArgument);
    // Title changes are registered on Safari's windows but not on its app element, and the two are
    // separate registrations.
    EXPECT_EQ(
        ax.observerRemoveNotification(safari, ax.createApplication(501), ax::names::titleChanged),
        AXError::notificationNotRegistered);
    // Last, because quitting makes the observer itself unusable and would change the answers of
    // the checks above.
    harness.desktop.quit(501);
    EXPECT_EQ(
        ax.observerAddNotification(safari, ax.createApplication(501), ax::names::windowCreated, 1),
        AXError::invalidUIElementObserver);
}

} // namespace
} // namespace ferrow::platform::simulated
