/*
 * Two fixed tables, built on the first call and shared by reference from then on, so callers may
 * keep the references for the rest of the run.
 */
#include "Engine/Tabs/TabCatalog.h"

namespace ferrow {

const std::vector<TabCatalog::Entry>& TabCatalog::entries() {
    static const std::vector<Entry> list{
        {{"com.apple.Safari", "Safari"}, TabAvailability::available},
        {{"com.google.Chrome", "Chrome"}, TabAvailability::available},
        {{"com.microsoft.edgemac", "Edge"}, TabAvailability::available},
        {{"com.brave.Browser", "Brave"}, TabAvailability::available},
        {{"com.vivaldi.Vivaldi", "Vivaldi"}, TabAvailability::available},
        {{"com.apple.Terminal", "Terminal"}, TabAvailability::available},
        {{"company.thebrowser.Browser", "Arc"}, TabAvailability::notAvailable},
        {{"com.apple.finder", "Finder"}, TabAvailability::notAvailable},
        {{"org.mozilla.firefox", "Firefox"}, TabAvailability::notAvailable},
    };
    return list;
}

const std::vector<std::string>& TabCatalog::chromiumBundleIDs() {
    // Each id here must also stand as available in the entries above; Safari and Terminal are
    // available too but are left out of this list.
    static const std::vector<std::string> list{"com.google.Chrome", "com.microsoft.edgemac",
                                               "com.brave.Browser", "com.vivaldi.Vivaldi"};
    return list;
}

} // namespace ferrow
