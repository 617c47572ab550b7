/*
 * Checks the simulated desktop's permissions, pointer, display options and secure input. Tests set
 * state on the desktop and read it back through the services that client code would use, so they
 * show that both sides share one state. Where a call would show the user something, the desktop's
 * log is counted. The automation and trust rules are tables, with each row run as a test of its
 * own on a fresh desktop.
 */
#include "Tests/Support/SimulatedDesktopHarness.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace ferrow::platform::simulated {
namespace {

namespace pm = permissions;
using ferrow::testing::SimulatedDesktopHarness;

constexpr const char* safari = "com.apple.Safari";

class SystemStateTest : public ::testing::Test {
protected:
    SystemStateTest()
        : harness(SceneBuilder()
                      .display("Main", {{0, 0}, {1440, 900}})
                      .display("Side", {{1440, 0}, {1920, 1080}})
                      .app(501, safari, "Safari")
                      .build()) {}

    pm::Permissions& permissions() { return harness.desktop.services().permissions; }

    // Asks about the target as a whole, with wildcards for the event class and event id. With ask
    // false, an undecided target is reported as such and the prompt answer is not used.
    pm::OSStatus determine(const std::string& bundleID, bool ask) {
        return permissions().determinePermissionToAutomateTarget({bundleID}, pm::typeWildCard,
                                                                 pm::typeWildCard, ask);
    }

    SimulatedDesktopHarness harness;
};

struct AutomationRow {
    const char* name;
    const char* bundleID;
    // Empty means the user has not decided yet, which differs from a stored refusal.
    std::optional<pm::OSStatus> decided;
    bool ask;
    bool promptAllows;
    pm::OSStatus answer;
    pm::OSStatus answerAfterwards; // asked again without asking the user
};

class Automation : public SystemStateTest, public ::testing::WithParamInterface<AutomationRow> {};

// The order of the rules matters. A target that is not running gives procNotFound even if it was
// allowed, then a stored decision is returned as it is, and the prompt counts only for an
// undecided target when asking is permitted.
TEST_P(Automation, AnswersByRunningStateDecisionAndPrompt) {
    const auto& row = GetParam();
    harness.desktop.permissions().setAutomation(row.bundleID, row.decided);
    harness.desktop.permissions().setAutomationPromptAnswer(row.promptAllows);
    EXPECT_EQ(determine(row.bundleID, row.ask), row.answer);
    // The second call may not ask, so it shows whether the first one stored the user's choice. In
    // UserAllowsWhenAsked it gives noErr; had the choice been lost, it would be
    // errAEEventWouldRequireUserConsent.
    EXPECT_EQ(determine(row.bundleID, false), row.answerAfterwards);
}

// The row names become part of the test names, so they must be unique and made of letters, digits
// or underscores. RefusedEarlier sets a prompt that would allow, to prove that a stored refusal is
// not asked about again.
INSTANTIATE_TEST_SUITE_P(
    Rows, Automation,
    ::testing::Values(
        AutomationRow{"NotRunning", "com.google.Chrome", pm::noErr, true, true, pm::procNotFound,
                      pm::procNotFound},
        AutomationRow{"AllowedEarlier", safari, pm::noErr, false, false, pm::noErr, pm::noErr},
        AutomationRow{"RefusedEarlier", safari, pm::errAEEventNotPermitted, true, true,
                      pm::errAEEventNotPermitted, pm::errAEEventNotPermitted},
        AutomationRow{"AnyOtherStatusAsItIs", safari, -1712, false, true, -1712, -1712},
        AutomationRow{"UndecidedWithoutAsking", safari, std::nullopt, false, true,
                      pm::errAEEventWouldRequireUserConsent, pm::errAEEventWouldRequireUserConsent},
        AutomationRow{"UserAllowsWhenAsked", safari, std::nullopt, true, true, pm::noErr,
                      pm::noErr},
        AutomationRow{"UserRefusesWhenAsked", safari, std::nullopt, true, false,
                      pm::errAEEventNotPermitted, pm::errAEEventNotPermitted}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SystemStateTest, NoDescriptorWithoutABundleIdentifier) {
    EXPECT_FALSE(permissions().appleEventDescriptor(""));
    EXPECT_EQ(permissions().appleEventDescriptor(safari), pm::AEAddressDesc{safari});
}

struct TrustRow {
    const char* name;
    bool trusted;
    cf::Dictionary options;
    // Whether exactly one prompt is expected in the log; otherwise there must be none.
    bool prompts;
};

class Trust : public SystemStateTest, public ::testing::WithParamInterface<TrustRow> {};

TEST_P(Trust, PromptOnlyWhenAskedAndNotTrusted) {
    const auto& row = GetParam();
    harness.desktop.setTrusted(row.trusted);
    // The answer is the current trust whether or not a prompt is shown, so prompting does not
    // grant anything by itself.
    EXPECT_EQ(permissions().isProcessTrustedWithOptions(row.options), row.trusted);
    EXPECT_EQ(permissions().isProcessTrusted(), row.trusted);
    EXPECT_EQ(harness.desktop.services().accessibility.isProcessTrusted(), row.trusted);
    // Counted after all three checks, so the two calls without options must not add a prompt of
    // their own.
    EXPECT_EQ(harness.desktop.log().count("AXIsProcessTrustedWithOptions", "prompt"),
              row.prompts ? 1u : 0u);
}

// The option's value decides as well as its presence: the number 1 counts as true, but the text
// "yes" does not, and a missing key means no prompt.
INSTANTIATE_TEST_SUITE_P(
    Rows, Trust,
    ::testing::Values(
        TrustRow{"UntrustedWithPrompt", false, {{pm::kAXTrustedCheckOptionPrompt, true}}, true},
        TrustRow{"TrustedWithPrompt", true, {{pm::kAXTrustedCheckOptionPrompt, true}}, false},
        TrustRow{"PromptFalse", false, {{pm::kAXTrustedCheckOptionPrompt, false}}, false},
        TrustRow{"PromptAsNumber", false, {{pm::kAXTrustedCheckOptionPrompt, 1}}, true},
        TrustRow{"PromptAsText", false, {{pm::kAXTrustedCheckOptionPrompt, "yes"}}, false},
        TrustRow{"NoOptions", false, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SystemStateTest, ScreenRecordingIsGrantedUntilTakenAway) {
    EXPECT_TRUE(permissions().preflightScreenCaptureAccess());
    harness.desktop.setScreenRecording(false);
    EXPECT_FALSE(permissions().preflightScreenCaptureAccess());
    EXPECT_FALSE(permissions().requestScreenCaptureAccess());
    // The content is ignored here; the call is made for its log entry, which is counted below.
    permissions().getShareableContent(true, true);
    // The count is one although access was also preflighted twice, so preflighting must not be
    // logged as a request.
    EXPECT_EQ(harness.desktop.log().count("CGRequestScreenCaptureAccess"), 1u);
    EXPECT_EQ(harness.desktop.log().count("SCShareableContent"), 1u);
    EXPECT_TRUE(harness.desktop.services().permissions.isProcessTrusted())
        << "the two permissions are apart";
}

TEST_F(SystemStateTest, PointerRestsAtTheMainDisplaysCentreUntilMoved) {
    auto& pointer = harness.desktop.services().pointer;
    // Half of 1440 by 900 gives 720, 450. The second display has no influence on it.
    EXPECT_EQ(pointer.mouseLocation(), (cf::Point{720, 450}));
    // This point is the origin of the Side display, so the pointer may leave the main one.
    harness.desktop.setPointer({1440, 0});
    EXPECT_EQ(pointer.mouseLocation(), (cf::Point{1440, 0}));
}

TEST_F(SystemStateTest, DisplayOptionsAndSecureInputFollowTheDesktop) {
    // The services are copied once, before the changes, and must still report later values.
    // Reduced motion and increased contrast are set at different times to show that neither
    // switches the other.
    auto services = harness.desktop.services();
    EXPECT_FALSE(services.displayOptions.accessibilityDisplayShouldReduceMotion());
    EXPECT_FALSE(services.displayOptions.accessibilityDisplayShouldIncreaseContrast());
    EXPECT_FALSE(services.secureInput.isSecureEventInputEnabled());
    harness.desktop.setReduceMotion(true);
    harness.desktop.setSecureInput(true);
    EXPECT_TRUE(services.displayOptions.accessibilityDisplayShouldReduceMotion());
    EXPECT_FALSE(services.displayOptions.accessibilityDisplayShouldIncreaseContrast());
    EXPECT_TRUE(services.secureInput.isSecureEventInputEnabled());
    harness.desktop.setIncreaseContrast(true);
    EXPECT_TRUE(services.displayOptions.accessibilityDisplayShouldIncreaseContrast());
}

} // namespace
} // namespace ferrow::platform::simulated
