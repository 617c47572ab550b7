#pragma once

#include "Bundles/Bundles.h"
#include "Protocols/AppListing.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ferrow::platform::workspace {
class Workspace;
}

namespace ferrow {

// Lists the apps of the application folders from their bundles' information dictionaries.
// Holds no mutable state: calls are independent and may overlap; nothing is cached.
class AppListProvider final : public AppListing {
public:
    using RunningBundleIDs = std::function<std::set<std::string>()>;
    using Job = std::function<void()>;
    // Runs a job off the main thread.
    using Background = std::function<void(Job)>;

    // The bundles, and what `runningBundleIDs` reads, must outlive every scan under way.
    AppListProvider(const platform::bundles::Bundles& bundles,
                    std::vector<std::filesystem::path> roots, RunningBundleIDs runningBundleIDs,
                    Background background = defaultBackground());

    // "/Applications", "/System/Applications", then "Applications" in the home folder.
    static std::vector<std::filesystem::path> defaultRoots();
    // The bundle identifiers of the running applications; those without one are skipped.
    static RunningBundleIDs
    workspaceRunningBundleIDs(const platform::workspace::Workspace& workspace);
    // The global user-initiated queue.
    static Background defaultBackground();

    void installedApps(Completion completion) const override;

    // The whole scan, on the calling thread.
    std::vector<InstalledApp> scan() const;
    // The root's bundles: its entries named "*.app", and those of its sub-folders.
    std::vector<platform::bundles::DirectoryEntry>
    appBundles(const std::filesystem::path& root) const;
    // Nothing for a bundle that is left out.
    std::optional<AppRef> appRef(const platform::bundles::DirectoryEntry& bundle) const;

    const std::vector<std::filesystem::path> roots;
    const RunningBundleIDs runningBundleIDs;

private:
    const platform::bundles::Bundles& bundles_;
    const Background background_;
};

} // namespace ferrow
