/*
 * Joins the tab catalogue, the stored tab apps and the live automation permission into the rows of
 * a pane, and applies the pane's switches. The bundle ID is the key that ties the three together.
 * Rows are worked out on each read, so no row state has to be kept in step with the store. A
 * switch writes through the store, whose change announcement redraws the views; a permission
 * answer is no settings change, so it is announced separately.
 */
#include "Engine/Settings/TabsSettingsModel.h"

#include "Engine/Tabs/TabCatalog.h"
#include "Protocols/AppRouting.h"
#include "Protocols/SystemStateReading.h"

#include <algorithm>
#include <cassert>

namespace ferrow {

namespace {

// Compares the bundle ID alone, so a stored entry still counts when its other fields differ from
// the catalogue's.
bool holds(const std::vector<AppRef>& apps, const std::string& bundleID) {
    return std::any_of(apps.begin(), apps.end(),
                       [&](const AppRef& app) { return app.bundleID == bundleID; });
}

bool isAvailableInCatalog(const std::string& bundleID) {
    const auto& entries = TabCatalog::entries();
    return std::any_of(entries.begin(), entries.end(), [&](const TabCatalog::Entry& entry) {
        return entry.app.bundleID == bundleID && entry.availability == TabAvailability::available;
    });
}

std::optional<TabsAppRow::Status> statusOf(AutomationAccess access) {
    switch (access) {
    case AutomationAccess::allowed:
        return TabsAppRow::Status::allowed;
    case AutomationAccess::denied:
        return TabsAppRow::Status::notAllowed;
    case AutomationAccess::notDetermined:
        break;
    }
    return std::nullopt;
}

} // namespace

// The pane has no refresh signal of its own: it redraws for settings changes and announces the
// permission answers itself.
TabsSettingsModel::TabsSettingsModel(Dependencies dependencies)
    : SettingsPaneModel(dependencies.settings), router_(dependencies.router),
      permissions_(dependencies.permissions) {}

TabsSettingsModel::~TabsSettingsModel() = default;

const std::vector<SettingsChoice<std::int64_t>>& TabsSettingsModel::perAppChoices() {
    static const auto choices = [] {
        std::vector<SettingsChoice<std::int64_t>> made;
        // The text is made from the value itself, so the two cannot drift apart: a count of 5
        // would read "5 most recent".
        for (const auto count : FerrowSettings::tabsPerAppChoices)
            made.push_back({count, std::to_string(count) + " most recent"});
        return made;
    }();
    return choices;
}

const std::vector<SettingsChoice<TabPlacement>>& TabsSettingsModel::placementChoices() {
    static const std::vector<SettingsChoice<TabPlacement>> choices{
        {TabPlacement::afterPrevious, "After the previous window"},
        {TabPlacement::searchOnly, "Only in search"},
    };
    return choices;
}

std::vector<TabsAppRow> TabsSettingsModel::rows() const {
    checkThread();
    const auto tabApps = settings().tabApps;
    std::vector<TabsAppRow> rows;
    for (const auto& entry : TabCatalog::entries()) {
        // A stored app that the catalogue does not offer as available shows as off, although its
        // entry stays in the settings.
        const bool isOn =
            entry.availability == TabAvailability::available && holds(tabApps, entry.app.bundleID);
        rows.push_back({.app = entry.app,
                        .availability = entry.availability,
                        .isOn = isOn,
                        .status = isOn ? statusOf(permissions_.automationAccess(entry.app.bundleID))
                                       : std::nullopt});
    }
    return rows;
}

void TabsSettingsModel::setTabs(bool on, const AppRef& app) {
    checkThread();
    if (!isAvailableInCatalog(app.bundleID))
        return;
    // Without this check, switching on an app that is already listed would append it twice and ask
    // for the permission again.
    const bool isOn = holds(settings().tabApps, app.bundleID);
    if (on == isOn)
        return;
    if (!on) {
        store().update([&](FerrowSettings& settings) {
            std::erase_if(settings.tabApps,
                          [&](const AppRef& entry) { return entry.bundleID == app.bundleID; });
        });
        return;
    }
    // Written before asking, so a second switch while the prompt is up finds the app on.
    store().update([&](FerrowSettings& settings) { settings.tabApps.push_back(app); });
    // The answer's flag is ignored because rows() looks the permission up again. The callback may
    // outlive the model, so it holds alive_ weakly and tests it before touching any member.
    permissions_.requestAutomation(app.bundleID, [this, alive = std::weak_ptr<int>(alive_)](bool) {
        if (!alive.lock())
            return;
        objectWillChange.send();
    });
}

void TabsSettingsModel::openAutomationSettings() {
    checkThread();
    router_.openAutomationSettings();
}

void TabsSettingsModel::checkThread() const {
    assert(std::this_thread::get_id() == thread_ && "TabsSettingsModel is main-thread only");
}

} // namespace ferrow
