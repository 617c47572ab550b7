// What the X11 backend reads from a real server with openbox, through the adapters and into the
// registry, checked against what wmctrl, xprop and xwininfo report for the same windows.

#include "Tests/X11/X11Chain.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <sstream>

using namespace ferrow;
using ferrow::testing::hex;

namespace {

namespace ax = platform::ax;
namespace cf = platform::cf;
namespace cg = platform::cg;

// One line of `wmctrl -lpG`; its x and y are not the frame's, so the position comes from
// xwininfo.
struct Listed {
    long desktop = 0;
    ProcessID pid = 0;
    double width = 0, height = 0;
    std::string title;
};

// Keyed by window number. The lookups below use operator[], so a window that wmctrl does not list
// reads as a default Listed with pid 0 and desktop 0.
std::map<xcb_window_t, Listed> wmctrlList(ferrow::testing::XServer& server) {
    std::map<xcb_window_t, Listed> result;
    // The UTF-8 locale lets wmctrl print titles outside ASCII unchanged.
    std::istringstream lines(server.output("LANG=C.UTF-8 wmctrl -lpG"));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string id, host;
        double x = 0, y = 0;
        Listed listed;
        fields >> id >> listed.desktop >> listed.pid >> x >> y >> listed.width >> listed.height >>
            host;
        // Skips the blanks after the host column, then takes the rest of the line, so that spaces
        // inside a title survive.
        std::getline(fields >> std::ws, listed.title);
        result[static_cast<xcb_window_t>(std::stoul(id, nullptr, 16))] = listed;
    }
    return result;
}

// The numbers after '=' in `xprop -id W NAME`, e.g. "1, 1, 20, 5".
std::vector<double> xpropNumbers(ferrow::testing::XServer& server, xcb_window_t window,
                                 const char* name) {
    auto text = server.output("xprop -id " + hex(window) + " " + name);
    std::vector<double> numbers;
    // Without an '=' the property has no value to read, and the caller gets an empty list.
    auto equals = text.find('=');
    if (equals == std::string::npos)
        return numbers;
    std::istringstream values(text.substr(equals + 1));
    for (std::string value; std::getline(values, value, ',');)
        numbers.push_back(std::stod(value));
    return numbers;
}

// Gives the number that follows the label, or -1 when the label is missing. stod skips the blanks
// before the number and stops at the first character after it.
double xwininfoField(ferrow::testing::XServer& server, xcb_window_t window, const char* field) {
    auto text = server.output("xwininfo -id " + hex(window));
    auto at = text.find(field);
    return at == std::string::npos ? -1 : std::stod(text.substr(at + std::strlen(field)));
}

// The frame as the tools see it: the client's absolute origin less the manager's extents.
cf::Rect toolFrame(ferrow::testing::XServer& server, xcb_window_t window, const Listed& listed) {
    // The extents come as left, right, top, bottom. With 1, 1, 20, 5 and a 400 x 300 client at
    // (101, 140), the frame is 402 x 325 at (100, 120). Anything but four numbers gives an empty
    // rectangle, which then fails the comparison.
    auto extents = xpropNumbers(server, window, "_NET_FRAME_EXTENTS");
    if (extents.size() != 4)
        return {};
    double x = xwininfoField(server, window, "Absolute upper-left X:");
    double y = xwininfoField(server, window, "Absolute upper-left Y:");
    return {{x - extents[0], y - extents[2]},
            {listed.width + extents[0] + extents[1], listed.height + extents[2] + extents[3]}};
}

// Sets up one scene for every test here: a process with a minimised window and a dialog, and a
// second process whose window is on the other desktop.
class X11ReadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x.server.isRunning()) << x.server.failure();
        ASSERT_TRUE(x.isReady()) << x.reason;
        // The tests rely on the order of these arguments: windows[0] is the ordinary window and
        // windows[1] the dialog.
        alpha = x.launch({"--window", "--title", "Résumé 🎉", "--class", "alpha.Alpha", "--geometry",
                          "400x300+100+120", "--window", "--type", "dialog", "--latin1-title",
                          "Café crème", "--class", "alpha.Alpha", "--geometry", "240x160+600+200"});
        // As xterm keeps a title: only in WM_NAME, as COMPOUND_TEXT.
        beta = x.launch({"--window", "--compound-title", "Бета 日本語", "--class", "beta.Beta",
                         "--geometry", "500x350+200+300"});
        ASSERT_EQ(alpha.windows.size(), 2u);
        ASSERT_EQ(beta.windows.size(), 1u);
        ASSERT_TRUE(x.run("xdotool windowminimize " + hex(alpha.windows[0])));
        // wmctrl counts desktops from 0, so this is the second one.
        ASSERT_TRUE(x.run("wmctrl -i -r " + hex(beta.windows[0]) + " -t 1"));
        // Both commands only ask the window manager, which acts later. The tests compare against a
        // settled scene, so both changes have to show in the tools' output first.
        ASSERT_TRUE(ferrow::testing::waitUntil([&] {
            auto listed = wmctrlList(x.server);
            return listed[beta.windows[0]].desktop == 1 &&
                   x.server.output("xprop -id " + hex(alpha.windows[0]) + " _NET_WM_STATE")
                           .find("_NET_WM_STATE_HIDDEN") != std::string::npos;
        }));
        x.pump();
    }

    // Declared before the two applications, so it is destroyed after them.
    ferrow::testing::X11Fixture x;
    ferrow::testing::XApp alpha;
    ferrow::testing::XApp beta;
};

// What one window of the scene must look like to every reader. The desktop counts from 0, as
// wmctrl does, and onScreen is false both for a minimised window and for one on another desktop.
struct Expected {
    const char* name;
    const char* subrole;
    const char* title;
    bool minimized;
    long desktop;
    bool onScreen;
};

class X11ReadingScene : public X11ReadingTest {
protected:
    xcb_window_t window(int row) const;
};

// The order of the rows is tied to X11ReadingScene::window, which turns a row's index into the
// window it describes; change both together.
const std::vector<Expected>& rows() {
    static const std::vector<Expected> table{
        {"minimised", ax::names::standardWindow, "Résumé 🎉", true, 0, false},
        {"dialog", ax::names::dialog, "Café crème", false, 0, true},
        {"elsewhere", ax::names::standardWindow, "Бета 日本語", false, 1, false},
    };
    return table;
}

xcb_window_t X11ReadingScene::window(int row) const {
    switch (row) {
    case 0:
        return alpha.windows[0];
    case 1:
        return alpha.windows[1];
    default:
        return beta.windows[0];
    }
}

TEST_F(X11ReadingScene, WindowListAndAccessibilityMatchTheTools) {
    auto listed = wmctrlList(x.server);
    auto services = x.desktop->services();
    auto info = services.windowServer.copyWindowInfo(cg::kCGWindowListExcludeDesktopElements,
                                                     cg::kCGNullWindowID);
    ASSERT_TRUE(info);
    const auto* entries = cf::arrayValue(*info);
    ASSERT_TRUE(entries);

    // Front first: the manager's stacking list backwards.
    std::vector<std::int64_t> expectedOrder;
    {
        // The window numbers follow the '#', bottom window first. Inserting each at the front
        // turns the list round, so 0xa, 0xb, 0xc becomes c, b, a.
        auto text = x.server.output("xprop -root _NET_CLIENT_LIST_STACKING");
        std::istringstream ids(text.substr(text.find('#') + 1));
        for (std::string id; std::getline(ids, id, ',');)
            expectedOrder.insert(expectedOrder.begin(), std::stol(id, nullptr, 16));
    }
    std::vector<std::int64_t> order;
    for (const auto& entry : *entries)
        order.push_back(cf::integerValue(*cf::lookup(entry, cg::kCGWindowNumber)).value_or(0));
    // Comparing whole lists also catches a window that is missing, listed twice or not a client of
    // the manager's.
    EXPECT_EQ(order, expectedOrder);

    for (int row = 0; row < 3; ++row) {
        const auto& expected = rows()[static_cast<std::size_t>(row)];
        SCOPED_TRACE(expected.name);
        const xcb_window_t id = window(row);
        const Listed& tool = listed[id];
        const cf::Rect frame = toolFrame(x.server, id, tool);
        EXPECT_EQ(tool.desktop, expected.desktop);

        auto entry = std::ranges::find_if(*entries, [&](const cf::Value& candidate) {
            return cf::integerValue(*cf::lookup(candidate, cg::kCGWindowNumber)) == id;
        });
        // Fatal, because the checks below read through the iterator.
        ASSERT_NE(entry, entries->end());
        // The value read is optional, and an empty optional equals no number, so an entry of the
        // wrong type fails here too.
        EXPECT_EQ(cf::integerValue(*cf::lookup(*entry, cg::kCGWindowOwnerPID)), tool.pid);
        EXPECT_EQ(cf::integerValue(*cf::lookup(*entry, cg::kCGWindowLayer)), 0);
        EXPECT_EQ(cg::rectFromDictionary(*cf::lookup(*entry, cg::kCGWindowBounds)), frame);
        EXPECT_EQ(cf::booleanValue(*cf::lookup(*entry, cg::kCGWindowIsOnscreen)),
                  expected.onScreen);

        const ax::AXUIElement element(tool.pid, id);
        // Reports a failed read under the attribute's name and still returns a value, so the
        // remaining attributes are checked as well.
        auto attribute = [&](const char* name) {
            cf::Value value;
            EXPECT_EQ(services.accessibility.copyAttributeValue(element, name, value),
                      ax::AXError::success)
                << name;
            return value;
        };
        EXPECT_EQ(attribute(ax::names::subrole), cf::Value(expected.subrole));
        EXPECT_EQ(attribute(ax::names::title), cf::Value(expected.title));
        EXPECT_EQ(attribute(ax::names::minimized), cf::Value(expected.minimized));
        EXPECT_EQ(attribute(ax::names::fullScreen), cf::Value(false));
        EXPECT_EQ(attribute(ax::names::position), cf::Value(frame.origin));
        EXPECT_EQ(attribute(ax::names::size), cf::Value(frame.size));
        // wmctrl shows only UTF-8 titles.
        if (row == 0) {
            // Row 0 is the window given a plain --title; the other two get theirs as Latin-1 and
            // as compound text.
            EXPECT_EQ(tool.title, expected.title);
        }
    }

    cf::Value windows;
    ASSERT_EQ(
        services.accessibility.copyAttributeValue(
            services.accessibility.createApplication(alpha.pid()), ax::names::windows, windows),
        ax::AXError::success);
    std::vector<ax::AXUIElement> elements;
    for (const auto& value : *cf::arrayValue(windows))
        elements.push_back(*value.as<ax::AXUIElement>());
    // The application's list must hold the minimised window too, and nothing from the other
    // process. Its order is left open.
    EXPECT_THAT(elements, ::testing::UnorderedElementsAre(ax::AXUIElement(alpha.pid(), window(0)),
                                                          ax::AXUIElement(alpha.pid(), window(1))));
}

TEST_F(X11ReadingScene, RegistryHoldsEachWindowAsTheToolsSeeIt) {
    ferrow::testing::X11Chain chain(x);
    // The windows are already in place when the chain starts, so the registry has to find them by
    // reading and not by seeing them open.
    chain.start();
    auto listed = wmctrlList(x.server);
    // The first screen's number leads to the display's UUID, the form in which the registry keeps
    // a window's display.
    auto mainDisplay =
        x.desktop->services().windowServer.displayUUIDString(static_cast<cg::CGDirectDisplayID>(
            cf::integerValue(
                *cf::lookup(x.desktop->services().screens.screens().front().deviceDescription,
                            platform::screens::NSScreenNumber))
                .value_or(0)));
    ASSERT_TRUE(mainDisplay);

    ASSERT_EQ(chain.registry.windows().size(), 3u);
    for (int row = 0; row < 3; ++row) {
        const auto& expected = rows()[static_cast<std::size_t>(row)];
        SCOPED_TRACE(expected.name);
        const xcb_window_t id = window(row);
        const auto* held = chain.registry.window(id);
        ASSERT_TRUE(held);
        EXPECT_EQ(held->pid, listed[id].pid);
        EXPECT_EQ(held->title, expected.title);
        EXPECT_EQ(held->isMinimized, expected.minimized);
        // Space numbers start at 1 where desktops start at 0: desktop 0 is space 1, and the window
        // moved to desktop 1 is in space 2.
        EXPECT_EQ(held->spaceID, static_cast<SpaceID>(expected.desktop + 1));
        EXPECT_EQ(held->displayID, mainDisplay);
        const cf::Rect frame = toolFrame(x.server, id, listed[id]);
        EXPECT_EQ(held->frame,
                  (Rect{frame.origin.x, frame.origin.y, frame.size.width, frame.size.height}));
        // The expected name is the second half of the window class, "Alpha" from alpha.Alpha.
        EXPECT_EQ(held->app.name, row < 2 ? "Alpha" : "Beta");
    }
}

} // namespace
