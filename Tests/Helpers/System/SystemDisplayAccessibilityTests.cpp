/*
 * Checks that SystemDisplayAccessibility passes on reduce motion and increase contrast as the
 * simulated desktop has them now.
 */
#include "Helpers/System/SystemDisplayAccessibility.h"

#include "Tests/Support/SimulatedDesktopHarness.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace ferrow;
using namespace ferrow::testing;

TEST(SystemDisplayAccessibility, ReadsEachOptionApartAndAfreshOnEveryCall) {
    SimulatedDesktopHarness h;
    SystemDisplayAccessibility options(h.desktop.services().displayOptions);
    // The second and third rows set one option without the other, so swapped readings fail; the
    // return to both off catches a value kept from before.
    for (auto [reduceMotion, increaseContrast] : std::vector<std::pair<bool, bool>>{
             {false, false}, {true, false}, {false, true}, {true, true}, {false, false}}) {
        h.desktop.setReduceMotion(reduceMotion);
        h.desktop.setIncreaseContrast(increaseContrast);
        EXPECT_EQ(options.reduceMotion(), reduceMotion);
        EXPECT_EQ(options.increaseContrast(), increaseContrast);
    }
}
