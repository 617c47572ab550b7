// Two monitors on one Xvfb screen, made with `xrandr --setmonitor`: the screens, the display of
// each window in the registry, and the pointer after `xdotool mousemove`.

#include "Foundation/UUID.h"
#include "Tests/X11/X11Chain.h"

#include <gtest/gtest.h>

#include <set>

using namespace ferrow;

namespace {

namespace cf = platform::cf;
namespace cg = platform::cg;

// Checks how the X11 desktop describes two monitors that meet at x = 640. The fixture defines them
// with xrandr and waits until the screens service reports two; the tests then compare that
// service's frames with what the window server, the registry and the pointer report. A screen is
// recognised by its whole frame, so these two constants must match the geometries passed to xrandr
// in SetUp.
const cf::Rect leftFrame{{0, 0}, {640, 800}};
const cf::Rect rightFrame{{640, 0}, {640, 800}};

class X11DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x.server.isRunning()) << x.server.failure();
        ASSERT_TRUE(x.isReady()) << x.reason;
        // The left one takes over the screen's output; the right one, primary, has none.
        ASSERT_TRUE(x.run("xrandr --setmonitor Left 640/169x800/212+0+0 screen"));
        // The offset +640+0 puts this monitor directly right of the first, as in rightFrame. The
        // star before the name makes it primary, which is why the first test expects it at index
        // 0.
        ASSERT_TRUE(x.run("xrandr --setmonitor '*Right' 640/169x800/212+640+0 none"));
        // The desktop may learn of the new monitors only after xrandr has returned, so a test that
        // did not wait could still see the earlier screens.
        ASSERT_TRUE(
            x.eventually([&] { return x.desktop->services().screens.screens().size() == 2; }));
    }

    // The UUID of the display whose frame is given.
    std::optional<std::string> uuidOf(const cf::Rect& frame) {
        auto services = x.desktop->services();
        for (const auto& screen : services.screens.screens()) {
            if (screen.frame != frame)
                continue;
            auto number = cf::integerValue(
                *cf::lookup(screen.deviceDescription, platform::screens::NSScreenNumber));
            return services.windowServer.displayUUIDString(
                static_cast<cg::CGDirectDisplayID>(number.value_or(0)));
        }
        return std::nullopt;
    }

    ferrow::testing::X11Fixture x;
};

TEST_F(X11DisplayTest, ScreensArePrimaryFirstWithDistinctStableIdentities) {
    auto services = x.desktop->services();
    auto screens = services.screens.screens();
    ASSERT_EQ(screens.size(), 2u);
    // The right monitor comes first although its x is larger: being primary outranks position.
    EXPECT_EQ(screens[0].frame, rightFrame);
    EXPECT_EQ(screens[1].frame, leftFrame);
    std::set<std::string> uuids;
    for (const auto& screen : screens) {
        auto number = static_cast<cg::CGDirectDisplayID>(
            cf::integerValue(
                *cf::lookup(screen.deviceDescription, platform::screens::NSScreenNumber))
                .value_or(0));
        EXPECT_EQ(services.windowServer.displayBounds(number), screen.frame);
        auto uuid = services.windowServer.displayUUIDString(number);
        ASSERT_TRUE(uuid);
        EXPECT_TRUE(platform::UUID::fromString(*uuid)) << *uuid;
        // Asking twice must give the same UUID, so it cannot be made afresh for each call.
        EXPECT_EQ(services.windowServer.displayUUIDString(number), uuid);
        uuids.insert(*uuid);
    }
    // The set drops duplicates, so a size of two proves that the UUIDs differ.
    EXPECT_EQ(uuids.size(), 2u);
    // An ID that belongs to no screen gives no UUID and an empty rectangle.
    EXPECT_FALSE(services.windowServer.displayUUIDString(0xDEAD));
    EXPECT_EQ(services.windowServer.displayBounds(0xDEAD), cf::Rect{});
}

TEST_F(X11DisplayTest, EachWindowIsOnTheDisplayThatHoldsIt) {
    // The client spans x 100 to 400, well inside the left monitor; the other spans 800 to 1100,
    // inside the right one, so the manager's borders cannot make the answer ambiguous.
    auto left = x.launch({"--window", "--title", "On the left", "--geometry", "300x200+100+100"});
    auto right = x.launch({"--window", "--title", "On the right", "--geometry", "300x200+800+100"});
    ferrow::testing::X11Chain chain(x);
    chain.start();
    const struct {
        const char* name;
        xcb_window_t window;
        cf::Rect display;
    } rows[] = {{"left", left.windows[0], leftFrame}, {"right", right.windows[0], rightFrame}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto* held = chain.registry.window(row.window);
        ASSERT_TRUE(held);
        EXPECT_EQ(held->displayID, uuidOf(row.display));
    }
}

TEST_F(X11DisplayTest, PointerIsWhereXdotoolMovedIt) {
    const struct {
        int x, y;
        cf::Rect display;
    } rows[] = {{900, 300, rightFrame}, {10, 790, leftFrame}, {639, 0, leftFrame}};
    auto& pointer = x.desktop->services().pointer;
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.x) + "," + std::to_string(row.y));
        ASSERT_TRUE(
            x.run("xdotool mousemove " + std::to_string(row.x) + " " + std::to_string(row.y)));
        const cf::Point expected{static_cast<double>(row.x), static_cast<double>(row.y)};
        EXPECT_TRUE(x.eventually([&] { return pointer.mouseLocation() == expected; }));
        auto screens = x.desktop->services().screens.screens();
        auto holding = std::ranges::find_if(screens, [&](const auto& screen) {
            const auto& f = screen.frame;
            // The right and bottom edges are excluded, so a point on the shared border has one
            // owner: x = 639 is on the left monitor, x = 640 would be on the right.
            return expected.x >= f.origin.x && expected.x < f.origin.x + f.size.width &&
                   expected.y >= f.origin.y && expected.y < f.origin.y + f.size.height;
        });
        ASSERT_NE(holding, screens.end());
        EXPECT_EQ(holding->frame, row.display);
    }
}

} // namespace
