/*
 * Checks that SettingsStore::current, called from other threads, returns only whole changes. One
 * test starts a reader in the middle of an update and expects it to wait until the value is stored
 * and published; the other lets four readers race 300 updates of two fields that belong together.
 */
#include "Foundation/UserDefaults.h"
#include "Store/SettingsStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

using namespace ferrow;

TEST(SettingsStoreConcurrency, ReaderOnAnotherThreadWaitsUntilTheChangeIsWrittenAndPublished) {
    platform::InMemoryUserDefaults defaults;
    SettingsStore store(defaults);
    std::atomic<bool> published{false};
    std::thread reader;
    std::optional<FerrowSettings> seen;
    bool publishedWhenSeen = false;
    bool writtenWhenSeen = false;
    auto announced = store.objectWillChange().sink([&] {
        // Started from the callback that announces the change, so the reader asks while the update
        // is still under way.
        reader = std::thread([&] {
            seen = store.current();
            publishedWhenSeen = published.load();
            writtenWhenSeen = defaults.data(SettingsStore::settingsKey).has_value();
        });
    });
    auto publication =
        store.publisher().sinkDroppingFirst([&](const FerrowSettings&) { published = true; });

    store.update([](FerrowSettings& s) { s.style = SwitcherStyle::list; });
    // Only after the join may the plain variables the reader wrote be read here.
    reader.join();

    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->style, SwitcherStyle::list);
    EXPECT_TRUE(publishedWhenSeen);
    EXPECT_TRUE(writtenWhenSeen);
}

TEST(SettingsStoreConcurrency, ReadersNeverSeeAHalfMadeChange) {
    platform::InMemoryUserDefaults defaults;
    SettingsStore store(defaults);
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            while (!done) {
                auto read = store.current();
                // Both fields change together in every update.
                if ((read.tabsPerApp == 3) != (read.style == SwitcherStyle::list))
                    ++torn;
            }
        });
    }
    for (int i = 0; i < 300; ++i) {
        store.update([i](FerrowSettings& s) {
            s.tabsPerApp = i % 2 ? 3 : 8;
            s.style = i % 2 ? SwitcherStyle::list : SwitcherStyle::icons;
        });
    }
    done = true;
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(torn, 0);
}
