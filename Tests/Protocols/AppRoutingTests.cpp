// A router held weakly forwards while its implementer lives and does nothing after.

#include "Protocols/AppRouting.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace ferrow;

namespace {

// Each call becomes one string with its argument after a colon, so a single comparison covers
// both: editRule for com.apple.mail records "rule:com.apple.mail", and editRule with nullopt
// records plain "rule".
class RecordingRouter final : public AppRouting {
public:
    std::vector<std::string> calls;

    void openSettings(std::optional<SettingsSection> section) override {
        calls.push_back(section ? "settings:" + std::string(rawValue(*section)) : "settings");
    }
    void openOnboarding() override { calls.push_back("onboarding"); }
    void openScreenRecordingSettings() override { calls.push_back("screenRecording"); }
    void openAccessibilitySettings() override { calls.push_back("accessibility"); }
    void openAutomationSettings() override { calls.push_back("automation"); }
    void editRule(std::optional<AppRule> rule) override {
        calls.push_back(rule ? "rule:" + rule->app.bundleID : "rule");
    }
};

// Ties a call to the string RecordingRouter records for it. perform takes the interface, so the
// same table runs against a WeakAppRouting that has a router, has lost it or never had one.
struct Operation {
    std::string call;
    std::function<void(AppRouting&)> perform;
};

AppRule ruleFor(std::string bundleID) {
    AppRule rule;
    rule.app = {bundleID, "Mail"};
    return rule;
}

// An operation without a row here goes untested by both tests below. Operations with an optional
// argument have two rows, one with a value and one with nullopt.
const std::vector<Operation>& operations() {
    static const std::vector<Operation> all{
        {"settings", [](AppRouting& r) { r.openSettings(std::nullopt); }},
        {"settings:Rules", [](AppRouting& r) { r.openSettings(SettingsSection::rules); }},
        {"onboarding", [](AppRouting& r) { r.openOnboarding(); }},
        {"screenRecording", [](AppRouting& r) { r.openScreenRecordingSettings(); }},
        {"accessibility", [](AppRouting& r) { r.openAccessibilitySettings(); }},
        {"automation", [](AppRouting& r) { r.openAutomationSettings(); }},
        {"rule", [](AppRouting& r) { r.editRule(std::nullopt); }},
        {"rule:com.apple.mail", [](AppRouting& r) { r.editRule(ruleFor("com.apple.mail")); }},
    };
    return all;
}

TEST(WeakAppRouting, ForwardsEveryOperationWhileTheRouterLives) {
    auto router = std::make_shared<RecordingRouter>();
    WeakAppRouting weak(router);
    for (const auto& operation : operations()) {
        operation.perform(weak);
        EXPECT_EQ(router->calls.back(), operation.call);
    }
}

TEST(WeakAppRouting, EveryOperationIsANoOpOnceTheRouterIsGone) {
    auto router = std::make_shared<RecordingRouter>();
    WeakAppRouting weak(router);
    // This was the only strong reference, as weak does not own the router, so the recorder is
    // destroyed here.
    router.reset();
    for (const auto& operation : operations())
        operation.perform(weak); // AddressSanitizer reports a call into the gone router.
    // Built without a router at all, which has to act like one whose router has gone.
    WeakAppRouting never;
    for (const auto& operation : operations())
        operation.perform(never);
}

} // namespace
