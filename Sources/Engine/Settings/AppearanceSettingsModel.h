#pragma once

#include "Engine/Settings/SettingsChoice.h"
#include "Engine/Settings/SettingsPaneModel.h"
#include "Models/SettingsEnums.h"

#include <thread>
#include <vector>

namespace ferrow {

class AppRouting;
class PermissionChecking;

// The Appearance pane: the switcher's style, size and number keys, the application's light or
// dark appearance, the window highlight, and whether previews may use Screen Recording. Each
// control writes its field through the pane base; the grant is read when the model is made and
// each time the pane is shown, never polled. Main thread only.
class AppearanceSettingsModel final : public SettingsPaneModel {
public:
    // Each must outlive the model.
    struct Dependencies {
        SettingsStore& settings;
        PermissionChecking& permissions;
        AppRouting& router;
    };

    explicit AppearanceSettingsModel(Dependencies dependencies);

    // One entry per case, in declaration order; made once.
    static const std::vector<SettingsChoice<SwitcherStyle>>& styleChoices();
    static const std::vector<SettingsChoice<SwitcherSize>>& sizeChoices();
    static const std::vector<SettingsChoice<AppearanceMode>>& appearanceChoices();
    static const std::vector<SettingsChoice<HighlightColor>>& colourChoices();

    // Whether Screen Recording access was granted when last read.
    bool previewsAllowed() const { return previewsAllowed_; }

    // The pane came on screen, or its window became active again: what another process stored
    // and the grant are read again. Announces only a real change.
    void paneShown();
    // Asks for Screen Recording access; the pane shows the answer when it is next shown.
    void allowPreviews();

private:
    void checkThread() const;

    PermissionChecking& permissions_;
    AppRouting& router_;
    bool previewsAllowed_;
    std::thread::id thread_ = std::this_thread::get_id();
};

} // namespace ferrow
