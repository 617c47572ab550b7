#pragma once

#include "Foundation/Log.h"
#include "Tests/Support/SimulatedDesktopHarness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace ferrow::testing {

// A simulated desktop with TextEdit in front, its keyboard, and every log entry written while
// the test runs.
class FrontAppKeyboardTest : public ::testing::Test {
protected:
    static constexpr std::int32_t frontPid = 501;

    FrontAppKeyboardTest()
        : harness(platform::simulated::SceneBuilder()
                      .app(frontPid, "com.apple.TextEdit", "TextEdit")
                      .frontmost(frontPid)
                      .build()) {
        platform::Log::setSink([this](const platform::LogEntry& entry) { logs.push_back(entry); });
    }
    ~FrontAppKeyboardTest() override { platform::Log::setSink({}); }

    platform::simulated::SimulatedKeyboard& keyboard() { return harness.desktop.keyboard(); }

    SimulatedDesktopHarness harness;
    std::vector<platform::LogEntry> logs;
};

} // namespace ferrow::testing
