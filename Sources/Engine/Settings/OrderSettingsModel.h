#pragma once

#include "Engine/Settings/AppListModel.h"
#include "Engine/Settings/SettingsChoice.h"
#include "Engine/Settings/SettingsPaneModel.h"
#include "Models/AppRef.h"
#include "Models/SettingsEnums.h"

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace ferrow {

// The Order pane: how the switcher arranges its windows, where a quick tap goes, how many
// learned suggestions show, how long a visit must last to count, and the pinned apps in their
// order. Every value is read from the store when asked; each control writes one field through
// the pane base. Main thread only.
class OrderSettingsModel final : public SettingsPaneModel {
public:
    // Each must outlive the model; the pin list edits the settings' pins in the same store.
    struct Dependencies {
        SettingsStore& settings;
        AppListModel& pinList;
    };

    explicit OrderSettingsModel(Dependencies dependencies);

    // One entry per case or offered value, in declaration order; made once.
    static const std::vector<SettingsChoice<ArrangeMode>>& arrangeChoices();
    static const std::vector<SettingsChoice<FirstStop>>& firstStopChoices();
    static const std::vector<SettingsChoice<std::int64_t>>& likelyNextChoices();
    static const std::vector<SettingsChoice<std::int64_t>>& briefVisitChoices();

    // The notes under the pickers, for the stored values.
    std::string arrangeNote() const;
    std::string firstStopNote() const;

    Binding<std::int64_t> likelyNextBinding();

    AppListModel& pinList() const { return pinList_; }
    std::vector<AppRef> pins() const;

    // The picker's Done: the ticked pins stay in their order, newly ticked apps follow by name,
    // unticked ones are unpinned. The same pins write nothing.
    void applyPins(const AppListModel::Selection& selection);
    // Swaps the first pin equal to `app` (identifier and name) with the one `offset` places
    // away; an app that is not pinned, or a move past either end, changes nothing.
    void movePin(const AppRef& app, int offset);

private:
    void checkThread() const;

    AppListModel& pinList_;
    std::thread::id thread_ = std::this_thread::get_id();
};

} // namespace ferrow
