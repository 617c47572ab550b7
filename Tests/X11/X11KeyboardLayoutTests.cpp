#include "Foundation/Clock.h"
#include "Foundation/MainQueue.h"
#include "Helpers/Palem/PalemKeyLabels.h"
#include "Tests/Support/XServer.h"
#include "TextInputSources/TextInputSources.h"
#include "X11/X11KeyboardLayout.h"
#include "X11/XConnection.h"

// The extension's header names a field after a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ferrow {
namespace {

using platform::x11::X11KeyboardLayout;
using platform::x11::XConnection;
using testing::XServer;
namespace textinput = platform::textinput;

constexpr std::uint16_t qKey = 12, commaKey = 43, semicolonKey = 41, zKey = 6, graveKey = 50,
                        equalKey = 24;

// A private X server whose keymap the test switches with setxkbmap, as a user switching layouts
// would, and the server's layout installed for the key labels.
class X11KeyboardLayoutTest : public ::testing::Test {
protected:
    X11KeyboardLayoutTest() : server_(XServer::Options{.windowManager = false}) {}

    void SetUp() override {
        ASSERT_TRUE(server_.isRunning()) << server_.failure();
        auto opened = XConnection::open(queue_);
        ASSERT_TRUE(opened.connection) << opened.reason;
        connection_ = std::move(opened.connection);
        textinput::setCurrentKeyboardLayout(std::make_shared<X11KeyboardLayout>(*connection_));
    }
    void TearDown() override {
        textinput::setCurrentKeyboardLayout(nullptr);
        connection_.reset();
    }

    void switchLayout(const std::string& layouts) {
        ASSERT_EQ(server_.run("setxkbmap -layout " + layouts), 0) << layouts;
    }
    // The label once the server's notice of the new keymap has come in.
    bool becomes(std::uint16_t keyCode, const std::string& label) {
        return testing::waitUntil([&] {
            connection_->readEvents();
            return palem::PalemKeyLabels::label(keyCode) == label;
        });
    }

    XServer server_;
    platform::ContinuousClock clock_;
    platform::MainQueue queue_{clock_};
    std::unique_ptr<XConnection> connection_;
};

TEST_F(X11KeyboardLayoutTest, LabelsFollowTheServersLayout) {
    switchLayout("us");
    EXPECT_TRUE(becomes(qKey, "Q"));
    EXPECT_EQ(palem::PalemKeyLabels::label(commaKey), ",");

    // The key that types q in the second group shows what it types in the first.
    switchLayout("ru,us");
    EXPECT_TRUE(becomes(qKey, "Й")) << palem::PalemKeyLabels::label(qKey);

    switchLayout("us");
    EXPECT_TRUE(becomes(qKey, "Q"));
}

TEST_F(X11KeyboardLayoutTest, SwitchOfGroupShowsAtOnce) {
    switchLayout("us,ru");
    ASSERT_TRUE(becomes(qKey, "Q"));
    // What a group-switch key does; the server sends no new keymap for it.
    auto* xcb = connection_->connection();
    xcb_xkb_latch_lock_state(xcb, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 1, 1, 0, 0, 0);
    xcb_flush(xcb);
    EXPECT_TRUE(becomes(qKey, "Й"));
}

// The server's key code of a key is found by its name, so it stands for the same code under every
// layout; a key without a code of ours is none.
TEST_F(X11KeyboardLayoutTest, NativeKeyCodesNameThePhysicalKey) {
    switchLayout("de");
    ASSERT_TRUE(becomes(zKey, "Y"));
    const auto layout = textinput::copyCurrentASCIICapableKeyboardLayout();
    const auto nativeZ = std::stoul(server_.output("xmodmap -pke | awk '$4 == \"y\" {print $2}'"));
    EXPECT_EQ(layout->virtualKeyCode(static_cast<std::uint32_t>(nativeZ)), zKey);
    EXPECT_EQ(layout->virtualKeyCode(0), std::nullopt);
    EXPECT_EQ(layout->virtualKeyCode(256), std::nullopt);
}

struct NativeKeyRow {
    std::uint32_t nativeKeyCode;
    std::optional<std::uint16_t> keyCode;
};

// Without a server the codes are the evdev driver's, which X servers on Linux use.
TEST(X11KeyboardLayoutWithoutServer, NativeKeyCodesAreEvdevs) {
    const X11KeyboardLayout layout;
    for (const auto& row :
         {NativeKeyRow{24, qKey}, NativeKeyRow{49, graveKey}, NativeKeyRow{23, std::uint16_t{48}},
          NativeKeyRow{9, std::uint16_t{53}}, NativeKeyRow{64, std::uint16_t{55}},
          // Mute has no code of ours; a code above a byte is no X key.
          NativeKeyRow{121, std::nullopt}, NativeKeyRow{0x10000, std::nullopt}})
        EXPECT_EQ(layout.virtualKeyCode(row.nativeKeyCode), row.keyCode) << row.nativeKeyCode;
}

struct LayoutLabelRow {
    std::string layout;
    std::uint16_t keyCode;
    std::string label;
};

void PrintTo(const LayoutLabelRow& row, std::ostream* out) {
    *out << row.layout << " key " << row.keyCode;
}

class LayoutLabelTest : public X11KeyboardLayoutTest,
                        public ::testing::WithParamInterface<LayoutLabelRow> {};

// A code names a physical key: its label is what that key types unshifted in the layout, not
// where the layout puts a US symbol.
TEST_P(LayoutLabelTest, KeyShowsWhatItsKeyTypesWithoutShift) {
    switchLayout(GetParam().layout);
    EXPECT_TRUE(becomes(GetParam().keyCode, GetParam().label))
        << palem::PalemKeyLabels::label(GetParam().keyCode);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, LayoutLabelTest,
    ::testing::Values(LayoutLabelRow{"us", graveKey, "`"}, LayoutLabelRow{"us", zKey, "Z"},
                      // The key left of 1 and the one left of Backspace are dead keys; ";" is
                      // where "ö" is.
                      LayoutLabelRow{"de", graveKey, "^"}, LayoutLabelRow{"de", equalKey, "´"},
                      LayoutLabelRow{"de", zKey, "Y"}, LayoutLabelRow{"de", semicolonKey, "Ö"},
                      LayoutLabelRow{"fr", qKey, "A"}, LayoutLabelRow{"fr", graveKey, "²"},
                      LayoutLabelRow{"ru", qKey, "Й"},
                      // A named key keeps its word in every layout.
                      LayoutLabelRow{"ru", 48, "Tab"}));

} // namespace
} // namespace ferrow
