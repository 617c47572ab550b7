/*
 * Stands in for the system's permission checks: a test sets the answers in plain fields, and the
 * counters and the list show what the code under test asked for. Requests change no answer, so a
 * test that wants access granted after a request edits the fields itself.
 */
#pragma once

#include "Protocols/SystemStateReading.h"

#include <map>
#include <string>
#include <vector>

namespace ferrow::testing {

// Answers what the test set; records the requests. An automation request completes at once with
// whether the bundle's access is `allowed`.
class FakePermissions final : public PermissionChecking {
public:
    Permissions granted;
    std::map<std::string, AutomationAccess> automation;
    mutable int reads = 0;
    int accessibilityRequests = 0;
    int screenRecordingRequests = 0;
    std::vector<std::string> automationRequests;

    Permissions current() const override {
        ++reads;
        return granted;
    }
    void requestAccessibility() override { ++accessibilityRequests; }
    void requestScreenRecording() override { ++screenRecordingRequests; }
    AutomationAccess automationAccess(const std::string& bundleID) const override {
        auto found = automation.find(bundleID);
        return found == automation.end() ? AutomationAccess::notDetermined : found->second;
    }
    void requestAutomation(const std::string& bundleID,
                           std::function<void(bool)> completion) override {
        automationRequests.push_back(bundleID);
        // Runs before this call returns; a bundle without an entry reads as notDetermined and so
        // reports false.
        completion(automationAccess(bundleID) == AutomationAccess::allowed);
    }
};

} // namespace ferrow::testing
