// The permissions as the simulated desktop answers them: what is reported, what asks the user,
// and what runs in the background.

#include "Helpers/System/SystemPermissions.h"

#include "Tests/Support/SimulatedDesktopHarness.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace ferrow;
using namespace ferrow::testing;
namespace pm = platform::permissions;
namespace sim = platform::simulated;

namespace {

const std::string safari = "com.apple.Safari";
const std::string chrome = "com.google.Chrome";
// No app in the harness's scene has this bundle identifier.
const std::string notRunning = "com.example.Gone";

// Background jobs wait here until the test runs them.
struct PermissionsHarness {
    // The third argument stores a background job instead of running it, so a test can look at the
    // state between a request and its job. The lambda holds this, so the harness must stay where
    // it was built.
    PermissionsHarness()
        : h(sim::SceneBuilder().app(501, safari, "Safari").app(502, chrome, "Chrome").build()),
          permissions(h.desktop.permissions(), h.queue,
                      [this](SystemPermissions::Job job) { jobs.push_back(std::move(job)); }) {}

    void runJobs() {
        // The list is moved out first: a job that starts another one adds to the emptied member,
        // not to the vector being walked, and the new job waits for the next call.
        for (auto pending = std::move(jobs); auto& job : pending)
            job();
    }
    std::size_t calls(const char* function) { return h.desktop.log().count(function); }
    // Runs the request's background job and then the main queue.
    std::vector<bool> request(const std::string& bundleID) {
        // A vector shows a missing or repeated answer as well as a wrong one. The callback writes
        // to this local, so the main queue is settled before returning.
        std::vector<bool> answers;
        permissions.requestAutomation(bundleID, [&](bool allowed) { answers.push_back(allowed); });
        runJobs();
        h.settle();
        return answers;
    }

    SimulatedDesktopHarness h;
    // Declared before permissions, so it is destroyed after it and is there whenever the lambda
    // stores a job.
    std::vector<SystemPermissions::Job> jobs;
    SystemPermissions permissions;
};

} // namespace

TEST(SystemPermissions, CurrentReportsBothPermissionsIndependentlyWithoutAsking) {
    for (bool trusted : {false, true})
        for (bool screenRecording : {false, true}) {
            PermissionsHarness p;
            p.h.desktop.setTrusted(trusted);
            p.h.desktop.setScreenRecording(screenRecording);
            EXPECT_EQ(p.permissions.current(), (Permissions{trusted, screenRecording}))
                << trusted << screenRecording;
            // Reading must go round the call that can show the prompt, whether or not the process
            // is trusted.
            EXPECT_EQ(p.calls("AXIsProcessTrustedWithOptions"), 0u);
            EXPECT_EQ(p.calls("CGRequestScreenCaptureAccess"), 0u);
        }
}

TEST(SystemPermissions, RequestingAccessibilityShowsThePromptOnlyWhenNotTrusted) {
    for (bool trusted : {false, true}) {
        PermissionsHarness p;
        p.h.desktop.setTrusted(trusted);
        p.permissions.requestAccessibility();
        // The call itself is made once in both cases; what differs is the prompt. A trusted
        // process gives one call and no prompt, an untrusted one gives one call with the prompt.
        EXPECT_EQ(p.h.desktop.log().count("AXIsProcessTrustedWithOptions", "prompt"),
                  trusted ? 0u : 1u);
        EXPECT_EQ(p.calls("AXIsProcessTrustedWithOptions"), 1u);
    }
}

TEST(SystemPermissions, RequestingScreenRecordingWithAccessGrantedMakesNoRequestAndStartsNoTask) {
    PermissionsHarness p;
    p.h.desktop.setScreenRecording(true);
    p.permissions.requestScreenRecording();
    EXPECT_EQ(p.calls("CGRequestScreenCaptureAccess"), 0u);
    // With access already there, the query for the shareable content is not started either.
    EXPECT_TRUE(p.jobs.empty());
}

TEST(SystemPermissions, RequestingScreenRecordingAsksForTheShareableContentInTheBackground) {
    PermissionsHarness p;
    p.h.desktop.setScreenRecording(false);
    p.permissions.requestScreenRecording();
    // The access request is made during the call itself, while the content query waits in the job:
    // the counts are 1 and 0 here, and the second becomes 1 after runJobs.
    EXPECT_EQ(p.calls("CGRequestScreenCaptureAccess"), 1u);
    EXPECT_EQ(p.calls("SCShareableContent"), 0u) << "the call returns at once";
    ASSERT_EQ(p.jobs.size(), 1u);
    p.runJobs();
    EXPECT_EQ(p.calls("SCShareableContent"), 1u);
}

TEST(SystemPermissions, AutomationAccessIsAllowedOrDeniedOnlyForTheTwoDecidedCodes) {
    struct Row {
        const char* name;
        std::string bundleID;
        // Without a value the user has not decided yet.
        std::optional<pm::OSStatus> decided;
        AutomationAccess access;
    };
    // Just noErr and errAEEventNotPermitted count as decisions. A different status such as -50
    // stays undetermined, and so does a stored noErr when the app is not running, because there is
    // no process to ask about.
    for (const auto& row : std::vector<Row>{
             {"allowed", safari, pm::noErr, AutomationAccess::allowed},
             {"refused", safari, pm::errAEEventNotPermitted, AutomationAccess::denied},
             {"undecided", safari, std::nullopt, AutomationAccess::notDetermined},
             {"not running", notRunning, std::nullopt, AutomationAccess::notDetermined},
             {"not running though allowed before", notRunning, pm::noErr,
              AutomationAccess::notDetermined},
             {"another status", safari, -50, AutomationAccess::notDetermined},
             {"no descriptor for an empty id", "", std::nullopt, AutomationAccess::notDetermined},
         }) {
        PermissionsHarness p;
        p.h.desktop.permissions().setAutomation(row.bundleID, row.decided);
        EXPECT_EQ(p.permissions.automationAccess(row.bundleID), row.access) << row.name;
    }
}

TEST(SystemPermissions, AutomationAccessNeverAsksTheUser) {
    PermissionsHarness p;
    // The simulated prompt allows when no answer was set, as the next test shows. Had this first
    // call prompted, the second would return allowed.
    EXPECT_EQ(p.permissions.automationAccess(safari), AutomationAccess::notDetermined);
    EXPECT_EQ(p.permissions.automationAccess(safari), AutomationAccess::notDetermined)
        << "a prompt would have decided it";
}

TEST(SystemPermissions, RequestingAutomationAsksInTheBackgroundAndAnswersOnTheMainQueueOnce) {
    PermissionsHarness p;
    std::vector<bool> answers;
    p.permissions.requestAutomation(safari, [&](bool allowed) { answers.push_back(allowed); });
    // The answer passes through two stages that are checked apart: the system is asked when the
    // job runs, and the callback is called when the main queue is settled.
    EXPECT_EQ(p.calls("AEDeterminePermissionToAutomateTarget"), 0u);
    ASSERT_EQ(p.jobs.size(), 1u);
    p.runJobs();
    EXPECT_TRUE(answers.empty()) << "the answer comes through the main queue";
    p.h.settle();
    EXPECT_EQ(answers, std::vector<bool>{true});
    // The desktop keeps the prompt's answer, so a later reading finds the decision without a new
    // request.
    EXPECT_EQ(p.permissions.automationAccess(safari), AutomationAccess::allowed);
}

TEST(SystemPermissions, RequestingAutomationIsTrueOnlyWhenAllowed) {
    struct Row {
        const char* name;
        std::string bundleID;
        std::optional<pm::OSStatus> decided;
        // Set against the expected answer where the prompt must not matter: "allowed before" has
        // false here and still gives true, and "refused before" has true and still gives false.
        bool promptAllows;
        bool allowed;
    };
    for (const auto& row : std::vector<Row>{
             {"the user allows", chrome, std::nullopt, true, true},
             {"the user refuses", chrome, std::nullopt, false, false},
             {"allowed before", chrome, pm::noErr, false, true},
             {"refused before", chrome, pm::errAEEventNotPermitted, true, false},
             {"another status", chrome, -50, true, false},
             {"not running", notRunning, std::nullopt, true, false},
             {"no descriptor", "", std::nullopt, true, false},
         }) {
        // A new harness for each row, because an answer to the prompt is kept and would decide the
        // later rows for the same app.
        PermissionsHarness p;
        p.h.desktop.permissions().setAutomation(row.bundleID, row.decided);
        p.h.desktop.permissions().setAutomationPromptAnswer(row.promptAllows);
        // Comparing with a vector of one element also requires that there was exactly one answer.
        EXPECT_EQ(p.request(row.bundleID), std::vector<bool>{row.allowed}) << row.name;
    }
}
