// The switcher panel and the glow together on a private X server with openbox, over a real
// client: the grid stands on the panel's surface with nothing composited, the panel stays above
// the glow in the server's stacking order at every step, both stay out of task bars and pagers at
// every showing, and a flash leaves no window behind.

#include "PalemDesign/Tokens/PalemColor.h"
#include "Views/Highlight/GlowOverlay.h"
#include "Views/Switcher/SwitcherLanesBody.h"
#include "Views/Switcher/SwitcherPanel.h"
#include "Views/Switcher/SwitcherView.h"

#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/ViewModelHarness.h"
#include "Tests/Support/ViewTesting.h"
#include "Tests/Support/XInspector.h"
#include "Tests/Support/XServer.h"
#include "Tests/Views/Switcher/PanelSamples.h"

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

FERROW_VIEW_TESTS_NEED_X_SERVER();

// On X, Qt's platform asks the session bus for its settings; without a bus libdbus keeps the
// error it made for good.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

namespace ferrow {
namespace {

using testing::ChildProcess;

constexpr QRect clientGeometry(200, 150, 600, 400);

class PanelAndGlowX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        server_ = testing::viewTestXServer();
        if (!server_ || !server_->isRunning())
            GTEST_SKIP() << "no X server for the panel and glow tests";
        connection_ = xcb_connect(server_->display().c_str(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(connection_));
        x_.emplace(connection_, xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root);
        client_ = std::make_unique<ChildProcess>(
            FERROW_PROGRAM_XClient,
            std::vector<std::string>{"--window", "--title", "front", "--geometry",
                                     "600x400+200+150"},
            std::map<std::string, std::string>{{"DISPLAY", server_->display()}});
        clientWindow_ = static_cast<xcb_window_t>(std::stoul(client_->readOutputLine()));
        ASSERT_TRUE(testing::runQtUntil([&] { return x_->activeWindow() == clientWindow_; }))
            << "the client did not come up in front";

        panel_ = std::make_unique<SwitcherPanel>();
        panel_->setContent(std::make_unique<QLabel>(QStringLiteral("Ferrow switcher")));
        // Over the client's middle, where the glow's band crosses it.
        panel_->setGeometry(300, 250, 400, 200);
        panelWindow_ = static_cast<xcb_window_t>(panel_->winId());
    }
    void TearDown() override {
        panel_.reset();
        glow_.reset();
        client_.reset();
        if (connection_)
            xcb_disconnect(connection_);
    }

    static void settle() {
        testing::runQtUntil([] { return false; }, std::chrono::milliseconds(300));
    }
    static WindowOutline around(QRect frame, WindowOutline::Timing timing) {
        WindowOutline outline;
        outline.frame = {double(frame.x()), double(frame.y()), double(frame.width()),
                         double(frame.height())};
        outline.cornerRadius = 10;
        outline.lineWidth = 2;
        outline.glowRadius = 12;
        outline.timing = timing;
        return outline;
    }
    xcb_window_t showGlow(const WindowOutline& outline) {
        glow_->show(outline);
        const auto window = static_cast<xcb_window_t>(glow_->window()->winId());
        EXPECT_TRUE(testing::runQtUntil([&] { return x_->viewable(window); }));
        return window;
    }
    void showPanel() {
        panel_->show();
        ASSERT_TRUE(testing::runQtUntil([&] { return x_->viewable(panelWindow_); }));
    }
    // The window manager's list, bottom to top, as pagers and task bars read it.
    std::vector<std::uint32_t> clientStacking() const {
        return x_->property(x_->root(), "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW);
    }
    bool listedAbove(xcb_window_t upper, xcb_window_t lower) const {
        const auto order = clientStacking();
        const auto upperAt = std::ranges::find(order, upper);
        const auto lowerAt = std::ranges::find(order, lower);
        return upperAt != order.end() && lowerAt != order.end() && upperAt > lowerAt;
    }
    void expectPanelOnTop(xcb_window_t glow) {
        EXPECT_TRUE(x_->isAbove(panelWindow_, glow)) << "the glow is above the panel";
        EXPECT_TRUE(listedAbove(panelWindow_, glow)) << "the manager lists the glow on top";
        EXPECT_TRUE(x_->isAbove(glow, clientWindow_)) << "the glow is below its client";
    }

    const testing::XServer* server_ = nullptr;
    xcb_connection_t* connection_ = nullptr;
    std::optional<testing::XInspector> x_;
    std::unique_ptr<ChildProcess> client_;
    xcb_window_t clientWindow_ = XCB_NONE;
    std::unique_ptr<SwitcherPanel> panel_;
    xcb_window_t panelWindow_ = XCB_NONE;
    std::unique_ptr<GlowOverlay> glow_ = std::make_unique<GlowOverlay>();
};

// Many windows leave the lanes for the grid. The server composites nothing, so what the panel
// leaves undrawn comes out black: between the tiles it must be the panel's surface.
TEST_F(PanelAndGlowX11Test, TheGridStandsOnThePanelsSurface) {
    testing::ViewModelHarness vm;
    vm.change([](FerrowSettings& s) { s.style = SwitcherStyle::previews; });
    LaneSection recent{Lane::recent, "Recent", {}};
    for (int n = 1; n <= 54; ++n)
        recent.items.push_back(testing::panelItem(WindowTarget{static_cast<WindowNumber>(n)},
                                                  Lane::recent, testing::notes,
                                                  "Window " + std::to_string(n)));
    vm.h.normal.sections = {recent};
    vm.model->setMaxSize(1000, 700);
    vm.show();
    SwitcherPanel panel;
    auto content = std::make_unique<SwitcherView>(*vm.model);
    SwitcherView* view = content.get();
    panel.setContent(std::move(content));
    view->refreshNow();
    panel.setGeometry(QRect(QPoint(20, 20), panel.sizeHint()));
    panel.show();
    const auto window = static_cast<xcb_window_t>(panel.winId());
    ASSERT_TRUE(testing::runQtUntil([&] { return x_->viewable(window); }));
    settle();
    auto* lanes = dynamic_cast<SwitcherLanesBody*>(view->body());
    ASSERT_TRUE(lanes && !lanes->showsLanes()) << "not the grid";
    // Tab steps repaint the grid alone, without the panel beneath it.
    for (int step = 0; step < 2; ++step) {
        vm.h.session->move(1);
        settle();
    }

    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    QLabel shot;
    shot.setPixmap(QPixmap::fromImage(screen.copy(panel.geometry())));
    shot.resize(panel.size());
    testing::saveScreenshot(shot, QStringLiteral("SwitcherPanel-x11-grid-without-compositor"));
    const QRect body(view->body()->mapTo(&panel, QPoint(0, 0)) + panel.pos(), view->body()->size());
    const QRgb surface = palem::Color::surfaceSecondary().resolved(*view).rgb();
    int onSurface = 0, black = 0;
    for (int y = body.top(); y <= body.bottom(); y += 2)
        for (int x = body.left(); x <= body.right(); x += 2) {
            onSurface += screen.pixel(x, y) == surface;
            black += qGray(screen.pixel(x, y)) < 16;
        }
    const int sampled = ((body.height() + 1) / 2) * ((body.width() + 1) / 2);
    EXPECT_GT(onSurface, sampled / 3) << "the surface is missing between the tiles";
    EXPECT_LT(black, sampled / 100) << "the grid is black";
}

// Each Tab step moves the glow to the next window while the panel shows; the glow may also be
// up before the panel maps, as it is for a quick second session.
TEST_F(PanelAndGlowX11Test, ThePanelStaysAboveTheGlowAtEveryStep) {
    const std::vector<QRect> steps{clientGeometry, clientGeometry.adjusted(40, 30, -40, -30),
                                   clientGeometry, clientGeometry.adjusted(-20, -20, 20, 20)};
    xcb_window_t glow = showGlow(around(steps.front(), WindowOutline::Appear{0}));
    showPanel();
    settle();
    expectPanelOnTop(glow);
    for (std::size_t step = 0; step < steps.size(); ++step) {
        SCOPED_TRACE("step " + std::to_string(step + 1));
        glow = showGlow(around(steps[step], WindowOutline::Appear{0}));
        settle();
        expectPanelOnTop(glow);
    }
    glow_->hide();
    ASSERT_TRUE(testing::runQtUntil([&] { return !x_->viewable(glow); }));
    glow = showGlow(around(steps.back(), WindowOutline::Appear{0}));
    settle();
    expectPanelOnTop(glow);
}

enum class OwnWindow { panel, glow };

class OwnWindowShowings : public PanelAndGlowX11Test,
                          public ::testing::WithParamInterface<OwnWindow> {
protected:
    xcb_window_t show() {
        if (GetParam() == OwnWindow::glow)
            return showGlow(around(clientGeometry, WindowOutline::Appear{0}));
        showPanel();
        return panelWindow_;
    }
    void hide() {
        if (GetParam() == OwnWindow::glow)
            glow_->hide();
        else
            panel_->hide();
    }
};

// The window manager drops a window's desktop and states when it is withdrawn: they are set
// again for every showing, not only the first.
TEST_P(OwnWindowShowings, StayOutOfTaskBarsAndPagersOnEveryDesktopAtEveryShowing) {
    for (int showing = 1; showing <= 3; ++showing) {
        SCOPED_TRACE("showing " + std::to_string(showing));
        const xcb_window_t window = show();
        settle();
        const auto states = x_->property(window, "_NET_WM_STATE", XCB_ATOM_ATOM);
        // Openbox keeps "sticky" as the desktop below and leaves it out of the states.
        for (const char* state :
             {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"})
            EXPECT_TRUE(std::ranges::find(states, x_->atom(state)) != states.end()) << state;
        EXPECT_EQ(x_->cardinal(window, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL), 0xFFFFFFFFu);
        EXPECT_NE(x_->activeWindow(), window);
        hide();
        ASSERT_TRUE(testing::runQtUntil([&] { return !x_->viewable(window); }));
    }
}

INSTANTIATE_TEST_SUITE_P(, OwnWindowShowings, ::testing::Values(OwnWindow::panel, OwnWindow::glow),
                         [](const auto& info) {
                             return info.param == OwnWindow::glow ? "Glow" : "Panel";
                         });

// After a switch the glow flashes around the chosen window, having outlined it while choosing:
// the session's end hides it and the switch flashes it in the same turn. At the flash's end
// nothing of it is left mapped, or listed for pagers and task bars.
TEST_F(PanelAndGlowX11Test, AFlashEndsWithTheGlowUnmappedAndUnlisted) {
    for (int session = 1; session <= 3; ++session) {
        SCOPED_TRACE("session " + std::to_string(session));
        const xcb_window_t glow = showGlow(around(clientGeometry, WindowOutline::Appear{0.05}));
        settle();
        glow_->hide();
        glow_->show(around(clientGeometry, WindowOutline::Flash{0.05, 0.05, 0.1}));
        ASSERT_TRUE(testing::runQtUntil([&] { return !x_->viewable(glow); }))
            << "the glow is still mapped after its flash";
        settle();
        EXPECT_FALSE(x_->viewable(glow));
        const auto listed = x_->property(x_->root(), "_NET_CLIENT_LIST", XCB_ATOM_WINDOW);
        EXPECT_EQ(std::ranges::find(listed, glow), listed.end()) << "pagers list the glow";
    }
}

} // namespace
} // namespace ferrow
