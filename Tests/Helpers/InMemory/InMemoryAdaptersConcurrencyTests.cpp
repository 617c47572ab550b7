// The two in-memory stand-ins with a lock are used from more than one thread, as the habit
// store is from the learning service's saving path.

#include "Helpers/InMemory/InMemoryHabitStore.h"
#include "Helpers/InMemory/InMemoryNativeSwitcher.h"

#include <gtest/gtest.h>

#include <thread>

using namespace ferrow;

namespace {

constexpr int rounds = 2000;

// Both fields of a saved value carry the same i, so a load that mixed two saves would show, say,
// version 8 beside a count of 7.
TEST(InMemoryHabitStoreConcurrency, LoadsWholeValuesWhileAnotherThreadSavesAndErases) {
    InMemoryHabitStore store;
    std::thread writer([&] {
        for (int i = 0; i < rounds; ++i) {
            HabitData data;
            data.version = i;
            data.appUse["com.example.app"] = i;
            store.save(data);
            if (i % 7 == 0)
                store.erase();
        }
    });
    for (int i = 0; i < rounds; ++i) {
        const auto loaded = store.load();
        EXPECT_FALSE(loaded.unreadable);
        // There is no data before the first save or after an erase, which is a normal answer and
        // not an unreadable store.
        if (loaded.data) {
            EXPECT_EQ(loaded.data->appUse.at("com.example.app"), loaded.data->version);
        }
    }
    writer.join();
}

// The reads may see either value, so they are discarded; what is exercised is the overlapping
// access itself.
TEST(InMemoryNativeSwitcherConcurrency, ReadsTheFlagWhileAnotherThreadSetsIt) {
    InMemoryNativeSwitcher native;
    std::thread writer([&] {
        for (int i = 0; i < rounds; ++i)
            native.setNativeSwitcherEnabled(i % 2 == 0);
    });
    for (int i = 0; i < rounds; ++i)
        (void)native.isNativeSwitcherEnabled();
    // After the join no other write can follow, so the last check is certain to see the value set
    // next.
    writer.join();
    native.setNativeSwitcherEnabled(false);
    EXPECT_FALSE(native.isNativeSwitcherEnabled());
}

} // namespace
