// Windows of the switcher's own process on a real desktop: a window this test process makes
// stands for the panel, which takes the keys while the user types in it. It is never listed,
// never becomes the front app or window, and is never visited.

#include "Tests/X11/X11Chain.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ferrow;
using ferrow::testing::hex;

namespace {

namespace cf = platform::cf;
namespace cg = platform::cg;
namespace ws = platform::workspace;

// Alpha, a client of another process, is in front before the process's own window appears, so each
// test can tell what that window changes.
class X11OwnWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x.server.isRunning()) << x.server.failure();
        ASSERT_TRUE(x.isReady()) << x.reason;
        alpha = x.launch({"--window", "--title", "Alpha", "--class", "alpha.Alpha", "--geometry",
                          "400x300+100+100"});
        ASSERT_TRUE(activate(alpha.windows[0]));
        chainHolder = std::make_unique<ferrow::testing::X11Chain>(x);
        chain().start();
        // The registry must have Alpha in front before the observer below is added, or Alpha's own
        // activation could be recorded and `activated` would not start out empty.
        ASSERT_TRUE(x.eventually([&] { return frontWindow() == alpha.windows[0]; }));
        x.desktop->workspace().notificationCenter().addObserver(
            ws::didActivateApplication, [&](const ws::Notification& notification) {
                auto found = notification.userInfo.find(ws::applicationKey);
                if (found != notification.userInfo.end())
                    activated.push_back(found->second.processIdentifier);
            });
        own = makeOwnWindow();
        // The client list does hold the own window, and waiting for it here matters: a test that
        // finds it missing further up then knows that it was left out, not that it was still to
        // come.
        ASSERT_TRUE(x.eventually([&] {
            auto list = x.desktop->clients().clientList();
            return std::ranges::find(list, own) != list.end();
        }));
    }

    // A normal window of this process, as Qt makes the panel: _NET_WM_PID names this process.
    xcb_window_t makeOwnWindow() {
        auto& connection = x.desktop->connection();
        auto* c = connection.connection();
        const xcb_window_t window = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, connection.root(), 300, 200, 300, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        const auto pid = static_cast<std::uint32_t>(getpid());
        const char name[] = "Ferrow Switcher";
        const char wmClass[] = "ferrow\0Ferrow";
        const xcb_atom_t normal = connection.atom("_NET_WM_WINDOW_TYPE_NORMAL");
        // The properties are set before the window is mapped, so whoever reads them when it
        // appears finds the process and the type in place.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, connection.atom("_NET_WM_PID"),
                            XCB_ATOM_CARDINAL, 32, 1, &pid);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, connection.atom("_NET_WM_NAME"),
                            connection.atom("UTF8_STRING"), 8, std::strlen(name), name);
        // WM_CLASS is two strings, each with its closing null. sizeof counts both, 6 + 1 + 6 + 1 =
        // 14 bytes, where strlen would stop at 6. The title above goes without a null, 15 bytes.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            sizeof wmClass, wmClass);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window,
                            connection.atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &normal);
        xcb_map_window(c, window);
        connection.flush();
        return window;
    }

    bool activate(xcb_window_t window) {
        // Waits on the server's property and not on clients().activeWindow(), which goes on naming
        // Alpha while the own window is active.
        return x.run("xdotool windowactivate --sync " + hex(window)) &&
               x.eventually([&] { return serverActiveWindow() == window; });
    }
    // As the server holds it, whoever owns the window.
    std::optional<xcb_window_t> serverActiveWindow() {
        auto& connection = x.desktop->connection();
        return connection.windowProperty(connection.root(), connection.ewmh()->_NET_ACTIVE_WINDOW);
    }
    std::optional<WindowNumber> frontWindow() const {
        auto front = chain().registry.frontWindow();
        return front ? std::optional(front->id) : std::nullopt;
    }
    std::optional<ProcessID> frontPID() const {
        auto front = chain().registry.frontApp();
        return front ? std::optional(front->pid) : std::nullopt;
    }
    std::vector<WindowNumber> listed() const {
        std::vector<WindowNumber> numbers;
        // A result that is not an array counts as an empty list, and an entry whose number is not
        // an integer is skipped.
        auto list = chain().services.windowServer.copyWindowInfo(cg::kCGWindowListOptionAll, 0);
        for (const auto& entry : cf::arrayValue(*list) ? *cf::arrayValue(*list) : cf::Array{})
            if (auto number = cf::integerValue(*cf::lookup(entry, cg::kCGWindowNumber)))
                numbers.push_back(static_cast<WindowNumber>(*number));
        return numbers;
    }

    // Declared first and so destroyed last: the chain is built over it.
    ferrow::testing::X11Fixture x;
    std::unique_ptr<ferrow::testing::X11Chain> chainHolder;
    // Valid only once SetUp() has made the chain.
    ferrow::testing::X11Chain& chain() const { return *chainHolder; }
    ferrow::testing::XApp alpha;
    xcb_window_t own = XCB_NONE;
    std::vector<ProcessID> activated;
};

TEST_F(X11OwnWindowsTest, AnOwnWindowIsNeverListedNorAnApp) {
    EXPECT_EQ(std::ranges::count(listed(), own), 0);
    // Alpha's count of 1 shows that the list works, so the 0 above does not come from an empty
    // list.
    EXPECT_EQ(std::ranges::count(listed(), alpha.windows[0]), 1);
    for (const auto& app : x.desktop->workspace().runningApplications())
        EXPECT_NE(app.processIdentifier, getpid());
    EXPECT_FALSE(x.desktop->workspace().application(getpid()));
    EXPECT_FALSE(chain().registry.window(own));
}

TEST_F(X11OwnWindowsTest, TakingTheFocusLeavesTheFrontAndTheVisitsAsTheyWere) {
    ASSERT_TRUE(activate(own));
    // Hands out what the focus change caused, so the checks below see its effects and not a state
    // from before it.
    x.pump();
    EXPECT_EQ(x.desktop->clients().activeWindow(), alpha.windows[0]);
    EXPECT_EQ(x.desktop->workspace().frontmostApplication()->processIdentifier, alpha.pid());
    EXPECT_EQ(frontWindow(), alpha.windows[0]);
    EXPECT_EQ(frontPID(), alpha.pid());

    // Back to the window the user came from: no activation was told on the way, so no visit.
    ASSERT_TRUE(activate(alpha.windows[0]));
    x.pump();
    EXPECT_EQ(frontWindow(), alpha.windows[0]);
    // gtest evaluates the message only when the check fails, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(activated.empty()) << "first told: " << activated.front();
}

} // namespace
