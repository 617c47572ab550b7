#pragma once

#include "Engine/Learning/LearningService.h"
#include "Foundation/Log.h"
#include "Helpers/InMemory/InMemoryHabitStore.h"
#include "Helpers/Updater/UpdaterService.h"
#include "Protocols/DateProviding.h"
#include "Store/SettingsStore.h"
#include "Tests/Support/CountingUserDefaults.h"
#include "Tests/Support/FakeAppListing.h"
#include "Tests/Support/StaticLoginItem.h"
#include "Views/Settings/SettingsWindow.h"
#include "Views/Shared/AppRouter.h"

#include <QCoreApplication>
#include <QEvent>

#include <memory>
#include <string>
#include <vector>

namespace ferrow::testing {

// The application's routing over a real settings store, without the rest of the application:
// it opens the settings window as the tray or a link would, with the permissions and the
// updater the test gives. Keeps the routing's log lines.
struct SettingsRouterHarness {
    // The environment is given the harness's own settings, login item, app list and learning
    // service, which are already constructed because the router is declared after them.
    SettingsRouterHarness(PermissionChecking& permissions, platform::MainQueue& queue,
                          palem::UpdaterService& updater, bool isTeamSigned)
        : router(std::make_shared<AppRouter>(
              AppRouterEnvironment{.settings = settings,
                                   .permissions = permissions,
                                   .loginItem = loginItem,
                                   .mainQueue = queue,
                                   .setRecordingShortcut = [](bool) {},
                                   .isSessionActive = [] { return false; },
                                   .endSession = {},
                                   .hideGlow = {},
                                   .onboardingFinished = {},
                                   .appList = appList,
                                   .updater = updater,
                                   .isTeamSigned = isTeamSigned,
                                   .learning = learning})) {
        platform::Log::setSink([this](const platform::LogEntry& entry) {
            // Lines of other categories are dropped while the harness lives.
            if (entry.category == "Routing")
                logLines.push_back(entry.message);
        });
    }
    ~SettingsRouterHarness() {
        // The router goes first, with the sink still in place for what it logs on the way out. The
        // sink captures this, so it is removed before logLines is destroyed. The last pump carries
        // out deletions left pending while the settings and the app list still exist.
        router.reset();
        platform::Log::setSink({});
        pump();
    }

    // Delivers queued refreshes and deletes what was dropped.
    static void pump() {
        // Asked for by type, because processEvents called outside an event loop leaves deferred
        // deletions waiting.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // More than one turn, as handling an event can post another.
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
    }
    template <typename Pane> Pane* open(SettingsSection section) {
        router->openSettings(section);
        pump();
        // Null when the router has no window; the lookup below is also null when the window holds
        // no pane of that type.
        auto* window = router->settingsView();
        return window ? window->findChild<Pane*>() : nullptr;
    }

    // Declared before the store, which is built on it; the learning service further down needs the
    // store and the dates in turn.
    CountingUserDefaults defaults;
    SettingsStore settings{defaults};
    StaticLoginItem loginItem;
    FakeAppListing appList;
    // Nothing learned.
    SystemDateProvider dates;
    LearningService learning{std::make_unique<InMemoryHabitStore>(), settings, dates,
                             platform::Calendar("UTC")};
    std::vector<std::string> logLines;
    std::shared_ptr<AppRouter> router;
};

} // namespace ferrow::testing
