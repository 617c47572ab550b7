// Which display the pointer is on: the edges of a screen's frame, screens side by side, and
// screens whose display number or UUID cannot be read.

#include "Helpers/System/SystemPointer.h"

#include "Tests/Helpers/System/FakePlatform.h"
#include "Tests/Support/SimulatedDesktopHarness.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace ferrow;
using namespace ferrow::testing;
namespace cf = platform::cf;
namespace sim = platform::simulated;

namespace {

const std::string mainUUID = "0A1B2C3D-0000-4000-8000-000000000001";
const std::string rightUUID = "0A1B2C3D-0000-4000-8000-000000000002";

// One pointer position and the UUID expected for it; no value means that no screen contains the
// point.
struct Located {
    cf::Point pointer;
    std::optional<std::string> display;
};

// Moves the pointer and reads it through a new SystemPointer, so nothing is carried over from one
// row to the next.
std::optional<DisplayID> pointerDisplay(SimulatedDesktopHarness& h, cf::Point at) {
    h.desktop.setPointer(at);
    auto services = h.desktop.services();
    return SystemPointer(services.pointer, services.screens, services.windowServer)
        .pointerDisplayID();
}

} // namespace

TEST(SystemPointer, OnTheOnlyScreenTheTopEdgeIsOutAndTheBottomEdgeIn) {
    SimulatedDesktopHarness h(
        sim::SceneBuilder().display("Main", {{0, 0}, {1440, 900}}, mainUUID).build());
    // Horizontally the frame holds 0 up to but not including 1440; vertically it holds what lies
    // above 0 up to and including 900. So {0, 450} is in and {1440, 450} out, while {720, 0} is
    // out and {720, 900} in.
    for (const auto& row : std::vector<Located>{
             {{720, 0}, std::nullopt},
             {{720, 1}, mainUUID},
             {{720, 900}, mainUUID},
             {{720, 900.5}, std::nullopt},
             {{0, 450}, mainUUID},
             {{1440, 450}, std::nullopt},
             {{1439.5, 450}, mainUUID},
             {{-0.5, 450}, std::nullopt},
         })
        EXPECT_EQ(pointerDisplay(h, row.pointer), row.display)
            << row.pointer.x << ", " << row.pointer.y;
}

TEST(SystemPointer, TheSharedEdgeOfTwoScreensSideBySideBelongsToTheRightOne) {
    SimulatedDesktopHarness h(sim::SceneBuilder()
                                  .display("Main", {{0, 0}, {1440, 900}}, mainUUID)
                                  .display("Right", {{1440, 0}, {1920, 1080}}, rightUUID)
                                  .build());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The right frame runs from x 1440 to 3360, so 1440 is its first column and 3360 is already
    // outside. {1000, 1000} is past the main screen's height of 900 and left of the other screen.
    // Comparisons with NaN are false, so a containment test written as "not outside any edge"
    // would wrongly accept the last two rows.
    for (const auto& row : std::vector<Located>{
             {{1440, 450}, rightUUID},
             {{1439.99, 450}, mainUUID},
             {{1440, 0}, std::nullopt},
             {{3359, 1080}, rightUUID},
             {{3360, 500}, std::nullopt},
             {{1000, 1000}, std::nullopt},
             {{nan, 450}, std::nullopt},
             {{720, nan}, std::nullopt},
         })
        EXPECT_EQ(pointerDisplay(h, row.pointer), row.display)
            << row.pointer.x << ", " << row.pointer.y;
}

TEST(SystemPointer, TheFirstScreenInThePlatformsOrderWins) {
    SimulatedDesktopHarness h(sim::SceneBuilder()
                                  .display("Main", {{0, 0}, {1440, 900}}, mainUUID)
                                  .display("Mirror", {{0, 0}, {1440, 900}}, rightUUID)
                                  .build());
    // Both frames are equal and contain the point, so nothing but the order of the list can
    // decide.
    EXPECT_EQ(pointerDisplay(h, {100, 100}), mainUUID);
}

// The first screen that contains the pointer answers, even when it has no readable UUID.
TEST(SystemPointer, AScreenWithoutAReadableDisplayNumberOrUUIDGivesNothing) {
    struct Row {
        const char* name;
        std::optional<cf::Value> number; // none: no entry
        std::optional<std::string> display;
    };
    // A fixed point inside both of the 100 by 100 frames below, so the rows differ in the display
    // number alone.
    struct AtPointer final : platform::pointer::Pointer {
        cf::Point mouseLocation() const override { return {10, 10}; }
    } pointer;
    FakeWindowServer server;
    // Display 7 can be named, 8 is known but has no UUID, and 9 belongs to the second screen.
    // Display 3, used in a row below, is left unregistered.
    server.setDisplay(7, {mainUUID, {}});
    server.setDisplay(8, {std::nullopt, {}});
    server.setDisplay(9, {rightUUID, {}});
    // A real counts when it is whole, so 7.0 names display 7 but 7.5 does not. The value beyond 32
    // bits is 4294967303, whose low 32 bits are 7: cutting it down without a range check would
    // wrongly find mainUUID.
    for (const auto& row : std::vector<Row>{
             {"an integer", cf::Value(7), mainUUID},
             {"a real without a fraction", cf::Value(7.0), mainUUID},
             {"no entry", std::nullopt, std::nullopt},
             {"a string", cf::Value("7"), std::nullopt},
             {"a fraction", cf::Value(7.5), std::nullopt},
             {"negative", cf::Value(-1), std::nullopt},
             {"beyond 32 bits", cf::Value(std::int64_t{1} << 32 | 7), std::nullopt},
             {"a display without a UUID", cf::Value(8), std::nullopt},
             {"an unknown display", cf::Value(3), std::nullopt},
         }) {
        cf::Dictionary description;
        // For "no entry" the key is left out altogether, which differs from an entry of the wrong
        // type.
        if (row.number)
            description[platform::screens::NSScreenNumber] = *row.number;
        FakeScreens screens;
        // The second screen would answer; it is never asked.
        screens.list = {
            {description, {{0, 0}, {100, 100}}},
            {{{platform::screens::NSScreenNumber, cf::Value(9)}}, {{0, 0}, {100, 100}}}};
        // A result of rightUUID would mean that the search went on past the first screen that
        // contains the pointer.
        EXPECT_EQ(SystemPointer(pointer, screens, server).pointerDisplayID(), row.display)
            << row.name;
    }
}
