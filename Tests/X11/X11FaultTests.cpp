// What the X11 backend does when clients, the window manager or the server misbehave: it
// answers with what it can, never crashes and never holds the main thread.

#include "Foundation/Log.h"
#include "Helpers/System/ScreenCaptureThumbnails.h"
#include "Tests/X11/X11Chain.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <future>
#include <mutex>

using namespace ferrow;
using ferrow::testing::hex;

namespace {

namespace ax = platform::ax;
namespace cf = platform::cf;
namespace cg = platform::cg;

// Puts the desktop's services in front of broken properties, destroyed windows, a silent client, a
// huge window and a lost server, and checks what they still answer. Each test gets its own server
// and desktop from the fixture, so damage done in one does not reach the next. Tests damage
// windows through set or raw requests on the desktop's own connection, then read back through the
// services or through a registry chain started on the same fixture.
class X11FaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x.server.isRunning()) << x.server.failure();
        ASSERT_TRUE(x.isReady()) << x.reason;
    }

    // Another client's change to a window, as a misbehaving client would make it.
    void set(xcb_window_t window, const char* name, xcb_atom_t type, std::uint8_t format,
             const std::string& bytes) {
        auto& connection = x.desktop->connection();
        // The server counts items, not bytes: "abcd" in format 16 is two items, and four bytes in
        // format 32 are one.
        const auto count = static_cast<std::uint32_t>(bytes.size() / (format / 8));
        connection.check(xcb_change_property_checked(connection.connection(), XCB_PROP_MODE_REPLACE,
                                                     window, connection.atom(name), type, format,
                                                     count, bytes.data()));
    }

    // Drops the result code, so a failed read shows up only as a value that does not match the
    // expected one.
    cf::Value attribute(const ax::AXUIElement& element, const char* name) {
        cf::Value value;
        x.desktop->services().accessibility.copyAttributeValue(element, name, value);
        return value;
    }

    ferrow::testing::X11Fixture x;
};

struct BrokenProperty {
    const char* name;
    const char* property;
    const char* type; // interned by name
    std::uint8_t format;
    // Sent as they are; together with the format they decide how many items the property holds.
    std::string bytes;
    const char* attribute;
    // Takes the launched app so that a row can derive its expected value from it.
    std::function<cf::Value(const ferrow::testing::XApp&)> expected;
};

// GoogleTest picks this up when it prints a parameter. Otherwise a failure could print the row's
// contents, which run to a megabyte or more in some rows.
void PrintTo(const BrokenProperty& row, std::ostream* out) {
    *out << row.name;
}

// Packs each value as four bytes in the machine's own order, as Xlib-style format 32 data is
// handed to xcb. One value therefore gives a property with one item.
std::string longs(std::vector<std::uint32_t> values) {
    return {reinterpret_cast<const char*>(values.data()), values.size() * 4};
}

class X11BrokenProperties : public X11FaultTest,
                            public ::testing::WithParamInterface<BrokenProperty> {};

// Launches a healthy window, overwrites one property, and waits until the attribute read through
// accessibility has the expected value. The read is repeated because the desktop may take in the
// change a little later.
TEST_P(X11BrokenProperties, ReadWithWhatRemains) {
    const auto& row = GetParam();
    auto app = x.launch({"--window", "--title", "Sane", "--geometry", "300x200+50+60"});
    ASSERT_EQ(app.windows.size(), 1u);
    const ax::AXUIElement element(app.pid(), app.windows[0]);
    set(app.windows[0], row.property, x.desktop->connection().atom(row.type), row.format,
        row.bytes);
    const cf::Value expected = row.expected(app);
    EXPECT_TRUE(x.eventually([&] { return attribute(element, row.attribute) == expected; }))
        << row.name;
    // The app is still the same app, under the same process.
    auto apps = x.desktop->services().workspace.runningApplications();
    // For the rows that spoil the process ID this is the real check: the app must still be listed
    // once, under the process that was launched.
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(apps.front().processIdentifier, app.pid());
}

// Rows with a wrong type or format expect the answer the window gives without that property. In
// the invalid UTF-8 row the two bad bytes become two replacement characters, and "Bad" is kept.
// The absurd state repeats one atom 300,000 times, 1.2 million bytes, and must still read as not
// minimised.
INSTANTIATE_TEST_SUITE_P(
    Rows, X11BrokenProperties,
    ::testing::Values(
        BrokenProperty{"TitleOfWrongType", "_NET_WM_NAME", "CARDINAL", 32, longs({5}), "AXTitle",
                       [](const auto&) { return cf::Value("Sane"); }},
        BrokenProperty{"InvalidUtf8Title", "_NET_WM_NAME", "UTF8_STRING", 8, "Bad\xC0\xAF",
                       "AXTitle", [](const auto&) { return cf::Value("Bad\uFFFD\uFFFD"); }},
        BrokenProperty{"HugeCompoundTextTitleCut", "_NET_WM_NAME", "COMPOUND_TEXT", 8,
                       std::string(1 << 20, 'a'), "AXTitle",
                       [](const auto&) {
                           // The property holds 1,048,576 letters; the title must be exactly its
                           // first kMaxTextBytes bytes, neither empty nor whole.
                           return cf::Value(
                               std::string(platform::x11::XConnection::kMaxTextBytes, 'a'));
                       }},
        BrokenProperty{"PidOfWrongTypeFoundThroughTheServer", "_NET_WM_PID", "STRING", 8, "12345",
                       "AXTitle", [](const auto&) { return cf::Value("Sane"); }},
        BrokenProperty{"PidZeroFoundThroughTheServer", "_NET_WM_PID", "CARDINAL", 32, longs({0}),
                       "AXTitle", [](const auto&) { return cf::Value("Sane"); }},
        BrokenProperty{"WindowTypeOfWrongFormat", "_NET_WM_WINDOW_TYPE", "ATOM", 16, "abcd",
                       "AXSubrole", [](const auto&) { return cf::Value("AXStandardWindow"); }},
        BrokenProperty{"ShortFrameExtents", "_NET_FRAME_EXTENTS", "CARDINAL", 32, longs({3}),
                       "AXSize",
                       [](const auto&) {
                           // One value arrives where the property needs four, one for each side,
                           // so no border is added and the size is the client's own 300x200.
                           return cf::Value(cf::Size{300, 200});
                       }},
        BrokenProperty{"AbsurdState", "_NET_WM_STATE", "ATOM", 32,
                       longs(std::vector<std::uint32_t>(300'000, 1)), "AXMinimized",
                       [](const auto&) { return cf::Value(false); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(X11FaultTest, WindowGoneBetweenListingAndReadingIsInvalid) {
    auto app = x.launch({"--window", "--title", "Stays", "--window", "--title", "Goes"});
    ASSERT_EQ(app.windows.size(), 2u);
    auto services = x.desktop->services();
    cf::Value listed;
    // Listing comes first so that both windows are known before one of them is destroyed.
    ASSERT_EQ(services.accessibility.copyAttributeValue(
                  services.accessibility.createApplication(app.pid()), ax::names::windows, listed),
              ax::AXError::success);
    ASSERT_EQ(cf::arrayValue(listed)->size(), 2u);
    // Destroyed behind the manager's back: the next request meets BadWindow.
    auto& connection = x.desktop->connection();
    connection.check(xcb_destroy_window_checked(connection.connection(), app.windows[1]));

    cf::Value value;
    EXPECT_EQ(services.accessibility.copyAttributeValue(ax::AXUIElement(app.pid(), app.windows[1]),
                                                        ax::names::title, value),
              ax::AXError::invalidUIElement);
    // The dead window may not fail the whole list: the call must still succeed, with that entry
    // left out.
    auto info = services.windowServer.copyWindowInfo(cg::kCGWindowListOptionAll, 0);
    ASSERT_TRUE(info);
    for (const auto& entry : *cf::arrayValue(*info))
        EXPECT_NE(cf::integerValue(*cf::lookup(entry, cg::kCGWindowNumber)), app.windows[1]);
    EXPECT_EQ(attribute(ax::AXUIElement(app.pid(), app.windows[0]), ax::names::title),
              cf::Value("Stays"));
}

// A client far larger than any screen costs its preview no more than a few bands of rows: the
// picture comes, at the previews' size, in the window's colour.
TEST_F(X11FaultTest, AHugeClientWindowStillGivesItsPreview) {
    // 12000 by 12000 is 144 million pixels, or 576 million bytes at four bytes each, if it were
    // fetched in one piece.
    auto app = x.launch(
        {"--window", "--title", "Huge", "--geometry", "12000x12000+0+0", "--fill", "336699"});
    ASSERT_EQ(app.windows.size(), 1u);
    platform::ContinuousClock clock;
    auto services = x.desktop->services();
    ScreenCaptureThumbnails previews(services.permissions, services.screenCapture, clock);
    // The callback fulfils the promise, and the test blocks on its future without pumping the
    // queue, so the answer must not depend on the main queue running.
    std::promise<Thumbnail> answered;
    auto picture = answered.get_future();
    previews.thumbnail(app.windows[0], {440, 276},
                       [&answered](Thumbnail image) { answered.set_value(std::move(image)); });
    // 144 million pixels take a while with the sanitizers.
    ASSERT_EQ(picture.wait_for(std::chrono::minutes(2)), std::future_status::ready);
    const Thumbnail image = picture.get();
    ASSERT_TRUE(image);
    EXPECT_LE(image->width, 440);
    EXPECT_LE(image->height, 276);
    // The picture keeps its shape and fills the limit in at least one direction. This square
    // window is limited by height, as 276 is less than 440, and so comes out at about 276x276.
    EXPECT_TRUE(image->width == 440 || image->height == 276);
    // The top byte is full opacity and the rest is the fill colour. Checking the first and the
    // last pixel covers both ends of the picture, so a band missing at the bottom would show.
    EXPECT_EQ(image->pixels.front(), 0xFF336699u);
    EXPECT_EQ(image->pixels.back(), 0xFF336699u);
}

TEST_F(X11FaultTest, ClientThatIgnoresPingDoesNotAnswerInTime) {
    auto silent = x.launch({"--ignore-ping", "--window", "--title", "Hung"});
    auto lively = x.launch({"--window", "--title", "Lively"});
    auto& accessibility = x.desktop->services().accessibility;
    auto element = accessibility.createApplication(silent.pid());
    // The short limit is set on the silent app's element, which keeps the failing call below
    // brief.
    accessibility.setMessagingTimeout(element, 0.2f);
    cf::Value value;
    EXPECT_EQ(accessibility.copyAttributeValue(element, ax::names::windows, value),
              ax::AXError::cannotComplete);
    // One silent client must not spoil the answers about another.
    EXPECT_EQ(accessibility.copyAttributeValue(accessibility.createApplication(lively.pid()),
                                               ax::names::windows, value),
              ax::AXError::success);

    // The registry reads the lively app and leaves the silent one for a later try.
    ferrow::testing::X11Chain chain(x);
    chain.start();
    EXPECT_TRUE(chain.registry.window(lively.windows[0]));
    EXPECT_FALSE(chain.registry.window(silent.windows[0]));
    EXPECT_TRUE(chain.registry.unread().contains(silent.pid()));
}

TEST(X11WithoutWindowManager, SaysSoOnceAndRunsWithWhatTheServerTells) {
    std::mutex mutex;
    std::vector<platform::LogEntry> lines;
    // Installed before the fixture exists, so that messages logged while the desktop starts are
    // caught. The mutex is there because entries may come from other threads.
    platform::Log::setSink([&](const platform::LogEntry& entry) {
        std::lock_guard lock(mutex);
        lines.push_back(entry);
    });
    {
        ferrow::testing::X11Fixture x({.windowManager = false});
        ASSERT_TRUE(x.server.isRunning()) << x.server.failure();
        ASSERT_TRUE(x.isReady()) << x.reason;
        EXPECT_FALSE(x.desktop->hasWindowManager());
        ferrow::testing::X11Chain chain(x);
        chain.start();
        // Nothing manages windows, so nothing is listed; nothing breaks either.
        EXPECT_TRUE(chain.registry.windows().empty());
        EXPECT_TRUE(x.desktop->services().workspace.runningApplications().empty());
        EXPECT_FALSE(x.desktop->services().workspace.frontmostApplication());
        // Screens come from the server, so they are still reported without a manager.
        EXPECT_FALSE(x.desktop->services().screens.screens().empty());
    }
    // The sink refers to local variables and has to be removed before they go. The fixture has
    // already been destroyed at the end of the inner block, so anything logged during shutdown
    // counts towards the single line expected below.
    platform::Log::setSink(nullptr);
    std::lock_guard lock(mutex);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines.front().message, ::testing::HasSubstr("_NET_SUPPORTING_WM_CHECK"));
}

TEST_F(X11FaultTest, ServerThatGoesAwayLeavesEveryServiceAnsweringNothing) {
    auto app = x.launch({"--window", "--title", "Before"});
    ferrow::testing::X11Chain chain(x);
    chain.start();
    // Shows that reading worked before the server stopped, so the empty answers afterwards come
    // from the loss.
    ASSERT_TRUE(chain.registry.window(app.windows[0]));
    bool lost = false;
    x.desktop->connection().addLostHandler([&] { lost = true; });

    x.server.stopServer();
    // The services are asked only once the loss has been reported.
    EXPECT_TRUE(x.eventually([&] { return lost; }));
    auto services = x.desktop->services();
    EXPECT_FALSE(services.windowServer.copyWindowInfo(cg::kCGWindowListOptionAll, 0));
    cf::Value value;
    EXPECT_EQ(services.accessibility.copyAttributeValue(
                  services.accessibility.createApplication(app.pid()), ax::names::windows, value),
              ax::AXError::cannotComplete);
    EXPECT_TRUE(services.workspace.runningApplications().empty());
    // Passes if the symbol is absent or if its function returns nothing. The order matters: the
    // cast and the call happen only when the lookup has a value.
    EXPECT_FALSE(services.symbols.lookup("CGSCopyManagedDisplaySpaces").has_value() &&
                 std::any_cast<platform::privatefunctions::CGSCopyManagedDisplaySpaces>(
                     services.symbols.lookup("CGSCopyManagedDisplaySpaces"))(1));
    // Nothing is compared here; a full read and a pump only have to return after the loss.
    chain.registry.readEverything();
    x.pump();
}

} // namespace
