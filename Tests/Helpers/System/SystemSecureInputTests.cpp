/*
 * Checks that one SystemSecureInput instance follows the simulated system as secure input is
 * switched on and off again, so a state kept from an earlier call would fail.
 */
#include "Helpers/System/SystemSecureInput.h"

#include "Tests/Support/SimulatedDesktopHarness.h"

#include <gtest/gtest.h>

using namespace ferrow;
using namespace ferrow::testing;

TEST(SystemSecureInput, FollowsTheSystemOnEveryCall) {
    SimulatedDesktopHarness h;
    SystemSecureInput secureInput(h.desktop.services().secureInput);
    EXPECT_FALSE(secureInput.isSecureInputEnabled());
    h.desktop.setSecureInput(true);
    EXPECT_TRUE(secureInput.isSecureInputEnabled());
    h.desktop.setSecureInput(false);
    EXPECT_FALSE(secureInput.isSecureInputEnabled());
}
