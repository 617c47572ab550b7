// Opening Ferrow again while it runs, as a user does from a launcher: the real executable twice
// on a private X server whose openbox binds no keys, with the tray icon hidden, so that the
// second launch is the only way back to the settings.
#include "Foundation/UserDefaults.h"
#include "Store/SettingsStore.h"
#include "Tests/Support/FerrowScene.h"
#include "Tests/Support/InstanceLockWait.h"
#include "Tests/Support/ViewTesting.h"
#include "Tests/Support/XDesktopTools.h"
#include "Tests/Support/XServer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

FERROW_VIEW_TESTS_NEED_X_SERVER();

namespace ferrow {
namespace {

using namespace std::chrono_literals;

class ReopenOnX : public ::testing::Test {
protected:
    void SetUp() override {
        server_ = testing::viewTestXServer();
        if (!server_ || !server_->isRunning())
            GTEST_SKIP() << "no X server for the reopen test";
        x = std::make_unique<testing::XDesktopTools>(*server_);
        // Away from the window, so that no row shows a hover.
        x->run("xdotool mousemove 0 0");
        platform::FileUserDefaults defaults(home / "config" / "com.ferrow.app" / "defaults.json");
        SettingsStore settings(defaults);
        settings.update([](FerrowSettings& value) {
            value.hasCompletedOnboarding = true;
            value.showMenuBarIcon = false;
        });
        defaults.flush();
    }
    void TearDown() override {
        if (ferrow)
            testing::expectCleanStop(*ferrow);
    }

    void startFerrow(const std::vector<std::string>& arguments = {}) {
        ferrow = testing::startFerrow(home, server_->display(), arguments);
        const auto data = home / "data" / "com.ferrow.app";
        ASSERT_TRUE(testing::waitForInstanceLock(data));
        // Requests are taken once the launch has finished.
        ASSERT_TRUE(testing::waitUntil(
            [&] { return std::filesystem::is_socket(data / "instance.socket"); }, 20s));
    }
    // A second launch with these options: what it wrote to standard error, once it has ended
    // with status 0.
    std::string launchAgain(const std::vector<std::string>& arguments = {}) {
        auto second = testing::startFerrow(home, server_->display(), arguments);
        auto errors = second->readRemainingErrors();
        const int status = second->wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        return errors;
    }
    unsigned long settingsWindow() const {
        auto text = server_->output("xdotool search --onlyvisible --name '^Ferrow Settings$'");
        return text.empty() ? 0 : std::stoul(text.substr(0, text.find('\n')));
    }
    // The window's pixels once two looks a moment apart agree: drawn and no longer changing.
    QImage settledImage(unsigned long window) const {
        QImage last;
        testing::runQtUntil(
            [&] {
                std::this_thread::sleep_for(300ms);
                auto image =
                    QGuiApplication::primaryScreen()->grabWindow(window).toImage().convertToFormat(
                        QImage::Format_RGB32);
                const bool settled = !image.isNull() && image == last;
                last = image;
                return settled;
            },
            10s);
        return last;
    }
    // The share of pixels in which two looks differ; all when their sizes do.
    static double difference(const QImage& a, const QImage& b) {
        if (a.size() != b.size() || a.isNull())
            return 1;
        long differing = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                differing += a.pixel(x, y) != b.pixel(x, y);
        return double(differing) / (double(a.width()) * a.height());
    }

    const testing::XServer* server_ = nullptr;
    std::unique_ptr<testing::XDesktopTools> x;
    testing::TemporaryDirectory home;
    std::unique_ptr<testing::ChildProcess> ferrow;
};

TEST_F(ReopenOnX, ASecondLaunchOpensTheRunningInstancesSettingsAtTheSectionAsked) {
    // How the settings look when Ferrow itself starts on Appearance.
    startFerrow({"--open-settings", "--settings-section", "Appearance"});
    ASSERT_TRUE(testing::waitUntil([&] { return settingsWindow() != 0; }, 15s));
    const QImage startedOnAppearance = settledImage(settingsWindow());
    testing::expectCleanStop(*ferrow);
    ferrow.reset();

    startFerrow();
    std::this_thread::sleep_for(1s);
    ASSERT_EQ(settingsWindow(), 0ul) << "a plain start with the icon hidden opens nothing";

    EXPECT_EQ(launchAgain(), "") << "the running instance took it";
    ASSERT_TRUE(testing::waitUntil([&] { return settingsWindow() != 0; }, 10s))
        << "a second launch opens the settings";
    EXPECT_TRUE(testing::waitUntil([&] { return x->activeWindow() == settingsWindow(); }, 5s))
        << "in front";
    const QImage general = settledImage(settingsWindow());
    testing::XDesktopTools::screenshot(QStringLiteral("reopen-x11-general"));

    EXPECT_EQ(launchAgain({"--open-settings", "--settings-section", "Appearance"}), "");
    QImage appearance;
    EXPECT_TRUE(testing::waitUntil(
        [&] {
            const auto window = settingsWindow();
            appearance = window ? settledImage(window) : QImage();
            return difference(appearance, general) > 0.02;
        },
        10s))
        << "the section changes";
    EXPECT_LT(difference(appearance, startedOnAppearance), 0.005)
        << "as Ferrow's own --open-settings shows it";
    EXPECT_GT(difference(general, startedOnAppearance), 0.02);
    testing::XDesktopTools::screenshot(QStringLiteral("reopen-x11-appearance"));
    EXPECT_EQ(::waitpid(ferrow->pid(), nullptr, WNOHANG), 0) << "the first one runs on";
}

} // namespace
} // namespace ferrow
