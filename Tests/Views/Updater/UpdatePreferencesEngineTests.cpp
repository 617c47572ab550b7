// The update preferences over the updater service and the real update engine, against the local
// HTTPS update server: "Last checked" follows what the server's answer made of the check.
#include "Views/Updater/UpdatePreferencesView.h"

#include "Helpers/Updater/FrameworkUpdaterService.h"
#include "Helpers/Updater/UpdateControllerAdapter.h"
#include "Helpers/Updater/UpdatePreferencesViewModel.h"
#include "Helpers/Updater/UpdaterErrorMessage.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "Tests/Support/UpdateEngineHarness.h"
#include "Tests/Support/ViewTesting.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace ferrow {
namespace {

using palem::UpdaterState;
using testing::UpdateEngineHarness;

// One row is a state of the server and what the preferences should show after Check Now. The time
// and the error are separate expectations, because a check can read the feed and still end in an
// error.
struct ServerCase {
    const char* what;
    std::function<void(UpdateEngineHarness&)> setUp;
    // 2027-01-15 08:00:00 UTC, when the check read the feed.
    QString lastChecked;
    // The error shown, when one is: its text is the engine's.
    std::optional<palem::UpdaterError> error;
};

void PrintTo(const ServerCase& c, std::ostream* out) {
    *out << c.what;
}

class PreferencesOverTheEngine : public ::testing::TestWithParam<ServerCase> {
protected:
    PreferencesOverTheEngine() {
        // Runs before the service starts, so the row's feed is already in place when the engine
        // first asks for anything. The members are built by now, since their initializers run
        // ahead of this body.
        GetParam().setUp(h);
        service.start();
        view.resize(460, 220);
        view.show();
    }

    // Runs the engine's main queue and Qt's until the engine has no work left; bounded in time.
    bool settle(std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        // The deadline uses the steady clock, which a change of the system time does not move.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            h.queue.runPending();
            QCoreApplication::processEvents();
            // The adapter is null until the service has called its factory. Not being busy is not
            // enough: the second runPending() must also find nothing to do, or work queued in the
            // meantime would be missed. The last round of Qt events then brings the labels up to
            // date before a test reads them.
            if (adapter && !adapter->engine().isBusy() && h.queue.runPending() == 0) {
                QCoreApplication::processEvents();
                return true;
            }
            // A short pause between rounds keeps the wait from using a whole core.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Time ran out with work left; the tests assert on this result, so they stop here and do
        // not read half-updated labels.
        return false;
    }
    palem::PanelLabel& label(const char* name) {
        return *view.findChild<palem::PanelLabel*>(QString::fromLatin1(name));
    }

    UpdateEngineHarness h;
    // Borrowed: the service owns the adapter through the pointer the factory returns. It has to be
    // declared before the service, or its null initializer would run after the service's
    // constructor and could wipe a value the factory had set.
    palem::UpdateControllerAdapter* adapter = nullptr;
    // Two hooks tie the service to the harness: the factory builds the real adapter, and the clock
    // reads the harness's wall time at each call, so the time shown does not depend on the
    // machine's.
    palem::FrameworkUpdaterService service{
        h.configuration, h.defaults,
        [this](std::shared_ptr<palem::UpdateDelegateBridge> bridge) {
            auto made = std::make_unique<palem::UpdateControllerAdapter>(
                h.configuration, h.environment, std::move(bridge));
            // Taken before the return moves ownership out of made.
            adapter = made.get();
            return made;
        },
        [this] { return platform::Date::fromSecondsSince1970(h.wallClock); }};
    // A fixed locale and time zone keep the date text the same on machines set up differently.
    palem::UpdatePreferencesViewModel model{service, {"en_GB", "UTC"}};
    UpdatePreferencesView view{model};
};

TEST_P(PreferencesOverTheEngine, CheckNowMovesLastCheckedOnlyWhenTheFeedWasRead) {
    // Work begun by start() has to finish first, so that "Never" is a true baseline and the click
    // starts a check of its own.
    ASSERT_TRUE(settle());
    EXPECT_EQ(label("settings.updates.lastChecked").text(), "Never");
    QTest::mouseClick(view.findChild<QPushButton*>(QStringLiteral("settings.updates.checkNow")),
                      Qt::LeftButton);
    ASSERT_TRUE(settle());
    EXPECT_EQ(label("settings.updates.lastChecked").text(), GetParam().lastChecked);
    auto& error = label("settings.updates.error");
    if (GetParam().error) {
        // Kept in a named local because get_if returns a pointer into it, used until the end of
        // this block.
        const UpdaterState now = service.state();
        const auto* state = std::get_if<UpdaterState::Error>(&now.value);
        ASSERT_NE(state, nullptr);
        // The case is the table's; the words are the engine's.
        EXPECT_EQ(state->error.value.index(), GetParam().error->value.index());
        EXPECT_FALSE(error.isHidden());
        EXPECT_EQ(error.text(), QString::fromStdString(palem::userMessage(state->error)));
    } else {
        EXPECT_TRUE(error.isHidden()) << error.text();
    }
}

const QString checkedAt = QStringLiteral("15 Jan 2027, 08:00");

INSTANTIATE_TEST_SUITE_P(
    Table, PreferencesOverTheEngine,
    ::testing::Values(
        ServerCase{"nothing newer",
                   [](UpdateEngineHarness& h) {
                       h.publish("1.0", UpdateEngineHarness::updateArchive("1.0"));
                   },
                   checkedAt, std::nullopt},
        ServerCase{"a newer version",
                   [](UpdateEngineHarness& h) {
                       h.publish("2.0", UpdateEngineHarness::updateArchive("2.0"));
                   },
                   checkedAt, std::nullopt},
        ServerCase{"a newer version badly signed: the check itself succeeded",
                   [](UpdateEngineHarness& h) {
                       // The signature is a real one made with the harness's key, but over other
                       // bytes, so it does not match the archive. The feed is then served again
                       // with the altered item; it can still be read, which is why the time moves
                       // although an error is shown.
                       auto item = h.publish("2.0", UpdateEngineHarness::updateArchive("2.0"));
                       item.signature = h.signingKey.sign("something else");
                       h.server.serve("/ferrow.xml", {200, testing::testFeed({item}), {}, {}});
                   },
                   checkedAt, palem::UpdaterError{palem::UpdaterError::SignatureInvalid{}}},
        ServerCase{"no feed", [](UpdateEngineHarness&) {}, "Never",
                   palem::UpdaterError{palem::UpdaterError::Network{}}},
        ServerCase{"a feed that is not XML",
                   [](UpdateEngineHarness& h) {
                       // The request succeeds with status 200, but the elements are never closed,
                       // so it is the parsing that fails. Hence the error is Unknown and not
                       // Network, and the time stays "Never".
                       h.server.serve("/ferrow.xml", {200, "<rss><channel><item>", {}, {}});
                   },
                   "Never", palem::UpdaterError{palem::UpdaterError::Unknown{}}}));

} // namespace
} // namespace ferrow
