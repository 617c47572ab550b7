#pragma once

#include "Engine/Switcher/SwitcherViewModel.h"
#include "Engine/Switcher/ThumbnailStore.h"
#include "Protocols/AppRouting.h"
#include "Store/SettingsStore.h"
#include "Tests/Support/CountingUserDefaults.h"
#include "Tests/Support/FakePermissions.h"
#include "Tests/Support/SessionHarness.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace ferrow::testing {

// Keeps every request until the test answers it, as a capture in flight.
class HeldThumbnailProvider final : public ThumbnailProviding {
public:
    struct Request {
        WindowNumber window;
        PixelSize size;
        std::function<void(Thumbnail)> completion;
    };
    std::vector<Request> requests;
    std::size_t answered = 0;

    void thumbnail(WindowNumber window, PixelSize maxPixelSize,
                   std::function<void(Thumbnail)> completion) override {
        requests.push_back({window, maxPixelSize, std::move(completion)});
    }
    std::vector<WindowNumber> windows() const {
        std::vector<WindowNumber> result;
        for (const auto& request : requests)
            result.push_back(request.window);
        return result;
    }
};

inline Thumbnail picture(std::uint32_t colour) {
    return std::make_shared<const platform::cg::CGImage>(
        platform::cg::CGImage{1, 1, std::vector<std::uint32_t>{colour}});
}

// Records every call, in the session harness's journal: "editRule:<bundle>" ("editRule:-" for a
// blank rule), "openSettings:<section>" ("openSettings:-"), "openScreenRecordingSettings".
class RecordingRouter final : public AppRouting {
public:
    explicit RecordingRouter(std::vector<std::string>& journal) : journal_(journal) {}
    std::vector<std::optional<AppRule>> editedRules;

    void openSettings(std::optional<SettingsSection> section) override {
        journal_.push_back("openSettings:" +
                           (section ? std::string(rawValue(*section)) : std::string("-")));
    }
    void openOnboarding() override { journal_.push_back("openOnboarding"); }
    void openScreenRecordingSettings() override {
        journal_.push_back("openScreenRecordingSettings");
    }
    void openAccessibilitySettings() override { journal_.push_back("openAccessibilitySettings"); }
    void openAutomationSettings() override { journal_.push_back("openAutomationSettings"); }
    void editRule(std::optional<AppRule> rule) override {
        journal_.push_back("editRule:" + (rule ? rule->app.bundleID : std::string("-")));
        editedRules.push_back(std::move(rule));
    }

private:
    std::vector<std::string>& journal_;
};

// A view model over a real session (on the session harness's fakes), a real settings store over
// in-memory defaults, a real thumbnail store over a held provider, fake permissions and a
// recording router. The session's journal also gets "block:<from>><to>" for each block.
struct ViewModelHarness {
    SessionHarness h;
    CountingUserDefaults defaults;
    SettingsStore settings{defaults};
    HeldThumbnailProvider provider;
    ThumbnailStore thumbnails{provider, h.queue};
    FakePermissions permissions;
    bool resting = false;
    std::optional<std::unordered_set<WindowNumber>> live;
    // Probabilities by "from>to"; a pair that is absent answers none.
    std::map<std::string, double> probabilities;
    std::optional<double> scale;
    std::shared_ptr<RecordingRouter> router = std::make_shared<RecordingRouter>(h.journal);
    std::unique_ptr<SwitcherViewModel> model;

    ViewModelHarness() {
        permissions.granted = {true, true};
        model = std::make_unique<SwitcherViewModel>(dependencies());
    }

    SwitcherViewModel::Dependencies dependencies() {
        return {
            .session = *h.session,
            .settings = settings,
            .thumbnails = thumbnails,
            .permissions = permissions,
            .isResting = [this] { return resting; },
            .liveWindows = [this] { return live; },
            .probability = [this](const AppPair& pair) -> std::optional<double> {
                auto found = probabilities.find(pair.from + ">" + pair.to);
                if (found == probabilities.end())
                    return std::nullopt;
                return found->second;
            },
            .block =
                [this](const AppPair& pair) {
                    h.journal.push_back("block:" + pair.from + ">" + pair.to);
                },
            .router = router,
            .backingScale = [this] { return scale.value_or(0); },
        };
    }

    void change(const std::function<void(FerrowSettings&)>& edit) { settings.update(edit); }

    // A held shortcut session on `switcher`, past the show delay.
    void show(const SwitcherConfig& switcher = SwitcherConfig::allWindows(),
              ModifierSet held = ModifierSet::command) {
        h.keys.modifiers = held;
        h.session->trigger(switcher);
        h.wait(1);
    }

    // Answers each capture in turn, as the provider would, until the load stops asking.
    void answerCaptures() {
        while (provider.answered < provider.requests.size()) {
            auto& request = provider.requests[provider.answered++];
            request.completion(picture(request.window));
            runUntilIdle(h.queue);
        }
    }
};

} // namespace ferrow::testing
