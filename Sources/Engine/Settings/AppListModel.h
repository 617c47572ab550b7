#pragma once

#include "Engine/Settings/SettingsPaneModel.h"
#include "Models/AppRef.h"
#include "Protocols/AppListing.h"

#include <memory>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace ferrow {

namespace platform {
class MainQueue;
}

// One list of apps in the settings (the pins, or the apps never shown), as its chips, rows and
// app picker edit it. It reads the list from the store on every access and writes it through the
// store's update path; next to it, it keeps the installed apps as last loaded, for the picker.
// Re-announces every store change and each new catalogue. Main thread only.
class AppListModel final : public SettingsPaneModel {
public:
    using Field = std::vector<AppRef> FerrowSettings::*;
    using Selection = std::unordered_set<std::string>;

    // One app of the catalogue or of the picker, as the installed-app listing gives it.
    using Entry = InstalledApp;

    // All must outlive the model. The listing answers off the main thread; its answer comes
    // back through `mainQueue`.
    struct Dependencies {
        SettingsStore& settings;
        const AppListing& appList;
        // `&FerrowSettings::pins` or `&FerrowSettings::neverShow`.
        Field field;
        platform::MainQueue& mainQueue;
    };

    explicit AppListModel(Dependencies dependencies);
    ~AppListModel() override;

    // The list now, in its stored order.
    std::vector<AppRef> apps() const;
    // The bundle identifiers of the list's apps.
    Selection selection() const;
    // The installed apps of the last load to finish; empty until one has.
    const std::vector<Entry>& catalog() const { return catalog_; }

    // Starts a scan. Each scan that finishes replaces the catalogue, even with an empty one, and
    // announces: of overlapping loads the last to finish wins. An answer arriving after the model
    // is gone is dropped.
    void loadCatalog();

    // The picker's rows over the catalogue and the list now.
    std::vector<Entry> pickerEntries() const;
    // The catalogue's apps, the first of each bundle identifier, then the list's apps it lacks
    // (not running, with their stored names), sorted stably by name with the shared collator.
    static std::vector<Entry> pickerEntries(const std::vector<Entry>& catalog,
                                            const std::vector<AppRef>& current);
    // The ticked apps of `current` in their order, then the ticked entries in theirs; each
    // bundle identifier once.
    static std::vector<AppRef> merged(const std::vector<AppRef>& current,
                                      const Selection& selection,
                                      const std::vector<Entry>& entries);

    // Writes the list the picker's ticked set gives; the same list writes nothing.
    void apply(const Selection& selection);
    // Removes every entry with the app's bundle identifier, whatever its name; an app that is
    // not in the list changes and announces nothing.
    void remove(const AppRef& app);

private:
    void checkThread() const;

    const AppListing& appList_;
    const Field field_;
    platform::MainQueue& mainQueue_;
    std::vector<Entry> catalog_;
    // Answers of scans hold it weakly and are dropped once the model is gone.
    std::shared_ptr<AppListModel*> alive_;
    std::thread::id thread_ = std::this_thread::get_id();
};

} // namespace ferrow
