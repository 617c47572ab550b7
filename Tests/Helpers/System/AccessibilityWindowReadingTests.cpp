/*
 * Tests how the reader turns an app's accessibility answers into windows with a number, title,
 * state and frame. A scene holds fake answers, a fake window list and optional private functions,
 * and builds the reader from them on first use. The number comes from the private window-number
 * function if there is one, otherwise from matching frames against the window list. Elements found
 * this way go into the shared store, which later title and focus questions use. The tests also
 * cover resting apps, apps that quit during a read, and the search for windows on other Spaces
 * through remote tokens.
 */
#include "Helpers/System/AccessibilityWindowReading.h"
#include "Tests/Helpers/System/AccessibilityReaderFakes.h"
#include "Tests/Helpers/System/FakePlatform.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ferrow;
using ferrow::testing::FakeAccessibility;
using ferrow::testing::windowEntry;
using platform::ax::AXError;
using platform::ax::AXUIElement;
namespace cf = platform::cf;
namespace cg = platform::cg;
namespace names = platform::ax::names;
namespace pf = platform::privatefunctions;

namespace {

constexpr ProcessID app = 501;
constexpr ProcessID own = 77;
// Frame given to window elements by default; the window-list entries in the tests are placed
// relative to it.
const cf::Rect elementFrame{{100, 200}, {300, 400}};

// One application's accessibility answers, the window list and the private functions, with the
// reader built on first use (the private functions are looked up only then).
struct Scene : ferrow::testing::AccessibilityReaderFakes {
    // What the window-number function answers, by element identifier; others fail.
    std::map<std::uint64_t, std::pair<AXError, std::uint32_t>> numbers;
    // What each remote token answers, by element number; others answer nothing.
    std::map<std::uint64_t, std::optional<AXUIElement>> remote;
    // Each token the reader hands over, in order, so a test can check how many were tried and how
    // they were built.
    std::vector<platform::Bytes> tokens;

    // Must be declared before reading, which is built from *api: members are destroyed in reverse
    // order, so the reader goes first.
    std::optional<PrivateAPI> api;
    std::optional<AccessibilityWindowReading> reading;

    // Later calls return the same reader, so the time-out it has set and what it knows carry over
    // from one call to the next. withWindowID() and withRemoteTokens() must therefore come before
    // the first call.
    AccessibilityWindowReading& reader() {
        if (!reading) {
            api.emplace(symbols, true);
            reading.emplace(ax, server, *api, store, unresponsive, own);
        }
        return *reading;
    }

    // Makes the window-number function available. A scene without this call makes the reader fall
    // back to the window list.
    void withWindowID() {
        symbols.add(
            "_AXUIElementGetWindow",
            pf::AXUIElementGetWindow([this](const AXUIElement& element, std::uint32_t* out) {
                // Once the app has quit, its elements have no number either, just as their
                // attributes fail.
                if (ax.hasQuit(element.pid()))
                    return AXError::invalidUIElement;
                auto found = numbers.find(element.identifier());
                if (found == numbers.end())
                    return AXError::failure;
                *out = found->second.second;
                // The number has been written even if the code is an error. With {failure, 10} the
                // reader sees both, and must go by the code and drop the 10.
                return found->second.first;
            }));
    }
    void withRemoteTokens() {
        symbols.add("_AXUIElementCreateWithRemoteToken",
                    pf::AXUIElementCreateWithRemoteToken(
                        [this](const platform::Bytes& token) -> std::optional<AXUIElement> {
                            tokens.push_back(token);
                            // The number below is read from bytes 12 to 19, so a token of another
                            // length is turned down before they are touched.
                            if (token.size() != 20)
                                return std::nullopt;
                            std::uint64_t number = 0;
                            // The lowest byte comes first in the token, so the loop runs from the
                            // last byte down. Bytes E7 03 followed by zeros give 0x03E7, which is
                            // 999.
                            for (int index = 19; index >= 12; --index)
                                number = number << 8 | token[index];
                            auto found = remote.find(number);
                            return found == remote.end() ? std::nullopt : found->second;
                        }));
    }

    // A window element of the app with a subrole, a frame and a window number.
    AXUIElement window(std::uint64_t identifier, std::uint32_t number,
                       const char* subrole = names::standardWindow) {
        AXUIElement element(app, identifier);
        ax.set(element, names::subrole, subrole);
        setFrame(element, elementFrame);
        // The number counts only if withWindowID() was called; without it the reader never sees
        // this map.
        numbers[identifier] = {AXError::success, number};
        return element;
    }
    void setFrame(const AXUIElement& element, const cf::Rect& frame) {
        ax.set(element, names::position, frame.origin);
        ax.set(element, names::size, frame.size);
    }
    void list(const std::vector<AXUIElement>& elements) {
        cf::Array array(elements.begin(), elements.end());
        ax.set(FakeAccessibility::application(app), names::windows, array);
    }
    // Counts only questions put to the application element itself. Questions about its windows are
    // left out, because the tests use this count to tell whether a resting app was left alone.
    int appQuestions() const {
        int count = 0;
        for (const auto& question : ax.questions())
            count += question.element == FakeAccessibility::application(app);
        return count;
    }
};

// An absent answer and an empty list both give an empty result, so tests that need to tell them
// apart check has_value() themselves.
std::vector<WindowNumber> ids(const std::optional<std::vector<ReadWindow>>& windows) {
    std::vector<WindowNumber> result;
    for (const auto& window : windows.value_or(std::vector<ReadWindow>{}))
        result.push_back(window.id);
    return result;
}

Rect rect(const cf::Rect& r) {
    return {r.origin.x, r.origin.y, r.size.width, r.size.height};
}

} // namespace

// Runs one element through the filter on subroles and through both ways to a number. Where a row
// expects a number, the element must also be in the store under it.
TEST(AccessibilityWindowReading, ListsStandardWindowsAndDialogsByTheirWindowNumber) {
    using Number = std::optional<std::pair<AXError, std::uint32_t>>; // none: function missing
    // Off from elementFrame by 0.5, 0.5, 0.9 and 0.9 points, so each value is less than 1 point
    // away. The row "off by 1 point" has x at 101 against 100, and a difference of exactly 1 no
    // longer matches.
    const cf::Rect near{{100.5, 199.5}, {300.9, 399.1}};
    struct Row {
        std::string label;
        std::optional<cf::Value> subrole; // none: the question fails
        Number number;
        std::optional<cf::Value> windowList;
        std::vector<WindowNumber> expected;
    };
    // The list calls the window 9 while the number function says 10, so the result shows which way
    // was taken.
    const cf::Array nearEntry{windowEntry(9, app, 0, near)};
    // The window list is checked strictly: owner, layer and number must be numbers, not text,
    // though the whole real 501.0 passes for 501. A number of 1 << 32 is one past the largest
    // 32-bit value and is refused. A NaN bound matches nothing, since comparisons with NaN are
    // false. Entries of another kind are skipped without spoiling the valid ones after them.
    for (const auto& row : std::vector<Row>{
             {"standard window", "AXStandardWindow", {{AXError::success, 10}}, {}, {10}},
             {"dialog", "AXDialog", {{AXError::success, 10}}, {}, {10}},
             {"floating panel", "AXFloatingWindow", {{AXError::success, 10}}, {}, {}},
             {"system dialog", "AXSystemDialog", {{AXError::success, 10}}, {}, {}},
             {"subrole of another kind", 1, {{AXError::success, 10}}, {}, {}},
             {"no subrole", std::nullopt, {{AXError::success, 10}}, {}, {}},
             // A failing window-number function is not replaced by the window list.
             {"number function fails", "AXStandardWindow", {{AXError::failure, 10}}, nearEntry, {}},
             {"number function gives 0",
              "AXStandardWindow",
              {{AXError::success, 0}},
              nearEntry,
              {}},
             {"matched within 1 point", "AXStandardWindow", {}, nearEntry, {9}},
             {"off by 1 point",
              "AXStandardWindow",
              {},
              cf::Array{windowEntry(9, app, 0, {{101, 200}, {300, 400}})},
              {}},
             {"another owner", "AXStandardWindow", {}, cf::Array{windowEntry(9, 502, 0, near)}, {}},
             {"owner as text",
              "AXStandardWindow",
              {},
              cf::Array{windowEntry(9, "501", 0, near)},
              {}},
             {"another layer", "AXStandardWindow", {}, cf::Array{windowEntry(9, app, 3, near)}, {}},
             {"layer as text",
              "AXStandardWindow",
              {},
              cf::Array{windowEntry(9, app, "0", near)},
              {}},
             {"number as text",
              "AXStandardWindow",
              {},
              cf::Array{windowEntry("9", app, 0, near)},
              {}},
             {"number out of range",
              "AXStandardWindow",
              {},
              cf::Array{windowEntry(std::int64_t{1} << 32, app, 0, near)},
              {}},
             {"owner as a whole real",
              "AXStandardWindow",
              {},
              cf::Array{windowEntry(9, 501.0, 0, near)},
              {9}},
             {"NaN bounds",
              "AXStandardWindow",
              {},
              cf::Array{windowEntry(9, app, 0, {{NAN, 200}, {300, 400}})},
              {}},
             {"entries of another kind are passed over",
              "AXStandardWindow",
              {},
              cf::Array{"window", cf::Dictionary{}, windowEntry(9, app, 0, near)},
              {9}},
             {"window list not a list", "AXStandardWindow", {}, cf::Value(cf::Dictionary{}), {}},
             {"no window list", "AXStandardWindow", {}, std::nullopt, {}},
         }) {
        SCOPED_TRACE(row.label);
        Scene scene;
        if (row.number)
            scene.withWindowID();
        // Built by hand, because scene.window() would set a subrole and some rows need it to be
        // absent.
        AXUIElement element(app, 1);
        scene.setFrame(element, elementFrame);
        if (row.subrole)
            scene.ax.set(element, names::subrole, *row.subrole);
        if (row.number)
            scene.numbers[1] = *row.number;
        scene.list({element});
        scene.server.setWindowInfo(row.windowList);

        EXPECT_EQ(ids(scene.reader().windows(app)), row.expected);
        for (WindowNumber number : row.expected) {
            EXPECT_EQ(scene.store->element(number), element);
        }
        // As long as the number function exists, the window list must not even be fetched, whether
        // the function succeeds or fails.
        if (row.number) {
            EXPECT_TRUE(scene.server.windowListCalls().empty());
        }
    }
}

// Two windows lie at exactly the same place and the number function is missing, so only the rule
// that an entry is used up once matched keeps both from becoming 30. The first listed window takes
// 30 and the second is left with 31.
TEST(AccessibilityWindowReading, MatchingTheWindowListGivesEachEntryToOneWindowOnly) {
    Scene scene;
    auto first = scene.window(1, 0), second = scene.window(2, 0);
    scene.list({first, second});
    scene.server.setWindowInfo(
        cf::Array{windowEntry(30, app, 0, elementFrame), windowEntry(31, app, 0, elementFrame)});

    EXPECT_EQ(ids(scene.reader().windows(app)), (std::vector<WindowNumber>{30, 31}));
    EXPECT_EQ(scene.store->element(30), first);
    EXPECT_EQ(scene.store->element(31), second);
    // A single call: the list is fetched once for the whole read and not again for the second
    // window.
    EXPECT_EQ(scene.server.windowListCalls(),
              (std::vector<std::pair<std::uint32_t, cg::CGWindowID>>{{16, 0}}));
}

// A window with a valid number is kept whatever else fails. An unreadable title becomes empty, an
// unreadable state false, and an unreadable position or size zero.
TEST(AccessibilityWindowReading, ReadsTitleStateAndFrameWithDefaultsForWhatCannotBeRead) {
    struct Row {
        std::string label;
        std::map<std::string, cf::Value> attributes;
        ReadWindow expected;
    };
    // Numbers are accepted as booleans, so 1 is true and 0.0 is false, but the text "yes" is not.
    // A size in the place of a position does not count, although both hold two numbers. The huge
    // frame must come through unchanged, without being clamped or added up.
    for (const auto& row : std::vector<Row>{
             {"all readable",
              {{names::title, "Mail"},
               {names::minimized, true},
               {names::fullScreen, false},
               {names::position, cf::Point{1, 2}},
               {names::size, cf::Size{3, 4}}},
              {10, "Mail", true, false, {1, 2, 3, 4}}},
             {"numbers as booleans",
              {{names::minimized, 1}, {names::fullScreen, 0.0}},
              {10, "", true, false, {}}},
             {"wrong kinds",
              {{names::title, 5},
               {names::minimized, "yes"},
               {names::fullScreen, cf::Array{}},
               {names::position, cf::Size{1, 2}},
               {names::size, cf::Point{3, 4}}},
              {10, "", false, false, {}}},
             {"huge frame",
              {{names::position, cf::Point{-1e308, 1e308}}, {names::size, cf::Size{1e308, 0}}},
              {10, "", false, false, {-1e308, 1e308, 1e308, 0}}},
             {"nothing readable", {}, {10, "", false, false, {}}},
         }) {
        SCOPED_TRACE(row.label);
        Scene scene;
        scene.withWindowID();
        AXUIElement element(app, 1);
        scene.ax.set(element, names::subrole, names::standardWindow);
        scene.numbers[1] = {AXError::success, 10};
        for (const auto& [name, value] : row.attributes)
            scene.ax.set(element, name, value);
        scene.list({element});
        EXPECT_EQ(scene.reader().windows(app), std::vector<ReadWindow>{row.expected});
    }
}

// With the number function present the frame plays no part in finding the number, so a NaN does
// not cost the window its place in the result.
TEST(AccessibilityWindowReading, ANaNFrameIsPassedOnAsItIs) {
    Scene scene;
    scene.withWindowID();
    auto element = scene.window(1, 10);
    scene.setFrame(element, {{NAN, 2}, {3, NAN}});
    scene.list({element});
    auto windows = scene.reader().windows(app);
    ASSERT_EQ(ids(windows), std::vector<WindowNumber>{10});
    // Checked with isnan because NaN is not equal to itself; comparing a whole ReadWindow would
    // fail even with the right values.
    EXPECT_TRUE(std::isnan(windows->front().frame.x));
    EXPECT_TRUE(std::isnan(windows->front().frame.height));
}

// An answer of the wrong shape still counts as an answer, so the result is an empty list and not
// std::nullopt. One foreign entry discards the whole list: an element followed by "window" gives
// nothing, not window 10.
TEST(AccessibilityWindowReading, TheWindowsAnswerMustBeAListOfElements) {
    struct Row {
        std::string label;
        cf::Value value;
        std::vector<WindowNumber> expected;
    };
    for (const auto& row : std::vector<Row>{
             {"list of elements", cf::Array{AXUIElement(app, 1)}, {10}},
             {"empty list", cf::Array{}, {}},
             {"one entry of another kind", cf::Array{AXUIElement(app, 1), "window"}, {}},
             {"a single element", AXUIElement(app, 1), {}},
             {"a string", "AXWindow", {}},
             {"null", cf::Value(), {}},
         }) {
        SCOPED_TRACE(row.label);
        Scene scene;
        scene.withWindowID();
        scene.window(1, 10);
        // Set directly, because list() can only produce well-formed arrays.
        scene.ax.set(FakeAccessibility::application(app), names::windows, row.value);
        auto windows = scene.reader().windows(app);
        ASSERT_TRUE(windows.has_value());
        EXPECT_EQ(ids(windows), row.expected);
    }
}

class AccessibilityWindowReadingError : public ::testing::TestWithParam<AXError> {};

// Fails both application-level questions with the same code. The reader returns std::nullopt for
// an app that did not answer and an empty list for one that did but had nothing to give.
TEST_P(AccessibilityWindowReadingError, OnlyATimeOutOrDisabledAccessibilityMeansNotAnswered) {
    const AXError error = GetParam();
    // These two codes put the app to rest; any other code leaves it free to be asked again.
    const bool rests = error == AXError::cannotComplete || error == AXError::apiDisabled;
    Scene scene;
    scene.withWindowID();
    scene.ax.fail(FakeAccessibility::application(app), names::windows, error);
    scene.ax.fail(FakeAccessibility::application(app), names::focusedWindow, error);

    auto windows = scene.reader().windows(app);
    EXPECT_EQ(windows.has_value(), !rests);
    if (windows) {
        EXPECT_TRUE(windows->empty());
    }
    EXPECT_EQ(scene.reader().focusedWindow(app), std::nullopt);
    // When the windows question puts the app to rest, focusedWindow must return without asking,
    // which leaves one question; otherwise both are asked.
    EXPECT_EQ(scene.appQuestions(), rests ? 1 : 2);
    EXPECT_EQ(scene.unresponsive->mayRead(app), !rests);
}

// Besides the named codes, the raw value -1 is tried: it must be handled like an ordinary failure
// and not start a rest.
INSTANTIATE_TEST_SUITE_P(
    EveryCode, AccessibilityWindowReadingError,
    ::testing::Values(AXError::failure, AXError::illegalArgument, AXError::invalidUIElement,
                      AXError::invalidUIElementObserver, AXError::cannotComplete,
                      AXError::attributeUnsupported, AXError::actionUnsupported,
                      AXError::notificationUnsupported, AXError::notImplemented,
                      AXError::notificationAlreadyRegistered, AXError::notificationNotRegistered,
                      AXError::apiDisabled, AXError::noValue, AXError{-1}));

TEST(AccessibilityWindowReading, AnAppThatTimedOutRestsTwoSecondsOnTheClock) {
    Scene scene;
    scene.withWindowID();
    auto element = scene.window(1, 10);
    scene.ax.set(element, names::title, "Doc");
    scene.list({element});
    // A successful read first, so that the element is in the store for the title question asked
    // during the rest.
    ASSERT_EQ(ids(scene.reader().windows(app)), std::vector<WindowNumber>{10});
    scene.ax.fail(FakeAccessibility::application(app), names::windows, AXError::cannotComplete);

    EXPECT_EQ(scene.reader().windows(app), std::nullopt);
    // One question from the successful read and one from the read that timed out and began the
    // rest.
    EXPECT_EQ(scene.appQuestions(), 2);
    scene.clock.advance(platform::seconds(1.999));
    EXPECT_EQ(scene.reader().windows(app), std::nullopt);
    EXPECT_EQ(scene.reader().focusedWindow(app), std::nullopt);
    // Still 2 at 1.999 seconds: neither call in between reached the app.
    EXPECT_EQ(scene.appQuestions(), 2);
    // The title is read from the stored element, resting or not.
    EXPECT_EQ(scene.reader().title(10), "Doc");

    // Gives the app a list again in place of the failure set above, so only the rest could still
    // hold the reader back.
    scene.list({element});
    // Advances by what is missing to 2 seconds, about 0.001, rather than by a fixed step that
    // could miss the mark through rounding. The rest must be over at exactly two seconds, not only
    // after them.
    scene.clock.advance(platform::seconds(2) - scene.clock.now().sinceOrigin);
    EXPECT_EQ(ids(scene.reader().windows(app)), std::vector<WindowNumber>{10});
    EXPECT_EQ(scene.appQuestions(), 3);
}

// Reads three times with one reader: the system-wide time-out is set on first use and not
// repeated, and the questions put to the application element must carry the short time-out too.
TEST(AccessibilityWindowReading, EveryQuestionIsBoundedByTheShortTimeOut) {
    Scene scene;
    scene.withWindowID();
    scene.list({scene.window(1, 10)});
    scene.reader().windows(app);
    scene.reader().windows(app);
    scene.reader().focusedWindow(app);

    EXPECT_EQ(scene.ax.systemWideTimeouts(), 1);
    EXPECT_FLOAT_EQ(FakeAccessibility::systemWide().messagingTimeout(), 0.25f);
    for (const auto& question : scene.ax.questions())
        if (question.element == FakeAccessibility::application(app)) {
            EXPECT_FLOAT_EQ(question.timeout, 0.25f) << question.attribute;
        }
}

// own is the process number the reader was built with. Asking about it gives an empty list, not
// std::nullopt, so it does not look like an app that failed to answer.
TEST(AccessibilityWindowReading, TheOwnProcessIsNeverAsked) {
    Scene scene;
    scene.withWindowID();
    auto windows = scene.reader().windows(own);
    ASSERT_TRUE(windows.has_value());
    EXPECT_TRUE(windows->empty());
    EXPECT_EQ(scene.reader().focusedWindow(own), std::nullopt);
    // No accessibility call is made at all.
    EXPECT_EQ(scene.ax.calls(), 0);
}

// The results show the order of reading within a window: subrole and number, then title, then
// position before size. What was read before the app quit is kept, and the rest takes its default.
// In the last row the position is already there, so only width and height are 0.
TEST(AccessibilityWindowReading, AnAppThatQuitsMidReadGivesWhatWasReadSoFar) {
    struct Row {
        std::string label;
        std::uint64_t element;
        std::string attribute;
        AXError error;
        std::vector<ReadWindow> expected;
    };
    const Rect frame = rect(elementFrame);
    for (const auto& row : std::vector<Row>{
             {"before the second window",
              2,
              names::subrole,
              AXError::invalidUIElement,
              {{10, "One", false, false, frame}}},
             {"while reading the first title",
              1,
              names::title,
              AXError::invalidUIElement,
              {{10, "", false, false, {}}}},
             {"while reading the first frame",
              1,
              names::size,
              AXError::cannotComplete,
              {{10, "One", false, false, {frame.x, frame.y, 0, 0}}}},
         }) {
        SCOPED_TRACE(row.label);
        Scene scene;
        scene.withWindowID();
        auto one = scene.window(1, 10), two = scene.window(2, 20);
        scene.ax.set(one, names::title, "One");
        scene.ax.set(two, names::title, "Two");
        scene.list({one, two});
        // The app quits as the chosen question arrives, so that very question is the first to
        // fail. Later ones fail as well, which keeps the second window out of all three results.
        scene.ax.onQuestion([&](const FakeAccessibility::Question& question) {
            if (question.element.identifier() == row.element && question.attribute == row.attribute)
                scene.ax.quit(app, row.error);
        });
        EXPECT_EQ(scene.reader().windows(app), row.expected);
        // Only the application-level question decides whether the app rests.
        EXPECT_TRUE(scene.unresponsive->mayRead(app));
    }
}

// The stored number 30 differs from the 10 of the number function, so the result shows which way
// was taken. A failing function or the number 0 leads to the store; an element that is not there
// gives nothing. An answer that is no element, or one that refers to nothing, is not looked up.
TEST(AccessibilityWindowReading, FocusedWindowByNumberElseByTheStoredElement) {
    struct Row {
        std::string label;
        std::optional<cf::Value> focused; // none: no value
        bool hasWindowID;
        std::optional<std::pair<AXError, std::uint32_t>> number;
        bool stored; // element 1 is stored under 30
        std::optional<WindowNumber> expected;
    };
    const AXUIElement element(app, 1);
    for (const auto& row : std::vector<Row>{
             {"numbered", element, true, {{AXError::success, 10}}, true, 10},
             {"number fails, stored", element, true, {{AXError::failure, 10}}, true, 30},
             {"number 0, stored", element, true, {{AXError::success, 0}}, true, 30},
             {"number fails, never stored", element, true, {{AXError::failure, 10}}, false, {}},
             {"no number function, stored", element, false, {}, true, 30},
             {"not an element", "AXWindow", true, {{AXError::success, 10}}, true, {}},
             {"an element that refers to nothing", AXUIElement(), false, {}, true, {}},
             {"no value", std::nullopt, true, {{AXError::success, 10}}, true, {}},
         }) {
        SCOPED_TRACE(row.label);
        Scene scene;
        if (row.hasWindowID)
            scene.withWindowID();
        if (row.number)
            scene.numbers[1] = *row.number;
        if (row.focused)
            scene.ax.set(FakeAccessibility::application(app), names::focusedWindow, *row.focused);
        // Stored directly, without a windows() read, so the lookup rests on an equal element
        // alone.
        if (row.stored)
            scene.store->store(element, 30, app);
        EXPECT_EQ(scene.reader().focusedWindow(app), row.expected);
    }
}

// Unlike in windows(), an unreadable title is std::nullopt here and not an empty string. That
// holds for a title that is a number, a failing question and a window that was never stored.
TEST(AccessibilityWindowReading, TitleIsTheStoredElementsTextTitle) {
    Scene scene;
    const AXUIElement text(app, 1), number(app, 2), failing(app, 3);
    scene.ax.set(text, names::title, "Report");
    scene.ax.set(number, names::title, 12);
    scene.ax.fail(failing, names::title, AXError::noValue);
    scene.store->store(text, 10, app);
    scene.store->store(number, 11, app);
    scene.store->store(failing, 12, app);

    EXPECT_EQ(scene.reader().title(10), "Report");
    EXPECT_EQ(scene.reader().title(11), std::nullopt);
    EXPECT_EQ(scene.reader().title(12), std::nullopt);
    EXPECT_EQ(scene.reader().title(13), std::nullopt);
    // Forgetting goes through to the shared store, so the title can no longer be asked for
    // although the element itself still has one.
    scene.reader().forget(10);
    EXPECT_EQ(scene.reader().title(10), std::nullopt);
    EXPECT_EQ(scene.store->element(10), std::nullopt);
}

TEST(AccessibilityWindowReading, RemoteTokenLayout) {
    using platform::Bytes;
    // The process number comes first with its lowest byte in front: 501 is 0x01F5, so F5 01. The
    // element number starts at byte 12, after eight bytes for the process number with its padding
    // and four fixed bytes.
    EXPECT_EQ(AccessibilityWindowReading::remoteToken(501, 7),
              (Bytes{0xF5, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x6F, 0x63,
                     0x6F, 0x63, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
    // A negative process number fills only its own four bytes with its two's complement; the four
    // after it stay 0. 999 is 0x03E7 and so becomes E7 03.
    EXPECT_EQ(AccessibilityWindowReading::remoteToken(-2, 999),
              (Bytes{0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x6F, 0x63,
                     0x6F, 0x63, 0xE7, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
}

// Gives each kind of token answer a number of its own and expects only windows that the app's list
// does not hold. The key of remote is the element number in the token, which the search counts up,
// so the result follows that order.
TEST(AccessibilityWindowReading, OtherSpacesGiveOnlyNewWindowsOnceEachInTokenOrder) {
    Scene scene;
    scene.withWindowID();
    scene.withRemoteTokens();
    auto listed = scene.window(1, 10);
    scene.list({listed, scene.window(2, 11)});
    scene.remote[3] = listed;                               // listed already
    scene.remote[5] = scene.window(5, 20);                  // new
    scene.remote[6] = scene.window(6, 20);                  // a second element for 20
    scene.remote[7] = scene.window(7, 22, "AXButton");      // not a window
    scene.remote[8] = AXUIElement();                        // refers to nothing
    scene.remote[9] = std::nullopt;                         // nothing
    scene.remote[10] = AXUIElement(app, 10);                // no subrole
    scene.ax.set(AXUIElement(app, 10), names::subrole, 3);  // ... of another kind
    scene.remote[11] = scene.window(11, 21, names::dialog); // new dialog
    scene.remote[12] = scene.window(12, 23);                // number fails
    scene.numbers[12] = {AXError::invalidUIElement, 23};
    scene.remote[13] = scene.window(13, 0);    // number 0
    scene.remote[999] = scene.window(999, 24); // the last token
    scene.ax.set(AXUIElement(app, 5), names::title, "Elsewhere");

    auto windows = scene.reader().windowsOnOtherSpaces(app);
    // 10 is dropped because it is listed, and the second 20 because the first one already took
    // that number. The button, the elements without a usable subrole, the failing number and the
    // number 0 drop out as well.
    EXPECT_EQ(ids(windows), (std::vector<WindowNumber>{20, 21, 24}));
    EXPECT_EQ(windows.front().title, "Elsewhere");
    // The element found first stays: element 6 must not replace element 5 under number 20.
    EXPECT_EQ(scene.store->element(20), AXUIElement(app, 5));
    EXPECT_EQ(scene.store->element(21), AXUIElement(app, 11));
    // Numbers 0 to 999 are tried, one token each. Window 24 sits at 999 to prove that the last one
    // counts.
    ASSERT_EQ(scene.tokens.size(), 1000u);
    EXPECT_EQ(scene.tokens[7], AccessibilityWindowReading::remoteToken(app, 7));
    // Questions to elements made from tokens are bounded by the same short time-out as those to
    // the application.
    for (const auto& question : scene.ax.questions())
        if (question.attribute == names::subrole && question.element.identifier() == 5) {
            EXPECT_FLOAT_EQ(question.timeout, 0.25f);
        }
}

// Without the app's list nothing is known to be listed, so a window cannot be left out for that
// reason. The time-out must not stop the token search either.
TEST(AccessibilityWindowReading, OtherSpacesWithoutTheWindowsAnswerFindTheListedWindowsToo) {
    Scene scene;
    scene.withWindowID();
    scene.withRemoteTokens();
    // Token number 0 gives the element with identifier 1; the two need not agree.
    scene.remote[0] = scene.window(1, 10);
    scene.ax.fail(FakeAccessibility::application(app), names::windows, AXError::cannotComplete);
    EXPECT_EQ(ids(scene.reader().windowsOnOtherSpaces(app)), std::vector<WindowNumber>{10});
}

// Each round offers just one of the two functions. A token without a way to a number leads
// nowhere, and the window list is not used as a substitute here.
TEST(AccessibilityWindowReading, OtherSpacesNeedBothPrivateFunctions) {
    for (bool hasWindowID : {false, true}) {
        Scene scene;
        if (hasWindowID)
            scene.withWindowID();
        else
            scene.withRemoteTokens();
        // A window that could be found if one function were enough, so the empty result is due to
        // the missing function and not to an empty scene.
        scene.remote[0] = scene.window(1, 10);
        scene.list({});
        EXPECT_TRUE(scene.reader().windowsOnOtherSpaces(app).empty());
        // In the first round the token function exists, yet it must not be called: the search
        // stops before building a token.
        EXPECT_TRUE(scene.tokens.empty());
    }
}
