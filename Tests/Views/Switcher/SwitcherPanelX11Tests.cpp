// The panel on a private X server with openbox, over a real client window: it comes up above
// the client on every desktop without taking the focus, and takes focus and keys only when it
// is allowed to.

#include "Views/Switcher/SwitcherPanel.h"

#include "Engine/Switcher/SwitcherViewModel.h"
#include "Engine/Switcher/ThumbnailStore.h"
#include "Foundation/UserDefaults.h"
#include "Store/SettingsStore.h"
#include "Views/Switcher/SwitcherController.h"

#include "Tests/Engine/Session/SessionHarness.h"
#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/FakePermissions.h"
#include "Tests/Support/ViewTesting.h"
#include "Tests/Support/XInspector.h"
#include "Tests/Support/XServer.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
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
