#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/ViewTesting.h"
#include "Tests/Support/XInspector.h"
#include "Tests/Support/XServer.h"
#include "Tests/Views/Highlight/OutlineSamples.h"
#include "Views/Highlight/GlowGeometry.h"
#include "Views/Highlight/GlowOverlay.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

FERROW_VIEW_TESTS_NEED_X_SERVER();

// On X, Qt's platform asks the session bus for its settings; without a bus libdbus keeps the
// error it made for good.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

// For the failure messages.
static void PrintTo(const QRect& rect, std::ostream* out) {
    *out << rect.width() << "x" << rect.height() << "+" << rect.x() << "+" << rect.y();
}

namespace ferrow {
namespace {

using testing::ChildProcess;

constexpr QRgb clientFill = 0xFF3070B0;

// The glow on a private X server with openbox, around a real client window. The server has no
// compositing manager, so the glow must come out as the line alone.
class GlowOverlayX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        const testing::XServer* server = testing::viewTestXServer();
        if (!server || !server->isRunning())
            GTEST_SKIP() << "no X server for the glow tests";
        connection_ = xcb_connect(server->display().c_str(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(connection_));
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        x_.emplace(connection_, root_);
        client_ = std::make_unique<ChildProcess>(
            FERROW_PROGRAM_XClient,
            std::vector<std::string>{"--window", "--title", "target", "--geometry",
                                     "400x300+300+200", "--fill", "3070B0"},
            std::map<std::string, std::string>{{"DISPLAY", server->display()}});
        clientWindow_ = static_cast<xcb_window_t>(std::stoul(client_->readOutputLine()));
        // The manager puts its frame where the client asked, and the client inside it.
        ASSERT_TRUE(testing::runQtUntil([&] {
            clientFrame = frameOf(clientWindow_);
            return x_->activeWindow() == clientWindow_ && clientFrame.size() == QSize(400, 300) &&
                   rootImage().pixel(clientFrame.center()) == clientFill;
        })) << "the client did not come up in front";
    }
    void TearDown() override {
        client_.reset();
        if (connection_)
            xcb_disconnect(connection_);
    }

    // In root coordinates, as the server has it.
    QRect frameOf(xcb_window_t window) {
        const auto frame = x_->frameOf(window);
        return {frame.x, frame.y, frame.width, frame.height};
    }
    static QImage rootImage() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    std::optional<testing::XInspector> x_;
    std::unique_ptr<ChildProcess> client_;
    xcb_window_t clientWindow_ = XCB_NONE;
    QRect clientFrame;
};

TEST_F(GlowOverlayX11Test, GlowSitsAroundTheClientAboveItWithoutTakingFocus) {
    const QImage before = rootImage();
    GlowOverlay overlay;
    overlay.show(testing::outlineAround(clientFrame, WindowOutline::Appear{0}));
    ASSERT_TRUE(overlay.window());
    const auto glow = static_cast<xcb_window_t>(overlay.window()->winId());
    const QRect expected = clientFrame.adjusted(-28, -28, 28, 28);
    ASSERT_TRUE(testing::runQtUntil([&] {
        return x_->viewable(glow) && frameOf(glow) == expected;
    })) << ::testing::PrintToString(frameOf(glow));

    EXPECT_TRUE(x_->isAbove(glow, clientWindow_)) << "the glow is below the client";
    EXPECT_EQ(x_->activeWindow(), clientWindow_);
    EXPECT_NE(x_->inputFocus(), glow);
    EXPECT_EQ(x_->cardinal(glow, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL), 0xFFFFFFFFu);

    // Let the server draw it, then look at the screen.
    QImage after;
    ASSERT_TRUE(testing::runQtUntil([&] {
        after = rootImage();
        return after.pixel(clientFrame.left(), clientFrame.center().y()) !=
               before.pixel(clientFrame.left(), clientFrame.center().y());
    })) << "no line on the client's edge";
    QLabel screen;
    screen.setPixmap(QPixmap::fromImage(after));
    screen.resize(after.size());
    testing::saveScreenshot(screen, QStringLiteral("glow-x11-around-client"));

    const int row = clientFrame.center().y();
    const QColor line = after.pixelColor(clientFrame.left(), row);
    EXPECT_GT(line.blue(), line.green()) << "not the violet accent";
    EXPECT_GT(line.red(), line.green()) << "not the violet accent";
    // Without a compositor the band must be left out, not drawn as a black box, and the
    // client's content stays untouched.
    for (int x : {clientFrame.left() - 20, clientFrame.left() - 6, clientFrame.left() - 2})
        EXPECT_EQ(after.pixel(x, row), before.pixel(x, row)) << "band at " << x;
    // Over the title bar, which the band covers above the client.
    for (int y : {clientFrame.top() - 12, clientFrame.top() - 4})
        EXPECT_EQ(after.pixel(clientFrame.center().x(), y),
                  before.pixel(clientFrame.center().x(), y))
            << "band at " << y;
    EXPECT_EQ(after.pixel(clientFrame.left() + 40, row), clientFill);
    EXPECT_EQ(after.pixel(clientFrame.center()), clientFill);
}

TEST_F(GlowOverlayX11Test, GlowStaysOnEveryDesktop) {
    GlowOverlay overlay;
    overlay.show(testing::outlineAround(clientFrame, WindowOutline::Appear{0}));
    const auto glow = static_cast<xcb_window_t>(overlay.window()->winId());
    ASSERT_TRUE(testing::runQtUntil([&] { return x_->viewable(glow); }));
    const testing::XServer& server = *testing::viewTestXServer();
    ASSERT_EQ(server.run("wmctrl -s 1"), 0);
    ASSERT_TRUE(testing::runQtUntil([&] { return !x_->viewable(clientWindow_); }))
        << "the desktop did not change";
    EXPECT_TRUE(x_->viewable(glow));
}

TEST_F(GlowOverlayX11Test, FlashGoesAwayAtItsEnd) {
    GlowOverlay overlay;
    overlay.show(testing::outlineAround(clientFrame, WindowOutline::Flash{0.05, 0.05, 0.05}));
    const auto glow = static_cast<xcb_window_t>(overlay.window()->winId());
    ASSERT_TRUE(testing::runQtUntil([&] { return x_->viewable(glow); }));
    EXPECT_TRUE(testing::runQtUntil([&] { return !x_->viewable(glow); }));
    EXPECT_EQ(x_->activeWindow(), clientWindow_);
}

} // namespace
} // namespace ferrow
