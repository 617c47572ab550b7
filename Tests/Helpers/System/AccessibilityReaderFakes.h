#pragma once

#include "Helpers/System/AccessibilityWindowReading.h"
#include "Tests/Helpers/System/FakePlatform.h"

#include <memory>

namespace ferrow::testing {

// The fakes and shared state an accessibility window reader is built on, with the unresponsive
// apps on the fakes' own test clock.
struct AccessibilityReaderFakes {
    FakeAccessibility ax;
    FakeWindowServer server;
    FakeSymbols symbols;
    platform::TestClock clock;
    std::shared_ptr<AXElementStore> store = std::make_shared<AXElementStore>();
    std::shared_ptr<UnresponsiveApps> unresponsive =
        std::make_shared<UnresponsiveApps>([this] { return clock.now(); });
};

} // namespace ferrow::testing
