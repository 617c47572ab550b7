// The panel on a private X server with openbox, over a real client window: it comes up above
// the client on every desktop without taking the focus, and takes focus and keys only when it
// is allowed to. Its grid stands on its surface with nothing composited, it stays above the glow
// at every step, both stay out of task bars and pagers at every showing, and a flash leaves no
// window behind.

#include "Views/Switcher/SwitcherPanel.h"

#include "Engine/Switcher/SwitcherViewModel.h"
#include "Engine/Switcher/ThumbnailStore.h"
#include "Foundation/UserDefaults.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "Store/SettingsStore.h"
#include "Views/Highlight/GlowOverlay.h"
#include "Views/Switcher/SwitcherController.h"
#include "Views/Switcher/SwitcherLanesBody.h"
#include "Views/Switcher/SwitcherView.h"

#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/FakePermissions.h"
#include "Tests/Support/SessionHarness.h"
#include "Tests/Support/ViewModelHarness.h"
#include "Tests/Support/ViewTesting.h"
#include "Tests/Support/XInspector.h"
#include "Tests/Support/XServer.h"
#include "Tests/Views/Highlight/OutlineSamples.h"
#include "Tests/Views/Switcher/PanelSamples.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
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

class SwitcherPanelX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        server_ = testing::viewTestXServer();
        if (!server_ || !server_->isRunning())
            GTEST_SKIP() << "no X server for the panel tests";
        connection_ = xcb_connect(server_->display().c_str(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(connection_));
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        x_.emplace(connection_, root_);
        client_ = std::make_unique<ChildProcess>(
            FERROW_PROGRAM_XClient,
            std::vector<std::string>{"--window", "--title", "front", "--geometry",
                                     "500x400+200+150"},
            std::map<std::string, std::string>{{"DISPLAY", server_->display()}});
        clientWindow_ = static_cast<xcb_window_t>(std::stoul(client_->readOutputLine()));
        ASSERT_TRUE(testing::runQtUntil([&] { return x_->activeWindow() == clientWindow_; }))
            << "the client did not come up in front";

        auto content = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(content.get());
        field_ = new QLineEdit;
        layout->addWidget(field_);
        panel_ = std::make_unique<SwitcherPanel>();
        panel_->setContent(std::move(content));
        panel_->setGeometry(250, 200, 400, 120);
        panel_->onResignKey = [this] { ++resigned_; };
        window_ = static_cast<xcb_window_t>(panel_->winId());
    }
    void TearDown() override {
        panel_.reset();
        client_.reset();
        if (connection_)
            xcb_disconnect(connection_);
    }

    // Lets the window manager and Qt answer for a moment, for checks that nothing happened.
    static void settle() {
        testing::runQtUntil([] { return false; }, std::chrono::milliseconds(300));
    }

    bool isAboveTheClient() { return x_->isAbove(window_, clientWindow_); }
    void showAsKey() {
        panel_->show();
        ASSERT_TRUE(testing::runQtUntil([&] { return x_->viewable(window_); }));
        panel_->setAllowsKey(true);
        panel_->makeKey();
        ASSERT_TRUE(testing::runQtUntil([&] {
            return x_->inputFocus() == window_ && x_->activeWindow() == window_;
        })) << "the sticky panel did not get the focus";
    }

    const testing::XServer* server_ = nullptr;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    std::optional<testing::XInspector> x_;
    std::unique_ptr<ChildProcess> client_;
    xcb_window_t clientWindow_ = XCB_NONE;
    std::unique_ptr<SwitcherPanel> panel_;
    QLineEdit* field_ = nullptr;
    xcb_window_t window_ = XCB_NONE;
    int resigned_ = 0;
};

TEST_F(SwitcherPanelX11Test, MapsAboveTheClientWithoutTakingTheFocus) {
    panel_->show();
    ASSERT_TRUE(testing::runQtUntil([&] { return x_->viewable(window_); }));
    settle();
    EXPECT_TRUE(isAboveTheClient());
    EXPECT_EQ(x_->activeWindow(), clientWindow_);
    EXPECT_NE(x_->inputFocus(), window_);
    EXPECT_EQ(x_->property(window_, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL),
              std::vector<std::uint32_t>{0xFFFFFFFF});
    // Openbox keeps "sticky" as the desktop above and leaves it out of the states.
    const auto states = x_->property(window_, "_NET_WM_STATE", XCB_ATOM_ATOM);
    for (const char* state :
         {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"})
        EXPECT_NE(std::ranges::find(states, x_->atom(state)), states.end()) << state;
    EXPECT_EQ(resigned_, 0);
}

// Openbox composites nothing: the corners outside the rounded panel show what lies beneath
// instead of black.
TEST_F(SwitcherPanelX11Test, WithoutACompositorTheCornersShowTheWindowBeneath) {
    panel_->show();
    ASSERT_TRUE(testing::runQtUntil([&] { return x_->viewable(window_); }));
    settle();
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    const QColor beneath = screen.pixelColor(240, 190);
    EXPECT_EQ(screen.pixelColor(251, 201), beneath) << "the top left corner";
    EXPECT_EQ(screen.pixelColor(648, 318), beneath) << "the bottom right corner";
}

TEST_F(SwitcherPanelX11Test, ClickOnTheShowingPanelLeavesTheFocusAlone) {
    panel_->show();
    ASSERT_TRUE(testing::runQtUntil([&] { return x_->viewable(window_); }));
    const QPoint centre = panel_->geometry().center();
    ASSERT_EQ(server_->run("xdotool mousemove " + std::to_string(centre.x()) + " " +
                           std::to_string(centre.y()) + " click 1"),
              0);
    settle();
    EXPECT_EQ(x_->activeWindow(), clientWindow_);
    EXPECT_NE(x_->inputFocus(), window_);
}

TEST_F(SwitcherPanelX11Test, StaysOnEveryDesktop) {
    panel_->show();
    ASSERT_TRUE(testing::runQtUntil([&] { return x_->viewable(window_); }));
    ASSERT_EQ(server_->run("wmctrl -s 1"), 0);
    ASSERT_TRUE(testing::runQtUntil([&] { return !x_->viewable(clientWindow_); }))
        << "the desktop did not change";
    EXPECT_TRUE(x_->viewable(window_));
}

TEST_F(SwitcherPanelX11Test, StickyPanelTakesTheFocusAndItsKeys) {
    showAsKey();
    EXPECT_TRUE(isAboveTheClient());
    std::vector<KeyStroke> offered;
    panel_->setKeyHandler([&](const KeyStroke& stroke) {
        offered.push_back(stroke);
        return stroke.keyCode == 125; // down
    });
    field_->setFocus();
    ASSERT_EQ(server_->run("xdotool key Down key a key alt+Tab"), 0);
    ASSERT_TRUE(testing::runQtUntil([&] { return offered.size() >= 3; }));
    EXPECT_EQ(offered[0], (KeyStroke{125, {}, false}));
    EXPECT_EQ(offered[1], (KeyStroke{0, {}, false}));
    EXPECT_EQ(offered[2], (KeyStroke{48, ModifierSet::command, false}));
    EXPECT_EQ(field_->text(), QStringLiteral("a")) << "keys the handler leaves reach the field";
}

TEST_F(SwitcherPanelX11Test, ItsOwnMenuKeepsTheFocusAnotherWindowTakesIt) {
    showAsKey();
    QMenu menu(field_);
    menu.addAction(QStringLiteral("Pin"));
    menu.popup(panel_->geometry().center());
    ASSERT_TRUE(
        testing::runQtUntil([&] { return x_->viewable(static_cast<xcb_window_t>(menu.winId())); }));
    settle();
    menu.close();
    settle();
    EXPECT_EQ(resigned_, 0) << "its own menu counted as losing the focus";

    ASSERT_EQ(server_->run("wmctrl -i -a " + std::to_string(clientWindow_)), 0);
    EXPECT_TRUE(testing::runQtUntil([&] { return resigned_ == 1; }));
    EXPECT_EQ(x_->activeWindow(), clientWindow_);
}

TEST_F(SwitcherPanelX11Test, PanelShownAgainAfterStickyLeavesTheFocusAlone) {
    showAsKey();
    panel_->setAllowsKey(false);
    panel_->hide();
    ASSERT_TRUE(testing::runQtUntil([&] { return !x_->viewable(window_); }));
    ASSERT_EQ(server_->run("wmctrl -i -a " + std::to_string(clientWindow_)), 0);
    ASSERT_TRUE(testing::runQtUntil([&] { return x_->activeWindow() == clientWindow_; }));
    panel_->show();
    ASSERT_TRUE(testing::runQtUntil([&] { return x_->viewable(window_); }));
    settle();
    EXPECT_EQ(x_->activeWindow(), clientWindow_);
    EXPECT_NE(x_->inputFocus(), window_);
}

// Many windows leave the lanes for the grid. The server composites nothing, so what the panel
// leaves undrawn comes out black: between the tiles it must be the panel's surface.
TEST_F(SwitcherPanelX11Test, TheGridStandsOnThePanelsSurface) {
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

// The panel with the glow around the client beneath it.
class PanelAndGlowX11Test : public SwitcherPanelX11Test {
protected:
    void TearDown() override {
        glow_.reset();
        SwitcherPanelX11Test::TearDown();
    }

    xcb_window_t showGlow(const WindowOutline& outline) {
        glow_->show(outline);
        const auto window = static_cast<xcb_window_t>(glow_->window()->winId());
        EXPECT_TRUE(testing::runQtUntil([&] { return x_->viewable(window); }));
        return window;
    }
    void showPanel() {
        panel_->show();
        ASSERT_TRUE(testing::runQtUntil([&] { return x_->viewable(window_); }));
    }
    // In the window manager's list, bottom to top, as pagers and task bars read it.
    bool listedAbove(xcb_window_t upper, xcb_window_t lower) const {
        const auto order = x_->property(root_, "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW);
        const auto upperAt = std::ranges::find(order, upper);
        const auto lowerAt = std::ranges::find(order, lower);
        return upperAt != order.end() && lowerAt != order.end() && upperAt > lowerAt;
    }
    void expectPanelOnTop(xcb_window_t glow) {
        EXPECT_TRUE(x_->isAbove(window_, glow)) << "the glow is above the panel";
        EXPECT_TRUE(listedAbove(window_, glow)) << "the manager lists the glow on top";
        EXPECT_TRUE(x_->isAbove(glow, clientWindow_)) << "the glow is below its client";
    }

    const QRect clientFrame_{200, 150, 500, 400};
    std::unique_ptr<GlowOverlay> glow_ = std::make_unique<GlowOverlay>();
};

// Each Tab step moves the glow to the next window while the panel shows; the glow may also be
// up before the panel maps, as it is for a quick second session.
TEST_F(PanelAndGlowX11Test, ThePanelStaysAboveTheGlowAtEveryStep) {
    // The second outline's line crosses the panel.
    const std::vector<QRect> steps{clientFrame_, QRect(300, 180, 200, 200), clientFrame_,
                                   clientFrame_.adjusted(-20, -20, 20, 20)};
    xcb_window_t glow = showGlow(testing::outlineAround(steps.front(), WindowOutline::Appear{0}));
    showPanel();
    settle();
    expectPanelOnTop(glow);
    for (std::size_t step = 0; step < steps.size(); ++step) {
        SCOPED_TRACE("step " + std::to_string(step + 1));
        glow = showGlow(testing::outlineAround(steps[step], WindowOutline::Appear{0}));
        settle();
        expectPanelOnTop(glow);
    }
    glow_->hide();
    ASSERT_TRUE(testing::runQtUntil([&] { return !x_->viewable(glow); }));
    glow = showGlow(testing::outlineAround(steps.back(), WindowOutline::Appear{0}));
    settle();
    expectPanelOnTop(glow);
}

enum class OwnWindow { panel, glow };

class OwnWindowShowings : public PanelAndGlowX11Test,
                          public ::testing::WithParamInterface<OwnWindow> {
protected:
    xcb_window_t show() {
        if (GetParam() == OwnWindow::glow)
            return showGlow(testing::outlineAround(clientFrame_, WindowOutline::Appear{0}));
        showPanel();
        return window_;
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
        // Openbox keeps "sticky" as the desktop below and leaves it out of the states.
        const auto missing = [&] {
            const auto states = x_->property(window, "_NET_WM_STATE", XCB_ATOM_ATOM);
            std::string names;
            for (const char* state :
                 {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"})
                if (std::ranges::find(states, x_->atom(state)) == states.end())
                    names += std::string(state) + " ";
            if (x_->cardinal(window, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL) != 0xFFFFFFFFu)
                names += "_NET_WM_DESKTOP";
            return names;
        };
        // The window manager takes a moment on a loaded machine; a state left out stays out.
        testing::runQtUntil([&] { return missing().empty(); });
        EXPECT_EQ(missing(), "");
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
        const xcb_window_t glow =
            showGlow(testing::outlineAround(clientFrame_, WindowOutline::Appear{0.05}));
        settle();
        glow_->hide();
        glow_->show(testing::outlineAround(clientFrame_, WindowOutline::Flash{0.05, 0.05, 0.1}));
        ASSERT_TRUE(testing::runQtUntil([&] { return !x_->viewable(glow); }))
            << "the glow is still mapped after its flash";
        settle();
        EXPECT_FALSE(x_->viewable(glow));
        const auto listed = x_->property(x_->root(), "_NET_CLIENT_LIST", XCB_ATOM_WINDOW);
        EXPECT_EQ(std::ranges::find(listed, glow), listed.end()) << "pagers list the glow";
    }
}

// Never answers: the previews do not matter here.
class SilentProvider final : public ThumbnailProviding {
public:
    void thumbnail(WindowNumber, PixelSize, std::function<void(Thumbnail)>) override {}
};

// The controller drives the panel: the sticky session gets the focus as the panel comes up,
// and Escape on the real keyboard ends it.
class SwitcherControllerX11Test : public SwitcherPanelX11Test {
protected:
    void SetUp() override {
        SwitcherPanelX11Test::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        controller_ = std::make_unique<SwitcherController>(
            SwitcherController::Dependencies{model_, h_.queue, [](SwitcherViewModel&) {
                                                 auto content = std::make_unique<QLineEdit>();
                                                 content->setMinimumWidth(300);
                                                 return content;
                                             }});
        controllerWindow_ = static_cast<xcb_window_t>(controller_->panel().winId());
    }
    void TearDown() override {
        controller_.reset();
        SwitcherPanelX11Test::TearDown();
    }
    bool runQueueUntil(const std::function<bool()>& condition) {
        return testing::runQtUntil([&] {
            h_.queue.runPending();
            return condition();
        });
    }

    testing::SessionHarness h_;
    platform::InMemoryUserDefaults defaults_;
    SettingsStore store_{defaults_};
    SilentProvider provider_;
    ThumbnailStore thumbnails_{provider_, h_.queue};
    testing::FakePermissions permissions_;
    SwitcherViewModel model_{
        {*h_.session, store_, thumbnails_, permissions_, {}, {}, {}, {}, {}, {}}};
    std::unique_ptr<SwitcherController> controller_;
    xcb_window_t controllerWindow_ = XCB_NONE;
};

TEST_F(SwitcherControllerX11Test, StickySessionTakesTheFocusAndEscapeEndsIt) {
    h_.session->openSticky(SwitcherConfig::allWindows());
    ASSERT_TRUE(runQueueUntil([&] {
        return x_->inputFocus() == controllerWindow_ && x_->activeWindow() == controllerWindow_;
    })) << "the sticky panel did not get the focus";

    ASSERT_EQ(server_->run("xdotool key Escape"), 0);
    ASSERT_TRUE(runQueueUntil([&] { return !x_->viewable(controllerWindow_); }));
    EXPECT_EQ(h_.state(), SwitchSession::State::idle);
    EXPECT_EQ(h_.journal.back(), "cancelled");
}

TEST_F(SwitcherControllerX11Test, ShowingSessionLeavesTheFocusWithTheClient) {
    h_.keys.modifiers = testing::command;
    h_.session->trigger(SwitcherConfig::allWindows());
    h_.wait(0.2);
    ASSERT_TRUE(runQueueUntil([&] { return x_->viewable(controllerWindow_); }));
    settle();
    EXPECT_EQ(x_->activeWindow(), clientWindow_);
    EXPECT_NE(x_->inputFocus(), controllerWindow_);
}

} // namespace
} // namespace ferrow
