/*
 * Edits one list of the settings record, chosen by a member pointer, so the same code serves
 * whichever list `field_` names. Reads copy the list out of a store snapshot, and writes go
 * through the store's update closure. The picker's row building and merging are delegated to
 * AppPickerRows, which gets the loaded catalogue and the current list. Loading a catalogue is
 * asynchronous and only replaces `catalog_`; it leaves the settings alone.
 */
#include "Engine/Settings/AppListModel.h"

#include "Engine/Settings/AppPickerRows.h"
#include "Engine/Settings/LoadInstalledApps.h"

#include <cassert>
#include <utility>

namespace ferrow {

AppListModel::AppListModel(Dependencies dependencies)
    : SettingsPaneModel(dependencies.settings), appList_(dependencies.appList),
      field_(dependencies.field), mainQueue_(dependencies.mainQueue),
      alive_(std::make_shared<AppListModel*>(this)) {}

AppListModel::~AppListModel() {
    checkThread();
}

void AppListModel::checkThread() const {
    // Compares with the thread that constructed the model; with NDEBUG defined the check vanishes.
    assert(std::this_thread::get_id() == thread_ && "the app list model is main-thread only");
}

std::vector<AppRef> AppListModel::apps() const {
    // Returns a copy made while the snapshot is still held, so a later store update cannot change
    // it under the caller.
    return store().snapshot().get()->*field_;
}

AppListModel::Selection AppListModel::selection() const {
    Selection identifiers;
    for (const auto& app : apps())
        identifiers.insert(app.bundleID);
    return identifiers;
}

void AppListModel::loadCatalog() {
    checkThread();
    loadInstalledApps(appList_, mainQueue_, alive_, [this](std::vector<InstalledApp> apps) {
        // Announced before the assignment, so an observer that reads the catalogue during the send
        // still gets the old one.
        objectWillChange.send();
        catalog_ = std::move(apps);
    });
}

std::vector<AppListModel::Entry> AppListModel::pickerEntries() const {
    return pickerEntries(catalog_, apps());
}

std::vector<AppListModel::Entry> AppListModel::pickerEntries(const std::vector<Entry>& catalog,
                                                             const std::vector<AppRef>& current) {
    return AppPickerRows::entries(catalog, current);
}

std::vector<AppRef> AppListModel::merged(const std::vector<AppRef>& current,
                                         const Selection& selection,
                                         const std::vector<Entry>& entries) {
    return AppPickerRows::merged(
        current, [&](const std::string& bundleID) { return selection.contains(bundleID); }, entries,
        AppPickerRows::Repeats::collapsed);
}

void AppListModel::apply(const Selection& selection) {
    checkThread();
    // Merges over the picker's rows, not the bare catalogue. With A and B stored and B and C
    // ticked, the result is B, C; a ticked identifier found in neither list nor rows adds nothing.
    auto list = merged(apps(), selection, pickerEntries());
    store().update([&](FerrowSettings& settings) { settings.*field_ = std::move(list); });
}

void AppListModel::remove(const AppRef& app) {
    checkThread();
    // The store compares the record, so removing an app that is not there announces nothing.
    store().update([&](FerrowSettings& settings) {
        std::erase_if(settings.*field_,
                      [&](const AppRef& stored) { return stored.bundleID == app.bundleID; });
    });
}

} // namespace ferrow
