// The X11 services read from background threads while the main thread hands out the events
// that change what they read: nothing races, and no stale fact outlives its change.

#include "Tests/X11/X11Chain.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace ferrow;

namespace {

namespace ax = platform::ax;
namespace cf = platform::cf;

// The test writes a new title forty times while four threads read through the same services, then
// checks that the title read last is the title written last. The first part gives races a chance
// to show, and the second catches an old value that was kept after its change.
TEST(X11ClientsConcurrency, BackgroundReadsMeetMainThreadEventsAndEndCurrent) {
    ferrow::testing::X11Fixture x;
    ASSERT_TRUE(x.server.isRunning()) << x.server.failure();
    ASSERT_TRUE(x.isReady()) << x.reason;
    auto app = x.launch({"--window", "--title", "One", "--window", "--title", "Two"});
    ASSERT_EQ(app.windows.size(), 2u);
    auto services = x.desktop->services();
    const ax::AXUIElement element(app.pid(), app.windows[0]);

    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&] {
            // The lambda borrows the locals by reference, so the threads have to be joined before
            // the test returns. Each reader keeps its own value, and what they share is the
            // services and the element.
            while (!stop.load()) {
                cf::Value value;
                services.accessibility.copyAttributeValue(element, ax::names::title, value);
                services.accessibility.copyAttributeValue(
                    services.accessibility.createApplication(app.pid()), ax::names::windows, value);
                services.windowServer.copyWindowInfo(0, 0);
                services.workspace.runningApplications();
            }
        });

    auto& connection = x.desktop->connection();
    const xcb_atom_t name = connection.atom("_NET_WM_NAME");
    const xcb_atom_t utf8 = connection.atom("UTF8_STRING");
    std::string title;
    for (int i = 0; i < 40; ++i) {
        title = "Title " + std::to_string(i);
        // The title is replaced behind the client's back, over the desktop's own connection.
        // Without the flush the request could stay in xcb's buffer, and the pump would find no
        // change to hand out.
        xcb_change_property(connection.connection(), XCB_PROP_MODE_REPLACE, app.windows[0], name,
                            utf8, 8, static_cast<std::uint32_t>(title.size()), title.data());
        connection.flush();
        x.pump();
    }
    stop.store(true);
    for (auto& reader : readers)
        reader.join();

    // The readers are gone by now, so nothing but this thread's reads counts. The last notice may
    // still be on its way, hence the wait for "Title 39".
    EXPECT_TRUE(x.eventually([&] {
        cf::Value value;
        services.accessibility.copyAttributeValue(element, ax::names::title, value);
        return value == cf::Value(title);
    }));
}

} // namespace
