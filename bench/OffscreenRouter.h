#pragma once

#include "Engine/Learning/LearningService.h"
#include "Foundation/Clock.h"
#include "Foundation/MainQueue.h"
#include "Helpers/Updater/StubUpdaterService.h"
#include "Tests/Support/FakePermissions.h"
#include "Tests/Support/SettingsRouterHarness.h"
#include "bench/OffscreenApplication.h"

namespace ferrow::bench {

// What the router stands on, made before it: the offscreen application, both grants held as on
// X11, a main queue on the real clock and an updater that never checks.
struct OffscreenRouterServices {
    explicit OffscreenRouterServices(const char* programName) {
        ensureOffscreenApplication(programName);
        permissions.granted = {true, true};
    }

    testing::FakePermissions permissions;
    platform::ContinuousClock clock;
    platform::MainQueue queue{clock};
    palem::StubUpdaterService updater;
};

// The application's router, offscreen, over a real settings store in memory, with no switch
// session and a build that is not team-signed.
struct OffscreenRouter : OffscreenRouterServices, testing::SettingsRouterHarness {
    explicit OffscreenRouter(const char* programName)
        : OffscreenRouterServices(programName),
          SettingsRouterHarness(permissions, queue, updater, false) {}
};

} // namespace ferrow::bench
