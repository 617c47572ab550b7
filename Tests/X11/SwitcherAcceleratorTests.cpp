#include "Platform/X11/SwitcherAccelerator.h"

#include <gtest/gtest.h>

namespace {

using ferrow::platform::x11::switcherHotKeyOfAccelerator;

struct Spelling {
    const char* accelerator;
    int hotKey;
};

class SwitcherAcceleratorTest : public ::testing::TestWithParam<Spelling> {};

TEST_P(SwitcherAcceleratorTest, NamesTheHotKeyOfEachSpelling) {
    EXPECT_EQ(switcherHotKeyOfAccelerator(GetParam().accelerator), GetParam().hotKey)
        << GetParam().accelerator;
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, SwitcherAcceleratorTest,
    ::testing::Values(
        // Alt+Tab and Alt+` as the managers spell them.
        Spelling{"<Alt>Tab", 1}, Spelling{"<Mod1>Tab", 1}, Spelling{"<alt>Tab", 1},
        Spelling{"<Alt>grave", 1}, Spelling{"<Alt>quoteleft", 1}, Spelling{"<Alt>Above_Tab", 1},
        // Their Shift forms, in either order, and Shift+Tab's own keysym.
        Spelling{"<Shift><Alt>Tab", 2}, Spelling{"<Alt><Shift>Tab", 2},
        Spelling{"<SHIFT><Mod1>Above_Tab", 2}, Spelling{"<Alt>ISO_Left_Tab", 2},
        Spelling{"<Shift><Alt>ISO_Left_Tab", 2},
        // Neighbours that stay the user's.
        Spelling{"<Super>Tab", 0}, Spelling{"<Control><Alt>Tab", 0}, Spelling{"<Alt><Super>Tab", 0},
        Spelling{"<Primary><Alt>Tab", 0}, Spelling{"<Alt>F4", 0}, Spelling{"Tab", 0},
        Spelling{"<Shift>Tab", 0}, Spelling{"ISO_Left_Tab", 0}, Spelling{"<Alt>tab", 0},
        Spelling{"<Alt>Tabs", 0},
        // Not an accelerator at all.
        Spelling{"disabled", 0}, Spelling{"", 0}, Spelling{"<Alt", 0}, Spelling{"<Alt>", 0},
        Spelling{"<>Tab", 0}));

} // namespace
