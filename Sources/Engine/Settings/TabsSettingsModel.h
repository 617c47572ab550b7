#pragma once

#include "Engine/Settings/SettingsChoice.h"
#include "Engine/Settings/SettingsPaneModel.h"
#include "Models/AppRef.h"
#include "Models/SettingsEnums.h"
#include "Models/TabInfo.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ferrow {

class AppRouting;
class PermissionChecking;

// One app of the tab catalogue as the Tabs pane lists it, worked out afresh on each read.
struct TabsAppRow {
    // The automation permission of an app that is on.
    enum class Status { allowed, notAllowed };

    AppRef app;
    TabAvailability availability = TabAvailability::available;
    bool isOn = false;
    // None while the app is off, or while its permission is not decided yet.
    std::optional<Status> status;

    const std::string& id() const { return app.bundleID; }
    friend bool operator==(const TabsAppRow&, const TabsAppRow&) = default;
};

// The Tabs pane: whether tabs are listed, how many per app, where they appear, and for which
// apps of the catalogue they are read. Switching an app on writes it to the settings first and
// only then asks for its automation permission, whose answer the rows read again. Main thread
// only.
class TabsSettingsModel final : public SettingsPaneModel {
public:
    // Each must outlive the model; a permission answer that comes later finds nothing.
    struct Dependencies {
        SettingsStore& settings;
        AppRouting& router;
        PermissionChecking& permissions;
    };

    explicit TabsSettingsModel(Dependencies dependencies);
    ~TabsSettingsModel() override;

    // Made once, in the order of the settings' own choices.
    static const std::vector<SettingsChoice<std::int64_t>>& perAppChoices();
    static const std::vector<SettingsChoice<TabPlacement>>& placementChoices();

    // One row per catalogue entry, in catalogue order; the permission is read without asking.
    std::vector<TabsAppRow> rows() const;

    // Nothing for an app the catalogue does not offer as available, or that is already as asked.
    // On: appends the app to the tab apps, then asks for automation and announces once answered.
    // Off: removes every entry of the app and asks nothing.
    void setTabs(bool on, const AppRef& app);
    void openAutomationSettings();

private:
    void checkThread() const;

    AppRouting& router_;
    PermissionChecking& permissions_;
    // An answer that arrives once the model is gone (its window closed) does nothing.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::thread::id thread_ = std::this_thread::get_id();
};

} // namespace ferrow
