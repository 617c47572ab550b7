#pragma once

#include "Bundles/DesktopFileBundles.h"
#include "Helpers/System/AppListProvider.h"
#include "Tests/Support/TemporaryDirectory.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>

namespace ferrow::testing {

// Installed apps as the product finds them: desktop files in a temporary data folder, read by
// the real catalogue and app list. Scans run where `background` runs them (at once by default).
class DesktopAppCatalogue {
public:
    explicit DesktopAppCatalogue(AppListProvider::Background background = runAtOnce())
        : provider_(
              bundles_, AppListProvider::defaultRoots(), [this] { return running; },
              std::move(background)) {}

    static AppListProvider::Background runAtOnce() {
        return [](AppListProvider::Job job) { job(); };
    }

    // "<id>.desktop" with this Name line's value, escaped as the format writes it ("\n").
    void add(const std::string& id, const std::string& name) const {
        std::filesystem::create_directories(folder());
        std::ofstream(folder() / (id + ".desktop"), std::ios::binary)
            << "[Desktop Entry]\nType=Application\nName=" << name << "\nExec=" << id << "\n";
    }

    const AppListing& listing() const { return provider_; }
    const AppListProvider& provider() const { return provider_; }
    // The desktop files as bundles, for a composition root that lists them itself.
    const platform::bundles::Bundles& bundles() const { return bundles_; }
    std::filesystem::path folder() const { return directory_ / "applications"; }

    // The bundle identifiers that read as running.
    std::set<std::string> running;

private:
    TemporaryDirectory directory_;
    platform::bundles::DesktopFileBundles bundles_{{directory_ / "applications"}, ""};
    AppListProvider provider_;
};

} // namespace ferrow::testing
