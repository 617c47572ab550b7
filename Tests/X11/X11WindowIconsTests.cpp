// The pictures that clients put in _NET_WM_ICON, read from a real server: the size nearest the
// one wanted, and nothing more than holds together when a client lies about its sizes.

#include "Tests/X11/X11Chain.h"
#include "X11/X11WindowIcons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

using namespace ferrow;

namespace {

namespace cg = platform::cg;
using platform::x11::X11WindowIcons;

// One server and one client for the whole suite: each case rewrites the client's icon.
class X11WindowIconsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        x = std::make_unique<ferrow::testing::X11Fixture>();
        if (!x->server.isRunning() || !x->isReady())
            return;
        app = std::make_unique<ferrow::testing::XApp>(
            x->launch({"--window", "--title", "Pictures", "--class", "pictures.Pictures", "--icon",
                       "16x16:FFFF0000,32x32:FF00FF00,48x48:FF0000FF,128x128:80FFFFFF"}));
        scratch = std::make_unique<ferrow::testing::XApp>(
            x->launch({"--window", "--title", "Scratch", "--class", "scratch.Scratch"}));
        bare = std::make_unique<ferrow::testing::XApp>(
            x->launch({"--window", "--title", "Bare", "--class", "bare.Bare"}));
        self = std::make_unique<ferrow::testing::XApp>(
            x->launch({"--window", "--title", "Self", "--class", "self.Self"}));
        knowsAll({app.get(), scratch.get(), bare.get(), self.get()});
    }
    static void TearDownTestSuite() {
        self.reset();
        bare.reset();
        scratch.reset();
        app.reset();
        x.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(x->server.isRunning()) << x->server.failure();
        ASSERT_TRUE(x->isReady()) << x->reason;
        ASSERT_EQ(app->windows.size(), 1u);
        ASSERT_EQ(scratch->windows.size(), 1u);
        ASSERT_EQ(bare->windows.size(), 1u);
        ASSERT_EQ(self->windows.size(), 1u);
    }

    // The app lookups go by the clients that events told; the manager lists them earlier.
    static void knowsAll(const std::vector<const ferrow::testing::XApp*>& apps) {
        EXPECT_TRUE(x->eventually([&] {
            const auto known = x->desktop->clients().known();
            return std::ranges::all_of(apps, [&](const ferrow::testing::XApp* one) {
                return std::ranges::all_of(one->windows, [&](xcb_window_t window) {
                    return std::ranges::any_of(
                        known, [&](const auto& client) { return client.window == window; });
                });
            });
        })) << "the clients were not told";
    }
    // Waits until openbox has written its picture onto each window, as it does onto those
    // without one.
    static void carryTheDefault(const std::vector<xcb_window_t>& windows) {
        const X11WindowIcons reader(x->desktop->connection(), x->desktop->clients(),
                                    x->desktop->workspace(), self->pid());
        EXPECT_TRUE(ferrow::testing::waitUntil([&] {
            return std::ranges::all_of(
                windows, [&](xcb_window_t window) { return reader.icon(window, 48).has_value(); });
        })) << "openbox writes its picture onto windows without one";
    }
    // The requests `call` sends on the desktop's connection, told by the sequence numbers of
    // two requests around it.
    static unsigned requestsOf(const std::function<void()>& call) {
        auto* connection = x->desktop->connection().connection();
        const auto before = xcb_get_input_focus(connection);
        call();
        const auto after = xcb_get_input_focus(connection);
        xcb_discard_reply(connection, before.sequence);
        xcb_discard_reply(connection, after.sequence);
        return after.sequence - before.sequence - 1;
    }

    // "Self" stands for Ferrow's own process.
    X11WindowIcons icons() const {
        return X11WindowIcons(x->desktop->connection(), x->desktop->clients(),
                              x->desktop->workspace(), self->pid());
    }
    // Reads with the server held, so that the manager cannot answer the change first.
    static std::optional<cg::CGImage> readAlone(const std::function<void()>& change) {
        auto* connection = x->desktop->connection().connection();
        xcb_grab_server(connection);
        change();
        auto read = X11WindowIcons(x->desktop->connection(), x->desktop->clients(),
                                   x->desktop->workspace(), self->pid())
                        .icon(scratch->windows[0], 64);
        xcb_ungrab_server(connection);
        xcb_flush(connection);
        return read;
    }
    // The scratch window's _NET_WM_ICON, as a misbehaving client would write it.
    static void set(xcb_atom_t type, std::uint8_t format, const std::vector<std::uint32_t>& items) {
        auto& connection = x->desktop->connection();
        const auto count = static_cast<std::uint32_t>(items.size() * 4 / (format / 8));
        ASSERT_FALSE(connection.check(xcb_change_property_checked(
            connection.connection(), XCB_PROP_MODE_REPLACE, scratch->windows[0],
            connection.atom("_NET_WM_ICON"), type, format, count, items.data())));
    }

    static inline std::unique_ptr<ferrow::testing::X11Fixture> x;
    static inline std::unique_ptr<ferrow::testing::XApp> app;
    static inline std::unique_ptr<ferrow::testing::XApp> scratch;
    static inline std::unique_ptr<ferrow::testing::XApp> bare;
    static inline std::unique_ptr<ferrow::testing::XApp> self;
};

struct NearestCase {
    int wanted;
    int side;
    std::uint32_t pixel;
};

void PrintTo(const NearestCase& row, std::ostream* out) {
    *out << row.wanted;
}

class X11WindowIconsNearest : public X11WindowIconsTest,
                              public ::testing::WithParamInterface<NearestCase> {};

// The client's own list: 16, 32, 48 and 128 pixels.
TEST_P(X11WindowIconsNearest, TakesTheSizeNearestTheWantedOneTheLargerOnATie) {
    const auto& row = GetParam();
    const auto picture = icons().icon(app->windows[0], row.wanted);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, row.side);
    EXPECT_EQ(picture->height, row.side);
    ASSERT_EQ(picture->pixels.size(), static_cast<std::size_t>(row.side * row.side));
    EXPECT_EQ(picture->pixels.front(), row.pixel);
    EXPECT_EQ(picture->pixels.back(), row.pixel);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, X11WindowIconsNearest,
    ::testing::Values(NearestCase{16, 16, 0xFFFF0000}, NearestCase{1, 16, 0xFFFF0000},
                      NearestCase{30, 32, 0xFF00FF00}, NearestCase{40, 48, 0xFF0000FF},
                      NearestCase{100, 128, 0x80FFFFFF}, NearestCase{4000, 128, 0x80FFFFFF}));

TEST_F(X11WindowIconsTest, AnAppsIconIsTheOneItsWindowsCarry) {
    // Without a desktop file the window class is the bundle identifier.
    const auto picture = icons().appIcon("Pictures", 32);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 32);
    EXPECT_FALSE(icons().appIcon("Nobody", 32));
}

// A picture of `side` pixels, each `pixel`, as the list holds it.
std::vector<std::uint32_t> picture(std::uint32_t width, std::uint32_t height, std::uint32_t pixel) {
    std::vector<std::uint32_t> items{width, height};
    items.insert(items.end(), std::size_t{width} * height, pixel);
    return items;
}

std::vector<std::uint32_t> operator+(std::vector<std::uint32_t> a,
                                     const std::vector<std::uint32_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

constexpr std::uint32_t fill = 0xFF112233;

struct BrokenCase {
    const char* name;
    const char* type;
    std::uint8_t format;
    std::vector<std::uint32_t> items;
    // The side of the square picture read (its pixels all `fill`), 0 for none.
    int side;
};

void PrintTo(const BrokenCase& row, std::ostream* out) {
    *out << row.name;
}

class X11WindowIconsBroken : public X11WindowIconsTest,
                             public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(X11WindowIconsBroken, ReadsOnlyWhatHoldsTogether) {
    const auto& row = GetParam();
    const auto read =
        readAlone([&] { set(x->desktop->connection().atom(row.type), row.format, row.items); });
    if (row.side == 0) {
        EXPECT_FALSE(read) << read->width << "x" << read->height;
        return;
    }
    ASSERT_TRUE(read);
    EXPECT_EQ(read->width, row.side);
    EXPECT_EQ(read->height, row.side);
    EXPECT_EQ(read->pixels, std::vector<std::uint32_t>(row.side * row.side, fill));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, X11WindowIconsBroken,
    ::testing::Values(
        BrokenCase{"Empty", "CARDINAL", 32, {}, 0},
        BrokenCase{"HeaderOnly", "CARDINAL", 32, {16, 16}, 0},
        BrokenCase{"SizeClaimsMoreThanThere", "CARDINAL", 32,
                   std::vector<std::uint32_t>{64, 64} + std::vector<std::uint32_t>(10, fill), 0},
        BrokenCase{"SizeThatOverflows", "CARDINAL", 32,
                   std::vector<std::uint32_t>{0xFFFFFFFF, 0xFFFFFFFF} +
                       std::vector<std::uint32_t>(4, fill),
                   0},
        BrokenCase{"ZeroWidth", "CARDINAL", 32,
                   std::vector<std::uint32_t>{0, 4} + picture(2, 2, fill), 0},
        BrokenCase{"GoodPictureThenALie", "CARDINAL", 32,
                   picture(2, 2, fill) + std::vector<std::uint32_t>{1000, 1000, fill, fill}, 2},
        BrokenCase{"ShortTailAfterAGoodPicture", "CARDINAL", 32,
                   picture(3, 3, fill) + std::vector<std::uint32_t>{7}, 3},
        BrokenCase{"OversizedPictureIsPassedOver", "CARDINAL", 32,
                   picture(1100, 1100, 0xFFFFFFFF) + picture(4, 4, fill), 4},
        BrokenCase{"WrongType", "STRING", 32, picture(2, 2, fill), 0},
        BrokenCase{"WrongFormat", "CARDINAL", 16, picture(2, 2, fill), 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(X11WindowIconsTest, AWindowWithoutTheListOrGoneHasNone) {
    auto& connection = x->desktop->connection();
    EXPECT_FALSE(readAlone([&] {
        xcb_delete_property(connection.connection(), scratch->windows[0],
                            connection.atom("_NET_WM_ICON"));
    }));
    EXPECT_FALSE(icons().icon(0x7FFFFFF0, 32));
}

// Openbox writes its own picture onto windows that carry none: that is no icon of the app's.
TEST_F(X11WindowIconsTest, TheManagersDefaultPictureIsNoAppIcon) {
    ASSERT_TRUE(ferrow::testing::waitUntil([&] {
        return icons().icon(bare->windows[0], 48) && icons().icon(self->windows[0], 48);
    })) << "openbox writes its picture onto windows without one";
    EXPECT_EQ(icons().icon(bare->windows[0], 48), icons().icon(self->windows[0], 48));
    EXPECT_FALSE(icons().appIcon("Bare", 48));
    EXPECT_TRUE(icons().appIcon("Pictures", 48));
}

// Before any window of Ferrow's is managed, nothing tells the default from an app's picture:
// taking one then would keep the default as the app's icon for good.
TEST_F(X11WindowIconsTest, WithoutAnOwnWindowNoPictureIsTaken) {
    carryTheDefault(bare->windows);
    // The test process stands for a Ferrow whose panel has not mapped yet.
    X11WindowIcons early(x->desktop->connection(), x->desktop->clients(), x->desktop->workspace(),
                         static_cast<platform::x11::ProcessID>(::getpid()));
    EXPECT_FALSE(early.appIcon("Bare", 48));
    EXPECT_FALSE(early.appIcon("Pictures", 48)) << "any picture may be the default";
}

// Once seen, the default is known for good, with Ferrow's windows gone again.
TEST_F(X11WindowIconsTest, TheDefaultIsKnownAfterTheOwnWindowsGo) {
    carryTheDefault(bare->windows);
    auto own = std::make_unique<ferrow::testing::XApp>(
        x->launch({"--window", "--title", "Own", "--class", "own.Own"}));
    ASSERT_EQ(own->windows.size(), 1u);
    carryTheDefault(own->windows);
    X11WindowIcons icons(x->desktop->connection(), x->desktop->clients(), x->desktop->workspace(),
                         own->pid());
    EXPECT_FALSE(icons.appIcon("Bare", 48));
    const auto ownWindow = own->windows[0];
    own.reset();
    ASSERT_TRUE(ferrow::testing::waitUntil(
        [&] { return std::ranges::count(x->desktop->clients().clientList(), ownWindow) == 0; }));
    EXPECT_FALSE(icons.appIcon("Bare", 48));
    const auto picture = icons.appIcon("Pictures", 48);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixels.front(), 0xFF0000FFu);
}

// A lookup runs while the panel paints: with many windows of one app that carry the default (an
// xterm each, or one app's many windows) it reads a few of them, not every window on the desktop.
TEST_F(X11WindowIconsTest, ALookupReadsFewerWindowsThanTheAppHas) {
    std::vector<std::string> arguments;
    constexpr int windows = 12;
    for (int i = 0; i < windows; ++i)
        arguments.insert(arguments.end(), {"--window", "--title", "Many " + std::to_string(i),
                                           "--class", "many.Many"});
    auto many = std::make_unique<ferrow::testing::XApp>(x->launch(arguments));
    ASSERT_EQ(many->windows.size(), std::size_t{windows});
    knowsAll({many.get()});
    carryTheDefault(many->windows);
    auto icons = this->icons();
    // The first lookup learns the apps and the default.
    EXPECT_FALSE(icons.appIcon("Many", 48));
    std::optional<cg::CGImage> found;
    const auto requests = requestsOf([&] { found = icons.appIcon("Many", 48); });
    EXPECT_FALSE(found);
    EXPECT_LT(requests, unsigned{windows});
    // The first window with a picture of its own ends the lookup: its header and its pixels.
    EXPECT_LE(requestsOf([&] { found = icons.appIcon("Pictures", 48); }), 5u);
    EXPECT_TRUE(found);
}

} // namespace
