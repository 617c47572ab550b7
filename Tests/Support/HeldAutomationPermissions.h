#pragma once

#include "Helpers/System/SystemPermissions.h"
#include "Tests/Support/SimulatedDesktopHarness.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ferrow::testing {

// The permission service over the simulated desktop, whose automation prompts wait off the main
// thread until the test answers them: `answer` runs every prompt asked so far, then delivers the
// answers on the main queue. The browsers and Terminal of the tab catalogue are running, so a
// prompt for them is decided as the desktop is told.
struct HeldAutomationPermissions {
    static platform::simulated::Scene scene() {
        return platform::simulated::SceneBuilder()
            .display("Main", {0, 0, 1440, 900})
            .app(601, "com.apple.Safari", "Safari")
            .window("Start", {0, 25, 800, 600})
            .app(602, "com.google.Chrome", "Chrome")
            .window("New Tab", {40, 60, 800, 600})
            .app(603, "com.apple.Terminal", "Terminal")
            .window("zsh", {80, 90, 600, 400})
            .frontmost(601)
            .build();
    }

    void answer() {
        for (auto& prompt : std::exchange(prompts, {}))
            prompt();
        harness.settle();
    }
    // The decided answer for an app; none: not decided.
    void decide(const std::string& bundleID, std::optional<bool> allowed) {
        namespace pm = platform::permissions;
        harness.desktop.permissions().setAutomation(
            bundleID, allowed ? std::optional(*allowed ? pm::noErr : pm::errAEEventNotPermitted)
                              : std::nullopt);
    }

    SimulatedDesktopHarness harness{scene()};
    std::vector<std::function<void()>> prompts;
    // Runs at each request, as its prompt starts to wait.
    std::function<void()> onPrompt;
    SystemPermissions permissions{harness.desktop.permissions(), harness.queue,
                                  [this](SystemPermissions::Job prompt) {
                                      if (onPrompt)
                                          onPrompt();
                                      prompts.push_back(std::move(prompt));
                                  }};
};

} // namespace ferrow::testing
