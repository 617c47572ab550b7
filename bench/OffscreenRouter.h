/*
 * Assembles an AppRouter from in-memory stores and test doubles, so that a benchmark can open the
 * application's windows without a display. A benchmark derives from the struct or holds one, and
 * drives the public router directly. The services are members declared ahead of the router that is
 * given them, and the destructor lets the router go while they still exist.
 */
#pragma once

#include "Engine/Learning/LearningService.h"
#include "Foundation/Clock.h"
#include "Foundation/MainQueue.h"
#include "Foundation/UserDefaults.h"
#include "Helpers/InMemory/InMemoryHabitStore.h"
#include "Store/SettingsStore.h"
#include "Tests/Support/FakeAppListing.h"
#include "Tests/Support/FakePermissions.h"
#include "Tests/Support/StaticLoginItem.h"
#include "Views/Shared/AppRouter.h"
#include "bench/OffscreenApplication.h"

#include <QCoreApplication>

#include <memory>

namespace ferrow::bench {

// The application's router, offscreen, over a real settings store in memory, both grants held
// as on X11, and no switch session.
struct OffscreenRouter {
    explicit OffscreenRouter(const char* programName) {
        // Member initialisers run before this body, so the router is already built here: a widget
        // made in its constructor would come before the QApplication.
        ensureOffscreenApplication(programName);
        permissions.granted = {true, true};
    }
    ~OffscreenRouter() {
        // Drops this share of the router, then delivers the deletions left by deleteLater, while
        // the settings, queue and learning service are still alive.
        router.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    platform::InMemoryUserDefaults defaults;
    SettingsStore settings{defaults};
    testing::FakePermissions permissions;
    testing::StaticLoginItem loginItem;
    testing::FakeAppListing appList;
    platform::ContinuousClock clock;
    platform::MainQueue queue{clock};
    SystemDateProvider dates;
    LearningService learning{std::make_unique<InMemoryHabitStore>(), settings, dates,
                             platform::Calendar::current()};
    // Stays the last member, because its initialiser uses those above.
    std::shared_ptr<AppRouter> router =
        std::make_shared<AppRouter>(AppRouterEnvironment{.settings = settings,
                                                         .permissions = permissions,
                                                         .loginItem = loginItem,
                                                         .mainQueue = queue,
                                                         .setRecordingShortcut = [](bool) {},
                                                         .isSessionActive = [] { return false; },
                                                         .endSession = {},
                                                         .hideGlow = {},
                                                         .onboardingFinished = {},
                                                         .appList = appList,
                                                         .learning = learning});
};

} // namespace ferrow::bench
