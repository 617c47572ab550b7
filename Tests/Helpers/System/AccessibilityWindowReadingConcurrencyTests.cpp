/*
 * Runs the search for windows on other Spaces in one thread while another reads and forgets
 * windows of the same app through the same reader. Both share the element store, the record of
 * unresponsive apps and the fakes. The search must still find exactly the unlisted windows, and
 * the reads must not notice it.
 */
#include "Helpers/System/AccessibilityWindowReading.h"
#include "Tests/Helpers/System/AccessibilityReaderFakes.h"
#include "Tests/Helpers/System/FakePlatform.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

using namespace ferrow;
using ferrow::testing::FakeAccessibility;
using platform::ax::AXError;
using platform::ax::AXUIElement;
namespace cf = platform::cf;
namespace names = platform::ax::names;
namespace pf = platform::privatefunctions;

namespace {

constexpr ProcessID app = 501;

// Windows 1 to 4 are listed; 5 to 8 are found only through remote tokens.
struct Scene : ferrow::testing::AccessibilityReaderFakes {
    // Everything is set up before any thread starts; afterwards the threads only ask.
    Scene() {
        cf::Array listed;
        for (std::uint64_t id = 1; id <= 8; ++id) {
            AXUIElement element(app, id);
            ax.set(element, names::subrole, names::standardWindow);
            ax.set(element, names::title, "Window " + std::to_string(id));
            if (id <= 4)
                listed.push_back(element);
        }
        ax.set(FakeAccessibility::application(app), names::windows, listed);
        ax.set(FakeAccessibility::application(app), names::focusedWindow, AXUIElement(app, 2));
        // The element's identifier is its window number.
        symbols.add("_AXUIElementGetWindow",
                    pf::AXUIElementGetWindow([](const AXUIElement& element, std::uint32_t* out) {
                        *out = static_cast<std::uint32_t>(element.identifier());
                        return AXError::success;
                    }));
        symbols.add("_AXUIElementCreateWithRemoteToken",
                    pf::AXUIElementCreateWithRemoteToken(
                        [](const platform::Bytes& token) -> std::optional<AXUIElement> {
                            // Byte 12 is the lowest byte of the element number and byte 13 the
                            // next one. Without the test of byte 13, number 259 (bytes 3 and 1)
                            // would pass for window 3.
                            if (token[12] < 1 || token[12] > 8 || token[13] != 0)
                                return std::nullopt;
                            return AXUIElement(app, token[12]);
                        }));
    }
};

} // namespace

// The background search of other Spaces runs while the main thread reads and forgets.
TEST(AccessibilityWindowReadingConcurrency, OtherSpacesSearchBesideMainThreadReads) {
    // Each round starts with a new scene and reader, so the first use, where the time-out is set,
    // is raced again.
    for (int round = 0; round < 5; ++round) {
        Scene scene;
        PrivateAPI api(scene.symbols, true);
        AccessibilityWindowReading reading(scene.ax, scene.server, api, scene.store,
                                           scene.unresponsive, 77);
        std::latch start(2);
        std::vector<ReadWindow> found;
        std::jthread background([&] {
            start.arrive_and_wait();
            found = reading.windowsOnOtherSpaces(app);
        });
        start.arrive_and_wait();
        for (int read = 0; read < 20; ++read) {
            EXPECT_EQ(reading.windows(app)->size(), 4u);
            EXPECT_EQ(reading.focusedWindow(app), 2u);
            EXPECT_EQ(reading.title(1), "Window 1");
            // Window 3 is neither the focused window nor the one whose title is read, so those
            // answers hold. The next windows() call stores it again.
            reading.forget(3);
        }
        // found is written by the background thread and may be read only after this join.
        background.join();
        ASSERT_EQ(found.size(), 4u);
        for (std::size_t index = 0; index < found.size(); ++index)
            EXPECT_EQ(found[index].id, index + 5);
        // Both threads may be the first to ask, yet the system-wide time-out is set just once.
        EXPECT_EQ(scene.ax.systemWideTimeouts(), 1);
    }
}
