/*
 * Turns folders of application bundles into one list sorted by name, with a single entry per
 * bundle identifier and a mark for running apps. installedApps passes a job to the background
 * runner, and the job calls scan on a temporary provider. scan walks the roots in order, collects
 * candidates through appBundles and lets appRef accept or reject each one. The order of the roots
 * matters, because the first bundle with a given identifier wins. A folder without a listing or a
 * bundle without a dictionary adds nothing, so a scan reports no errors.
 */
#include "Helpers/System/AppListProvider.h"

#include "Foundation/DispatchQueue.h"
#include "Foundation/FileSystem.h"
#include "Helpers/System/NameCollator.h"
#include "Workspace/Workspace.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace ferrow {

namespace bundles = platform::bundles;

namespace {

constexpr std::string_view appExtension = ".app";

// The name must be longer than the extension, so an entry called just ".app" (4 characters, not
// more than 4) is refused. The comparison is case-sensitive.
bool isAppBundle(const bundles::DirectoryEntry& entry) {
    return entry.name.size() > appExtension.size() && entry.name.ends_with(appExtension);
}

std::vector<bundles::DirectoryEntry> entries(const bundles::Bundles& bundles,
                                             const std::filesystem::path& folder) {
    // No listing is treated as an empty folder, so one absent root does not stop the others from
    // being scanned.
    return bundles.contentsOfDirectory(folder, {.skipsHiddenFiles = true})
        .value_or(std::vector<bundles::DirectoryEntry>{});
}

} // namespace

AppListProvider::AppListProvider(const bundles::Bundles& bundles,
                                 std::vector<std::filesystem::path> roots,
                                 RunningBundleIDs runningBundleIDs, Background background)
    : roots(std::move(roots)), runningBundleIDs(std::move(runningBundleIDs)), bundles_(bundles),
      background_(std::move(background)) {}

std::vector<std::filesystem::path> AppListProvider::defaultRoots() {
    return {"/Applications", "/System/Applications",
            platform::fs::homeDirectory() / "Applications"};
}

AppListProvider::RunningBundleIDs
AppListProvider::workspaceRunningBundleIDs(const platform::workspace::Workspace& workspace) {
    // The workspace is read at each call, so every scan sees the applications running at that
    // moment.
    return [&workspace] {
        std::set<std::string> identifiers;
        for (const auto& app : workspace.runningApplications()) {
            if (app.bundleIdentifier)
                identifiers.insert(*app.bundleIdentifier);
        }
        return identifiers;
    };
}

AppListProvider::Background AppListProvider::defaultBackground() {
    return [](Job job) {
        platform::DispatchQueue::global(platform::QualityOfService::userInitiated)
            .async(std::move(job));
    };
}

void AppListProvider::installedApps(Completion completion) const {
    // Copies, so that a scan under way does not depend on this provider staying alive.
    background_([bundles = &bundles_, roots = roots, running = runningBundleIDs,
                 completion = std::move(completion)] {
        // The temporary provider gets an empty background runner, which scan does not use; calling
        // installedApps on it would fail.
        AppListProvider provider(*bundles, roots, running, {});
        // The completion runs wherever the background runner put the job, not on the caller's
        // thread.
        completion(provider.scan());
    });
}

std::vector<InstalledApp> AppListProvider::scan() const {
    // Taken once before the folders are read, so all apps are judged by the same snapshot. Without
    // a source, every app counts as not running.
    auto running = runningBundleIDs ? runningBundleIDs() : std::set<std::string>{};
    std::vector<AppRef> apps;
    std::unordered_map<std::string, std::size_t> found;
    for (const auto& root : roots) {
        for (const auto& bundle : appBundles(root)) {
            auto app = appRef(bundle);
            // emplace changes nothing when the identifier is already known. With the default
            // roots, a copy in "/Applications" therefore hides one with the same identifier in the
            // home folder.
            if (!app || !found.emplace(app->bundleID, apps.size()).second)
                continue;
            apps.push_back(std::move(*app));
        }
    }
    const auto& collator = NameCollator::shared();
    // Stable, so apps whose names rank equal keep the order in which they were found.
    std::stable_sort(apps.begin(), apps.end(), [&](const AppRef& a, const AppRef& b) {
        return collator.before(a.name, b.name);
    });
    std::vector<InstalledApp> result;
    result.reserve(apps.size());
    for (auto& app : apps) {
        // Looked up before the next line moves the app, and its identifier with it, into the
        // result.
        bool isRunning = running.contains(app.bundleID);
        result.push_back({std::move(app), isRunning});
    }
    return result;
}

std::vector<bundles::DirectoryEntry>
AppListProvider::appBundles(const std::filesystem::path& root) const {
    std::vector<bundles::DirectoryEntry> found;
    for (auto& entry : entries(bundles_, root)) {
        // Tested before the directory case, since a bundle is a directory too. Under a root,
        // "Tools/A.app" is found but "Tools/More/B.app" is not.
        if (isAppBundle(entry)) {
            found.push_back(std::move(entry));
        } else if (entry.isDirectory.value_or(false)) {
            // One level down only; an app bundle is never looked into.
            for (auto& inner : entries(bundles_, entry.url)) {
                if (isAppBundle(inner))
                    found.push_back(std::move(inner));
            }
        }
    }
    return found;
}

std::optional<AppRef> AppListProvider::appRef(const bundles::DirectoryEntry& bundle) const {
    namespace cf = platform::cf;
    auto info = bundles_.infoDictionary(bundle.url);
    if (!info)
        return std::nullopt;
    auto text = [&](const char* key) {
        auto value = cf::lookup(*info, key);
        return value ? cf::stringValue(*value) : nullptr;
    };
    auto identifier = text(bundles::CFBundleIdentifier);
    // The identifier serves both to drop duplicates and to match running apps, so a bundle without
    // one cannot be listed.
    if (!identifier || identifier->empty())
        return std::nullopt;
    // Background-only apps are left out. The flag may be stored as a boolean or as text, hence the
    // separate test for "1".
    if (auto background = cf::lookup(*info, bundles::LSBackgroundOnly)) {
        auto flag = background->as<std::string>();
        if (cf::booleanValue(*background).value_or(false) || (flag && *flag == "1"))
            return std::nullopt;
    }
    // The display name comes first, then the bundle name, then the file name up to its last dot:
    // "My.Tool.app" gives "My.Tool".
    std::string name;
    if (auto display = text(bundles::CFBundleDisplayName))
        name = *display;
    else if (auto bundleName = text(bundles::CFBundleName))
        name = *bundleName;
    else
        name = bundle.name.substr(0, bundle.name.rfind('.'));
    return AppRef{*identifier, std::move(name)};
}

} // namespace ferrow
