#pragma once

#include "Engine/Settings/SettingsChoice.h"
#include "Engine/Settings/SettingsPaneModel.h"
#include "Models/SettingsEnums.h"

#include <string>
#include <vector>

namespace ferrow {

class AppListModel;

// The Windows pane: which windows the switcher lists (desktops, displays, minimised windows,
// hidden apps, apps without windows), what a switch brings forward, where the panel opens, and
// which apps never show. Each control writes its field through the pane base; the texts that
// follow a value are read from the store on each call. Main thread only.
class WindowsSettingsModel final : public SettingsPaneModel {
public:
    // Each must outlive the model.
    struct Dependencies {
        SettingsStore& settings;
        // The editable list over `FerrowSettings::neverShow`, kept by the window's model set.
        AppListModel& neverShow;
    };

    // One switch of the pane: its identifier, title, caption and the field it writes.
    struct Toggle {
        std::string id;
        std::string title;
        std::string caption;
        bool FerrowSettings::*field = nullptr;
        friend bool operator==(const Toggle&, const Toggle&) = default;
    };

    explicit WindowsSettingsModel(Dependencies dependencies);

    // One entry per case, in declaration order; made once.
    static const std::vector<SettingsChoice<SpacesScope>>& spacesChoices();
    static const std::vector<SettingsChoice<DisplaysScope>>& displaysChoices();
    static const std::vector<SettingsChoice<PanelDisplay>>& panelDisplayChoices();

    // The Show section's switches, in order; their captions are fixed.
    static const std::vector<Toggle>& showToggles();
    // The one switch of When Switching, with the caption for the stored value.
    Toggle focusOnlyChosenToggle() const;

    // The notes under the pickers, for the stored values.
    std::string spacesNote() const;
    std::string displaysNote() const;
    std::string panelDisplayNote() const;
    static std::string neverShowFooter();

    AppListModel& neverShow() const { return neverShow_; }

private:
    AppListModel& neverShow_;
};

} // namespace ferrow
