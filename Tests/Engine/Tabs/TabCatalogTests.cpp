/*
 * Pins down the static tab catalog: which apps it lists, in what order, and whether each is
 * available. The Chromium list is checked against the full entry list, since the two must agree on
 * bundle IDs. Entry identity is tested apart from equality, because an ID has to be unique and
 * independent of the display name.
 */
#include "Engine/Tabs/TabCatalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace ferrow {
namespace {

TEST(TabCatalogTest, EntriesListAvailableAppsFirst) {
    using enum TabAvailability;
    // Vector equality compares position by position, so moving an entry fails this test just as
    // changing its name or availability does.
    const std::vector<TabCatalog::Entry> expected{
        {{"com.apple.Safari", "Safari"}, available},
        {{"com.google.Chrome", "Chrome"}, available},
        {{"com.microsoft.edgemac", "Edge"}, available},
        {{"com.brave.Browser", "Brave"}, available},
        {{"com.vivaldi.Vivaldi", "Vivaldi"}, available},
        {{"com.apple.Terminal", "Terminal"}, available},
        {{"company.thebrowser.Browser", "Arc"}, notAvailable},
        {{"com.apple.finder", "Finder"}, notAvailable},
        {{"org.mozilla.firefox", "Firefox"}, notAvailable},
    };
    EXPECT_EQ(TabCatalog::entries(), expected);
}

TEST(TabCatalogTest, ChromiumBrowsersAreAvailableEntries) {
    const std::vector<std::string> expected{"com.google.Chrome", "com.microsoft.edgemac",
                                            "com.brave.Browser", "com.vivaldi.Vivaldi"};
    EXPECT_EQ(TabCatalog::chromiumBundleIDs(), expected);
    for (const auto& id : TabCatalog::chromiumBundleIDs()) {
        const auto& entries = TabCatalog::entries();
        const auto entry = std::find_if(entries.begin(), entries.end(),
                                        [&](const auto& e) { return e.id() == id; });
        // Stops before the dereference below when an ID has no entry.
        ASSERT_NE(entry, entries.end()) << id;
        EXPECT_EQ(entry->availability, TabAvailability::available) << id;
    }
}

TEST(TabCatalogTest, EntryIdentityIsTheBundleID) {
    std::set<std::string> ids;
    for (const auto& entry : TabCatalog::entries())
        ids.insert(entry.id());
    // A set drops repeats, so two entries sharing an ID would leave it smaller than the list.
    EXPECT_EQ(ids.size(), TabCatalog::entries().size());

    const TabCatalog::Entry safari{{"com.apple.Safari", "Safari"}, TabAvailability::available};
    auto renamed = safari;
    renamed.app.name = "Safari Preview";
    EXPECT_EQ(renamed.id(), safari.id());
    // Equality covers the name too, so a renamed entry keeps its ID yet compares as changed.
    EXPECT_NE(renamed, safari);
}

} // namespace
} // namespace ferrow
