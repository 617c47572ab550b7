/*
 * Checks how WindowServerListing joins the screens, the window list and the private Space
 * functions into one snapshot, with fakes in place of the system. A test first fills a Scene with
 * the answers these should give, then calls snapshot(), which builds the listing on its first
 * call. When the Space functions work, a window is reported only if some Space holds it. When one
 * is missing or the Space list can't be read, on-screen windows on layer 0 are reported without
 * Spaces. Malformed entries are skipped or get default values, and the tables of rows fix which.
 */
#include "Helpers/System/WindowServerListing.h"
#include "Tests/Helpers/System/FakePlatform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ferrow;
using ferrow::testing::FakeScreens;
using ferrow::testing::FakeSymbols;
using ferrow::testing::FakeWindowServer;
using ferrow::testing::windowEntry;
namespace cf = platform::cf;
namespace cg = platform::cg;
namespace pf = platform::privatefunctions;

namespace {

// The two displays lie side by side, B starting at A's right edge, and differ in size, so a frame
// given to the wrong display shows up in a comparison.
const cf::Rect displayA{{0, 0}, {1440, 900}};
const cf::Rect displayB{{1440, 0}, {1920, 1080}};
const cf::Rect bounds{{10, 20}, {300, 200}};

// The arguments of one call to the Space windows function, copied so that a test can check them
// after the snapshot.
struct Query {
    std::int32_t connection;
    std::uint32_t owner;
    cf::Value spaces;
    std::uint32_t options;
    // True only if both tag pointers were non-null.
    bool tagsGiven;
    std::uint64_t setTags, clearTags;
};

// Screens, the window list and the Space functions, with the listing built on first use.
struct Scene {
    FakeScreens screens;
    FakeWindowServer server;
    FakeSymbols symbols;
    // Passed to PrivateAPI by the first snapshot(), so a test has to change it before that.
    bool allowed = true;
    // No value stands for a call that gives no answer, which is different from an empty list.
    std::optional<cf::Value> managed;                         // what the Space list answers
    // A Space that is absent here and one mapped to no value both give no answer.
    std::map<std::int64_t, std::optional<cf::Value>> inSpace; // window numbers by Space id
    std::vector<std::int32_t> managedCalls;
    std::vector<Query> queries;

    // Declared before the listing that is built from it, so it is also destroyed after it.
    std::optional<PrivateAPI> api;
    std::optional<WindowServerListing> listing;

    // Building late lets a test add or remove symbols and change the flag after creating the
    // Scene. Later calls reuse the same listing.
    WindowServerSnapshot snapshot() {
        if (!listing) {
            api.emplace(symbols, allowed);
            listing.emplace(screens, server, *api);
        }
        return listing->snapshot();
    }

    // Registers the display under the same number on both sides: the screen gives the number, and
    // the window server gives the UUID and frame for it.
    void addDisplay(std::uint32_t id, const std::string& uuid, const cf::Rect& frame) {
        screens.list.push_back({{{platform::screens::NSScreenNumber, id}}, frame});
        server.setDisplay(id, {uuid, frame});
    }
    // Registers the three Space functions. Two of them capture this, so the Scene must not be
    // copied or moved afterwards. They read managed and inSpace when called, so these may be
    // filled in after this call.
    void withSpaceFunctions() {
        symbols.add("CGSMainConnectionID", pf::CGSMainConnectionID([] { return 77; }));
        symbols.add("CGSCopyManagedDisplaySpaces",
                    pf::CGSCopyManagedDisplaySpaces([this](std::int32_t connection) {
                        managedCalls.push_back(connection);
                        return managed;
                    }));
        symbols.add(
            "CGSCopyWindowsWithOptionsAndTags",
            pf::CGSCopyWindowsWithOptionsAndTags(
                [this](std::int32_t connection, std::uint32_t owner, const cf::Value& spaces,
                       std::uint32_t options, std::uint64_t* setTags,
                       std::uint64_t* clearTags) -> std::optional<cf::Value> {
                    // A null tag pointer is recorded as 1, so that it can't pass for a tag value
                    // of 0.
                    queries.push_back({connection, owner, spaces, options, setTags && clearTags,
                                       setTags ? *setTags : 1, clearTags ? *clearTags : 1});
                    auto list = cf::arrayValue(spaces);
                    // Answers only a request for exactly one Space with an integer id; any other
                    // shape gets no answer, and the windows would then be missing from the
                    // snapshot.
                    if (!list || list->size() != 1 || !list->front().as<std::int64_t>())
                        return std::nullopt;
                    auto found = inSpace.find(*list->front().as<std::int64_t>());
                    return found == inSpace.end() ? std::nullopt : found->second;
                }));
    }
    // One display "A" with one Space 1 that holds `windows`.
    void oneSpace(cf::Array windows) {
        addDisplay(1, "A", displayA);
        withSpaceFunctions();
        managed = cf::Array{cf::Dictionary{{"Display Identifier", "A"},
                                           {"Spaces", cf::Array{cf::Dictionary{{"id64", 1}}}}}};
        // The key must match the id64 given above, or the Space would have no windows.
        inSpace[1] = cf::Value(std::move(windows));
    }
};

Rect rect(const cf::Rect& r) {
    return {r.origin.x, r.origin.y, r.size.width, r.size.height};
}

// Builds an expected window. Fields not named here keep their defaults, and the comparison of
// whole windows covers them too.
ListedWindow listed(WindowNumber id, ProcessID pid, std::vector<SpaceID> spaces, Rect frame,
                    bool onScreen) {
    ListedWindow window;
    window.id = id;
    window.pid = pid;
    window.spaceIDs = std::move(spaces);
    window.frame = frame;
    window.isOnScreen = onScreen;
    return window;
}

// Builds an expected Space. Having no desktop number is what marks it as full screen, so space(3,
// "A", {}, true) is a current full-screen Space.
SpaceInfo space(SpaceID id, DisplayID display, std::optional<std::int64_t> desktop,
                bool current = false) {
    SpaceInfo info;
    info.id = id;
    info.displayID = std::move(display);
    info.desktopNumber = desktop;
    info.isFullScreen = !desktop;
    info.isCurrent = current;
    return info;
}

// Keeps the order of the snapshot, so comparing the result checks the order as well as the
// contents.
std::vector<WindowNumber> ids(const WindowServerSnapshot& snapshot) {
    std::vector<WindowNumber> result;
    for (const auto& window : snapshot.windows)
        result.push_back(window.id);
    return result;
}

// Sets the key, or removes it if there is no value. The entry is taken by value, so one good entry
// can serve as the base of many rows.
cf::Dictionary withKey(cf::Dictionary entry, const std::string& key,
                       std::optional<cf::Value> value) {
    if (value)
        entry[key] = *value;
    else
        entry.erase(key);
    return entry;
}

} // namespace

// A screen counts only if its number is a whole value that fits and the server has a UUID for it.
// Text, a missing number, -1, 1e300 and NaN are skipped without disturbing the screens after them.
TEST(WindowServerListing, DisplaysComeFromScreensWithANumberAndAUUIDInScreenOrder) {
    Scene scene;
    auto screen = [&](std::optional<cf::Value> number) {
        cf::Dictionary description;
        if (number)
            description[platform::screens::NSScreenNumber] = *number;
        // The screen's own frame is left empty, so the expected frames can only have come from the
        // window server.
        scene.screens.list.push_back({description, {}});
    };
    scene.server.setDisplay(0, {"ZERO", displayB}); // where a missing number would land
    scene.server.setDisplay(1, {"A", displayA});
    scene.server.setDisplay(3, {"C", displayB});
    scene.server.setDisplay(4, {std::nullopt, displayB});
    scene.server.setDisplay(std::numeric_limits<std::uint32_t>::max(), {"WRAPPED", displayB});
    screen(1);
    screen("3");
    screen(std::nullopt);
    screen(-1); // would wrap to the display above
    screen(4);  // no UUID
    screen(1e300);
    screen(NAN);
    // A real number with a whole value is accepted: 3.0 finds display 3 and adds "C", whereas the
    // text "3" above adds nothing.
    screen(3.0);

    auto snapshot = scene.snapshot();
    EXPECT_EQ(snapshot.displayIDs, (std::vector<DisplayID>{"A", "C"}));
    EXPECT_EQ(snapshot.displayFrames,
              (std::map<DisplayID, Rect>{{"A", rect(displayA)}, {"C", rect(displayB)}}));
}

// Each row changes one field of a good entry. Number, owner pid and layer are required, and a bad
// one drops the window. The on-screen flag and the bounds are optional: a bad flag reads as false
// and bad bounds as an empty rectangle.
TEST(WindowServerListing, ReadsEachWindowEntryOrSkipsIt) {
    const cf::Dictionary good = windowEntry(5, 42, 0, bounds, true);
    struct Row {
        std::string label;
        cf::Dictionary entry;
        std::optional<ListedWindow> expected;
    };
    const Rect frame = rect(bounds);
    // The oversized values are picked to expose narrowing: 2^32 + 5 cut to 32 bits would be 5, a
    // window the Space does hold, and 2^31 is one more than a signed 32-bit pid can store. A flag
    // given as the number 1 counts as true, but as text it doesn't. One text value among the
    // bounds discards the whole rectangle, not just the width.
    for (const auto& row : std::vector<Row>{
             {"complete", good, listed(5, 42, {1}, frame, true)},
             {"off screen", windowEntry(5, 42, 0, bounds, false), listed(5, 42, {1}, frame, false)},
             {"on-screen flag missing", withKey(good, cg::kCGWindowIsOnscreen, {}),
              listed(5, 42, {1}, frame, false)},
             {"on-screen flag as a number", withKey(good, cg::kCGWindowIsOnscreen, 1),
              listed(5, 42, {1}, frame, true)},
             {"on-screen flag as text", withKey(good, cg::kCGWindowIsOnscreen, "true"),
              listed(5, 42, {1}, frame, false)},
             {"layer as a whole real", withKey(good, cg::kCGWindowLayer, 0.0),
              listed(5, 42, {1}, frame, true)},
             {"layer missing", withKey(good, cg::kCGWindowLayer, {}), {}},
             {"layer above windows", withKey(good, cg::kCGWindowLayer, 25), {}},
             {"layer as text", withKey(good, cg::kCGWindowLayer, "0"), {}},
             {"layer a fraction", withKey(good, cg::kCGWindowLayer, 0.5), {}},
             {"number missing", withKey(good, cg::kCGWindowNumber, {}), {}},
             {"number as text", withKey(good, cg::kCGWindowNumber, "5"), {}},
             {"number a fraction", withKey(good, cg::kCGWindowNumber, 5.5), {}},
             {"number NaN", withKey(good, cg::kCGWindowNumber, NAN), {}},
             {"number huge", withKey(good, cg::kCGWindowNumber, 1e300), {}},
             {"number beyond 32 bits",
              withKey(good, cg::kCGWindowNumber, (std::int64_t{1} << 32) + 5),
              {}},
             {"pid missing", withKey(good, cg::kCGWindowOwnerPID, {}), {}},
             {"pid as text", withKey(good, cg::kCGWindowOwnerPID, "42"), {}},
             {"pid beyond 32 bits",
              withKey(good, cg::kCGWindowOwnerPID, std::int64_t{1} << 31),
              {}},
             {"bounds missing", withKey(good, cg::kCGWindowBounds, {}),
              listed(5, 42, {1}, {}, true)},
             {"bounds not a dictionary", withKey(good, cg::kCGWindowBounds, "10 20 300 200"),
              listed(5, 42, {1}, {}, true)},
             {"bounds with a text width",
              withKey(good, cg::kCGWindowBounds,
                      cf::Dictionary{{"X", 1}, {"Y", 2}, {"Width", "3"}, {"Height", 4}}),
              listed(5, 42, {1}, {}, true)},
             {"huge bounds",
              withKey(good, cg::kCGWindowBounds,
                      cg::dictionaryFromRect({{-1e308, 1e308}, {1e308, 1e308}})),
              listed(5, 42, {1}, {-1e308, 1e308, 1e308, 1e308}, true)},
         }) {
        SCOPED_TRACE(row.label);
        Scene scene;
        // The Space holds window 5 in every row, so a missing window can only be due to its entry.
        scene.oneSpace({5});
        scene.server.setWindowInfo(cf::Array{row.entry});
        auto snapshot = scene.snapshot();
        if (row.expected) {
            EXPECT_EQ(snapshot.windows, std::vector<ListedWindow>{*row.expected});
        } else
            EXPECT_TRUE(snapshot.windows.empty());
    }
}

// NaN is not equal to itself, so this case can't be compared as a whole window in the table above
// and checks the fields with isnan. The window itself must still be listed.
TEST(WindowServerListing, NaNBoundsArePassedOnAsTheyAre) {
    Scene scene;
    scene.oneSpace({5});
    scene.server.setWindowInfo(cf::Array{windowEntry(5, 42, 0, {{NAN, 0}, {NAN, 10}})});
    auto snapshot = scene.snapshot();
    ASSERT_EQ(ids(snapshot), std::vector<WindowNumber>{5});
    EXPECT_TRUE(std::isnan(snapshot.windows.front().frame.x));
    EXPECT_TRUE(std::isnan(snapshot.windows.front().frame.width));
}

// A single entry that is not a dictionary voids the whole list, even the good entry before it. No
// Space functions are registered here, so the windows arrive by the on-screen fallback.
TEST(WindowServerListing, TheWindowListMustBeAListOfDictionaries) {
    const cf::Dictionary entry = windowEntry(5, 42, 0, bounds);
    struct Row {
        std::string label;
        std::optional<cf::Value> info;
        std::vector<WindowNumber> expected;
    };
    for (const auto& row : std::vector<Row>{
             {"a list of dictionaries", cf::Array{entry}, {5}},
             {"no answer", std::nullopt, {}},
             {"a dictionary", cf::Value(entry), {}},
             {"one entry of another kind", cf::Array{entry, "window"}, {}},
             {"empty", cf::Array{}, {}},
         }) {
        SCOPED_TRACE(row.label);
        Scene scene;
        scene.server.setWindowInfo(row.info);
        EXPECT_EQ(ids(scene.snapshot()), row.expected);
        // The list is asked for exactly once per snapshot with these arguments, and not tried
        // again when the answer is missing or malformed.
        EXPECT_EQ(scene.server.windowListCalls(),
                  (std::vector<std::pair<std::uint32_t, cg::CGWindowID>>{{16, 0}}));
    }
}

// Each row breaks one thing in a setup that otherwise works. The result must be the same for all:
// on-screen windows with no Spaces, while the displays are still reported.
TEST(WindowServerListing, FallsBackToOnScreenWindowsWithoutSpaces) {
    struct Row {
        std::string label;
        std::function<void(Scene&)> setUp;
    };
    // The name is captured by value because the returned function runs later, after this call has
    // ended.
    auto without = [](const char* name) {
        return [name](Scene& scene) { scene.symbols.remove(name); };
    };
    const cf::Array display{cf::Dictionary{{"Spaces", cf::Array{cf::Dictionary{{"id64", 1}}}}}};
    for (const auto& row : std::vector<Row>{
             {"no connection function", without("CGSMainConnectionID")},
             {"no Space list function", without("CGSCopyManagedDisplaySpaces")},
             {"no Space windows function", without("CGSCopyWindowsWithOptionsAndTags")},
             {"private functions turned off", [](Scene& scene) { scene.allowed = false; }},
             {"no Space list", [](Scene& scene) { scene.managed = std::nullopt; }},
             {"a Space list that is a dictionary",
              [&](Scene& scene) { scene.managed = display.front(); }},
             {"a Space list with an entry of another kind",
              [&](Scene& scene) {
                  scene.managed = cf::Array{display.front(), 1};
              }},
         }) {
        SCOPED_TRACE(row.label);
        Scene scene;
        scene.addDisplay(1, "A", displayA);
        scene.withSpaceFunctions();
        scene.managed = display;
        // The Space claims all four windows, so reading it by mistake would bring in window 2 as
        // well and give the windows Space ids.
        scene.inSpace[1] = cf::Array{1, 2, 3, 4};
        // Only 1 and 3 qualify for the fallback: 2 is off screen and 4 is on layer 8.
        scene.server.setWindowInfo(
            cf::Array{windowEntry(1, 42, 0, bounds, true), windowEntry(2, 42, 0, bounds, false),
                      windowEntry(3, 43, 0, bounds, true), windowEntry(4, 43, 8, bounds, true)});
        // Must run after the working setup, since a row removes or replaces part of it, and before
        // the first snapshot, which reads the flag.
        row.setUp(scene);

        auto snapshot = scene.snapshot();
        EXPECT_EQ(ids(snapshot), (std::vector<WindowNumber>{1, 3}));
        for (const auto& window : snapshot.windows) {
            EXPECT_TRUE(window.spaceIDs.empty());
        }
        EXPECT_TRUE(snapshot.spaces.empty());
        EXPECT_EQ(snapshot.displayIDs, std::vector<DisplayID>{"A"});
        EXPECT_EQ(snapshot.displayFrames.size(), 1u);
        // Once the fallback is chosen, no Space is asked for its windows.
        EXPECT_TRUE(scene.queries.empty());
        // With the private functions turned off, their symbols must not even be looked up.
        if (!scene.allowed) {
            EXPECT_EQ(scene.symbols.lookups(), 0);
        }
    }
}

// An empty list is a valid answer meaning that there are no Spaces. Window 1 is on screen but in
// no Space, so it is left out, where the fallback would have reported it.
TEST(WindowServerListing, AnEmptySpaceListIsNoFallback) {
    Scene scene;
    scene.addDisplay(1, "A", displayA);
    scene.withSpaceFunctions();
    scene.managed = cf::Array{};
    scene.server.setWindowInfo(cf::Array{windowEntry(1, 42, 0, bounds, true)});
    auto snapshot = scene.snapshot();
    EXPECT_TRUE(snapshot.windows.empty());
    EXPECT_TRUE(snapshot.spaces.empty());
}

// Covers how ids, types, the current Space and the display are read from each entry. The expected
// Spaces are in the order of the list.
TEST(WindowServerListing, ReadsTheSpacesOfEachDisplay) {
    using D = cf::Dictionary;
    using A = cf::Array;
    struct Row {
        std::string label;
        cf::Array displays;
        std::vector<SpaceInfo> expected;
    };
    // A Space's id comes from id64, or from ManagedSpaceID when id64 is missing or not a number:
    // "9" with 10 gives 10. A Space without a usable id is skipped and uses up no desktop number,
    // so 5, 6, 7, 10 and 2^40 are desktops 1 to 5. Types 4, 4.0 and -1 are full screen and get no
    // number; a missing type, "4", 4.5 and true count as desktops. In the first row Space 3 is
    // full screen, so Space 4 is desktop 3.
    for (const auto& row : std::vector<Row>{
             {"desktop numbers skip full-screen Spaces",
              {D{{"Display Identifier", "A"},
                 {"Current Space", D{{"id64", 3}}},
                 {"Spaces", A{D{{"id64", 1}, {"type", 0}}, D{{"id64", 2}},
                              D{{"id64", 3}, {"type", 4}}, D{{"id64", 4}, {"type", 0}}}}}},
              {space(1, "A", 1), space(2, "A", 2), space(3, "A", {}, true), space(4, "A", 3)}},
             {"ids",
              {D{{"Display Identifier", "A"},
                 {"Spaces",
                  A{D{{"id64", 5}}, D{{"ManagedSpaceID", 6}}, D{{"id64", 7}, {"ManagedSpaceID", 8}},
                    D{{"id64", "9"}, {"ManagedSpaceID", 10}}, D{{"type", 0}}, D{{"id64", -1}},
                    D{{"id64", 1.5}}, D{{"id64", "11"}}, D{{"id64", std::int64_t{1} << 40}}}}}},
              {space(5, "A", 1), space(6, "A", 2), space(7, "A", 3), space(10, "A", 4),
               space(SpaceID{1} << 40, "A", 5)}},
             {"types",
              {D{{"Display Identifier", "A"},
                 {"Spaces", A{D{{"id64", 1}, {"type", "4"}}, D{{"id64", 2}, {"type", 4.0}},
                              D{{"id64", 3}, {"type", 4.5}}, D{{"id64", 4}, {"type", -1}},
                              D{{"id64", 5}, {"type", true}}}}}},
              {space(1, "A", 1), space(2, "A", {}), space(3, "A", 2), space(4, "A", {}),
               space(5, "A", 3)}},
             {"current Space by its managed id",
              {D{{"Display Identifier", "A"},
                 {"Current Space", D{{"id64", "2"}, {"ManagedSpaceID", 2}}},
                 {"Spaces", A{D{{"id64", 1}}, D{{"ManagedSpaceID", 2}}}}}},
              {space(1, "A", 1), space(2, "A", 2, true)}},
             {"current Space not a dictionary",
              {D{{"Display Identifier", "A"}, {"Current Space", 1}, {"Spaces", A{D{{"id64", 1}}}}}},
              {space(1, "A", 1)}},
             {"desktop numbers and current Spaces per display",
              {D{{"Display Identifier", "A"},
                 {"Current Space", D{{"id64", 2}}},
                 {"Spaces", A{D{{"id64", 1}}, D{{"id64", 2}}}}},
               D{{"Display Identifier", "B"},
                 {"Current Space", D{{"id64", 3}}},
                 {"Spaces", A{D{{"id64", 3}}}}}},
              {space(1, "A", 1), space(2, "A", 2, true), space(3, "B", 1, true)}},
             {"display identifiers",
              {D{{"Spaces", A{D{{"id64", 1}}}}},
               D{{"Display Identifier", "Main"}, {"Spaces", A{D{{"id64", 2}}}}},
               D{{"Display Identifier", 5}, {"Spaces", A{D{{"id64", 3}}}}},
               D{{"Display Identifier", "B"}, {"Spaces", A{D{{"id64", 4}}}}}},
              {space(1, "A", 1), space(2, "A", 1), space(3, "A", 1), space(4, "B", 1)}},
             {"Spaces of another kind",
              {D{{"Display Identifier", "A"}},
               D{{"Display Identifier", "A"}, {"Spaces", D{{"id64", 1}}}},
               D{{"Display Identifier", "A"}, {"Spaces", A{D{{"id64", 2}}, "Space"}}},
               D{{"Display Identifier", "B"}, {"Spaces", A{D{{"id64", 3}}}}}},
              {space(3, "B", 1)}},
         }) {
        SCOPED_TRACE(row.label);
        Scene scene;
        // A is the first screen, and entries whose identifier is missing, "Main" or not text are
        // assigned to it. Desktop numbers restart with each entry, so three such entries each give
        // A a desktop 1. An entry whose Spaces are missing, not a list or of mixed kinds adds
        // nothing, and the entries after it are still read.
        scene.addDisplay(1, "A", displayA);
        scene.addDisplay(2, "B", displayB);
        scene.withSpaceFunctions();
        scene.managed = row.displays;
        // No Space has a windows answer here, which must not keep the Spaces themselves from being
        // reported.
        EXPECT_EQ(scene.snapshot().spaces, row.expected);
    }
}

// With no screen to take its place, the name "Main" is kept, also for an entry that has no
// identifier at all. The Space is reported, not dropped.
TEST(WindowServerListing, AMainDisplayStaysMainWithoutScreens) {
    Scene scene;
    scene.withSpaceFunctions();
    scene.managed = cf::Array{cf::Dictionary{{"Spaces", cf::Array{cf::Dictionary{{"id64", 1}}}}}};
    EXPECT_EQ(scene.snapshot().spaces, std::vector<SpaceInfo>{space(1, "Main", 1)});
}

// The windows keep the order of the window list, 11 before 10, while the ids inside each window
// follow the order of displays and Spaces.
TEST(WindowServerListing, WindowsTakeTheirSpacesInDisplayAndSpaceOrder) {
    using D = cf::Dictionary;
    using A = cf::Array;
    Scene scene;
    scene.addDisplay(1, "A", displayA);
    scene.addDisplay(2, "B", displayB);
    scene.withSpaceFunctions();
    scene.managed = A{D{{"Display Identifier", "A"}, {"Spaces", A{D{{"id64", 1}}, D{{"id64", 2}}}}},
                      D{{"Display Identifier", "B"},
                        {"Spaces", A{D{{"id64", 3}}, D{{"type", 0}}, D{{"id64", 4}}}}}};
    scene.inSpace[1] = A{10, 13};
    scene.inSpace[2] = A{11};
    // Window numbers may be whole reals too: 10.0 adds Space 3 to window 10, giving it {1, 3}.
    scene.inSpace[3] = A{10.0};
    scene.inSpace[0] = A{14}; // the Space without an id is never asked
    // One text entry voids the whole answer, so window 12 gets no Space from it and is left out
    // although it is on screen.
    scene.inSpace[4] = A{12, "15"};
    // Number 10 appears twice with different pids. Both entries are kept and both get the same
    // Spaces, since these are found by window number alone.
    scene.server.setWindowInfo(
        A{windowEntry(11, 42, 0, bounds, false), windowEntry(10, 42, 0, bounds, true),
          windowEntry(12, 42, 0, bounds, true), windowEntry(14, 42, 0, bounds, true),
          windowEntry(10, 43, 0, bounds, true)});

    auto snapshot = scene.snapshot();
    const Rect frame = rect(bounds);
    // 12 and 14 are on screen but no Space lists them; 13 is not in the window list.
    EXPECT_EQ(snapshot.windows, (std::vector<ListedWindow>{listed(11, 42, {2}, frame, false),
                                                           listed(10, 42, {1, 3}, frame, true),
                                                           listed(10, 43, {1, 3}, frame, true)}));
}

// Fixes the exact arguments passed to the private functions. 77 is the number the fake main
// connection returns, so finding it in both calls shows that it was handed on.
TEST(WindowServerListing, AsksForTheWindowsOfEachSpaceOnTheMainConnection) {
    Scene scene;
    scene.oneSpace({5});
    scene.snapshot();
    EXPECT_EQ(scene.managedCalls, std::vector<std::int32_t>{77});
    // Stops the test here if the count is wrong, because front() on an empty list is undefined.
    ASSERT_EQ(scene.queries.size(), 1u);
    const Query& query = scene.queries.front();
    EXPECT_EQ(query.connection, 77);
    EXPECT_EQ(query.owner, 0u);
    // The Space id is passed inside a list of one, the only form the fake answers.
    EXPECT_EQ(query.spaces, cf::Value(cf::Array{1}));
    EXPECT_EQ(query.options, 2u);
    // Without this check, the two below would report a null pointer only as a strange tag value of
    // 1.
    EXPECT_TRUE(query.tagsGiven);
    EXPECT_EQ(query.setTags, 0u);
    EXPECT_EQ(query.clearTags, 0u);
}
