// The recorder on a private X server with openbox, typed into with xdotool as a user would: real
// key events through Qt's X platform, the server's keymap switched with setxkbmap.

#include "Foundation/Clock.h"
#include "Foundation/MainQueue.h"
#include "Helpers/Palem/PalemKeyLabels.h"
#include "Helpers/Palem/PalemShortcutRecorderModel.h"
#include "PalemDesign/Components/PalemShortcutCaptureView.h"
#include "PalemDesign/Components/PalemShortcutRecorder.h"
#include "Tests/PalemDesign/Components/RecorderWindow.h"
#include "Tests/Support/ViewTesting.h"
#include "Tests/Support/XServer.h"
#include "TextInputSources/TextInputSources.h"
#include "X11/X11KeyboardLayout.h"
#include "X11/XConnection.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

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

namespace palem {
namespace {

namespace textinput = ferrow::platform::textinput;
using ferrow::platform::x11::X11KeyboardLayout;
using ferrow::platform::x11::XConnection;
using Modifiers = PalemShortcut::Modifiers;
using Shortcut = std::optional<PalemShortcut>;
using Caps = std::vector<QString>;

constexpr std::uint16_t tabCode = 48, qCode = 12, zCode = 6;
const PalemShortcut altTab{.keyCode = tabCode, .modifiers = Modifiers::command};

class RecorderX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        server_ = ferrow::testing::viewTestXServer();
        if (!server_ || !server_->isRunning())
            GTEST_SKIP() << "no X server for the recorder tests";
        switchLayout("us");
        auto opened = XConnection::open(queue_);
        ASSERT_TRUE(opened.connection) << opened.reason;
        connection_ = std::move(opened.connection);
        // The key labels and codes of the server's layout, as the desktop backend installs them.
        textinput::setCurrentKeyboardLayout(std::make_shared<X11KeyboardLayout>(*connection_));

        host_ = std::make_unique<testing::RecorderWindow>(
            PalemShortcutRecorder::Configuration{.label = QStringLiteral("Window switcher"),
                                                 .shortcut = altTab,
                                                 .defaultShortcut = altTab,
                                                 .allowing = {altTab}});
        host_->window->setGeometry(100, 100, 360, 120);
        host_->window->show();
        host_->window->activateWindow();
        ASSERT_TRUE(runUntil([&] { return host_->window->isActiveWindow(); }))
            << "the window did not become active";
    }
    void TearDown() override {
        host_.reset();
        textinput::setCurrentKeyboardLayout(nullptr);
        connection_.reset();
        if (server_ && server_->isRunning())
            server_->run("setxkbmap -layout us");
    }

    // Qt's loop and the layout's own connection, which hears of a new keymap.
    bool runUntil(const std::function<bool()>& condition) {
        return ferrow::testing::runQtUntil([&] {
            if (connection_)
                connection_->readEvents();
            return condition();
        });
    }
    void settle() {
        ferrow::testing::runQtUntil([] { return false; }, std::chrono::milliseconds(200));
    }

    void xdotool(const std::string& arguments) {
        ASSERT_EQ(server_->run("xdotool " + arguments), 0) << arguments;
    }
    void switchLayout(const std::string& layout) {
        ASSERT_EQ(server_->run("setxkbmap -layout " + layout), 0) << layout;
    }
    // The field has the window's first focus; Enter on it records. (A click is driven
    // offscreen: under this server and window manager xdotool's button presses never reach Qt.)
    void startRecording() {
        host_->recorder->capture().setFocus();
        ASSERT_TRUE(runUntil([&] { return host_->recorder->capture().hasFocus(); }));
        xdotool("key Return");
        ASSERT_TRUE(runUntil([&] { return model().isRecording(); })) << "no recording";
    }
    const PalemShortcutRecorderModel& model() const { return host_->recorder->model(); }
    Caps caps() const { return host_->recorder->capture().keycaps(); }

    const ferrow::testing::XServer* server_ = nullptr;
    ferrow::platform::ContinuousClock clock_;
    ferrow::platform::MainQueue queue_{clock_};
    std::unique_ptr<XConnection> connection_;
    std::unique_ptr<testing::RecorderWindow> host_;
};

TEST_F(RecorderX11Test, EnterRecordsAndReservedKeepsTheWindowOpen) {
    startRecording();
    EXPECT_TRUE(
        runUntil([&] { return host_->recorder->capture().placeholder() == "Type shortcut"; }));
    EXPECT_EQ(host_->recorder->noteText(), "Esc to cancel · Backspace to clear");
    EXPECT_TRUE(host_->recorder->capture().hasFocus());
    xdotool("key alt+w");
    ASSERT_TRUE(runUntil([&] { return !host_->recorder->noteText().startsWith("Esc"); }));
    EXPECT_EQ(host_->recorder->noteText(), "Alt+W closes windows. Try another.");
    settle();
    EXPECT_TRUE(host_->window->isVisible());
    EXPECT_TRUE(model().isRecording());

    // Ctrl+Q would count a quit; it is recorded instead.
    xdotool("key ctrl+q");
    ASSERT_TRUE(runUntil([&] { return !model().isRecording(); }));
    EXPECT_EQ(host_->quits, 0);
    EXPECT_EQ(
        host_->changes,
        (std::vector<Shortcut>{PalemShortcut{.keyCode = qCode, .modifiers = Modifiers::control}}));
    EXPECT_TRUE(runUntil([&] { return caps() == Caps{"Ctrl", "Q"}; }));
}

TEST_F(RecorderX11Test, HeldModifiersShowAsTheKeysGoDownAndUp) {
    startRecording();
    xdotool("keydown ctrl keydown super");
    EXPECT_TRUE(runUntil([&] { return caps() == Caps{"Ctrl", "Super"}; })) << caps().size();
    xdotool("keyup ctrl");
    EXPECT_TRUE(runUntil([&] { return caps() == Caps{"Super"}; }));
    xdotool("keyup super");
    EXPECT_TRUE(runUntil([&] { return caps().empty(); }));
}

TEST_F(RecorderX11Test, TabEndsRecordingAndMovesTheFocus) {
    startRecording();
    xdotool("key Tab");
    ASSERT_TRUE(runUntil([&] { return !model().isRecording(); }));
    EXPECT_TRUE(runUntil([&] { return host_->next->hasFocus(); }));
    EXPECT_EQ(model().shortcut(), altTab);
}

TEST_F(RecorderX11Test, ActivatingAnotherWindowCancels) {
    startRecording();
    QWidget other;
    other.setGeometry(500, 300, 200, 100);
    other.show();
    other.activateWindow();
    EXPECT_TRUE(runUntil([&] { return !model().isRecording(); }));
    EXPECT_EQ(model().shortcut(), altTab);
    EXPECT_TRUE(host_->changes.empty());
}

// The keycaps name what the keys of the layout in use type, and the reserved combinations
// follow those labels, as soon as the server has the new keymap.
TEST_F(RecorderX11Test, LayoutSwitchWhileRecordingShowsTheNewLabels) {
    startRecording();
    switchLayout("de");
    ASSERT_TRUE(runUntil([] { return PalemKeyLabels::label(zCode) == "Y"; }));
    // The key where a US keyboard has Z types y here.
    xdotool("key alt+y");
    ASSERT_TRUE(runUntil([&] { return !model().isRecording(); })) << host_->recorder->noteText();
    EXPECT_TRUE(runUntil([&] { return caps() == Caps{"Alt", "Y"}; }));
    EXPECT_EQ(
        host_->changes,
        (std::vector<Shortcut>{PalemShortcut{.keyCode = zCode, .modifiers = Modifiers::command}}));
    // And z is where a US keyboard has Y: Alt+Z undoes, by its label.
    startRecording();
    xdotool("key alt+z");
    EXPECT_TRUE(runUntil([&] {
        return host_->recorder->noteText() == "Alt+Z undoes. Try another.";
    })) << host_->recorder->noteText();
}

TEST_F(RecorderX11Test, DeadKeyAltGrAndRepeatsGetAnAnswer) {
    switchLayout("de");
    ASSERT_TRUE(runUntil([] { return PalemKeyLabels::label(zCode) == "Y"; }));
    startRecording();
    // AltGr only changes what Q types: a key without a modifier.
    xdotool("key ISO_Level3_Shift+q");
    EXPECT_TRUE(runUntil([&] { return host_->recorder->noteText() == "Add Ctrl, Alt or Super"; }))
        << host_->recorder->noteText();
    EXPECT_TRUE(runUntil([&] { return caps() == Caps{"Q"}; }));
    // A held key repeats; the recording stays with the one attempt.
    xdotool("keydown q sleep 0.8 keyup q");
    settle();
    EXPECT_TRUE(model().isRecording());
    EXPECT_EQ(host_->recorder->noteText(), "Add Ctrl, Alt or Super");
    // A dead circumflex: xdotool finds it first with AltGr on the key labelled Ä. The key is
    // recorded by its label, AltGr dropped as above, and nothing is composed.
    xdotool("key ctrl+dead_circumflex");
    ASSERT_TRUE(runUntil([&] { return !model().isRecording(); })) << host_->recorder->noteText();
    EXPECT_TRUE(runUntil([&] {
        return caps() == Caps{"Ctrl", "Ä"};
    })) << (caps().empty() ? QString() : caps().back());
}

} // namespace
} // namespace palem
