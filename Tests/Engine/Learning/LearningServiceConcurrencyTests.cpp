#include "Engine/Learning/LearningService.h"
#include "Foundation/UserDefaults.h"
#include "Store/SettingsStore.h"
#include "Tests/Engine/Learning/LearningFakes.h"
#include "Tests/Support/DateText.h"
#include "Tests/Support/TestDateProvider.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace ferrow;
using namespace ferrow::testing;

TEST(LearningServiceConcurrency, KeepsEveryCountWhileAllOperationsRunAtOnce) {
    constexpr int rounds = 2000;
    TestDateProvider clock(dateFrom("2024-06-03T09:00:00Z"));
    FakeSettings settings;
    auto fake = std::make_unique<FakeHabitStore>();
    auto* store = fake.get();
    LearningService service(std::move(fake), settings, clock, platform::Calendar("Europe/London"));
    std::atomic<int> notices = 0;
    service.setChangeHandler([&] {
        // Calling back in from the handler must not deadlock.
        service.appUse();
        ++notices;
    });

    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        const char* apps[] = {"A", "B", "C", "A", "D"};
        for (int i = 0; i < rounds; ++i) {
            clock.advance(3);
            service.frontAppChanged(i % 97 == 0 ? std::nullopt : std::optional(apps[i % 5]));
        }
    });
    threads.emplace_back([&] {
        for (int i = 0; i < rounds; ++i) {
            service.suggestions(i % 2 ? "A" : "B");
            service.isResting();
        }
    });
    threads.emplace_back([&] {
        for (int i = 0; i < rounds; ++i)
            service.sessionEnded(i % 2 == 0, i % 3 == 0);
    });
    threads.emplace_back([&] {
        for (int i = 0; i < rounds; ++i) {
            service.learnedHabits(20);
            service.suggestedRules({});
            service.week();
            service.hasLearnedEnough("A");
        }
    });
    threads.emplace_back([&] {
        for (int i = 0; i < rounds / 10; ++i) {
            service.block({"C", "D"});
            service.forget({"D", "A"});
            service.flush();
            settings.change([i](FerrowSettings& s) { s.useTimeOfDay = i % 2 == 0; });
        }
    });
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ(service.week().switches, rounds);
    EXPECT_GE(notices.load(), rounds + rounds / 10 * 2);
    service.flush();
    std::int64_t saved = 0;
    for (const auto& sample : store->saves.back().samples)
        saved += sample.switches;
    EXPECT_EQ(saved, rounds);
    EXPECT_EQ(store->saves.back().blocked, (std::vector<AppPair>{{"C", "D"}}));
}

// Settings observers run with the store's lock held and may ask the service; the service must
// therefore never ask the store while holding its own lock.
TEST(LearningServiceConcurrency, SettingsObserversThatAskTheServiceDoNotDeadlockWithIt) {
    constexpr int rounds = 500;
    TestDateProvider clock(dateFrom("2024-06-03T09:00:00Z"));
    platform::InMemoryUserDefaults defaults;
    SettingsStore settings(defaults);
    auto fake = std::make_unique<FakeHabitStore>();
    fake->stored.data = HabitData::fresh(clock.now());
    fake->stored.data->transitions = {{"A", {{"B", 10}}}};
    LearningService service(std::move(fake), settings, clock, platform::Calendar("Europe/London"));
    std::atomic<int> answered = 0;
    auto willChange = settings.objectWillChange().sink([&] { service.learnedHabits(20); });
    auto published = settings.publisher().sinkDroppingFirst([&](const FerrowSettings&) {
        service.suggestedRules({});
        service.suggestions("A");
        ++answered;
    });

    std::thread changer([&] {
        for (int i = 0; i < rounds; ++i)
            settings.update([i](FerrowSettings& s) { s.useTimeOfDay = i % 2 != 0; });
    });
    std::thread asker([&] {
        // Every operation that reads the settings.
        const char* apps[] = {"A", "B", "C"};
        for (int i = 0; i < rounds; ++i) {
            clock.advance(3);
            service.frontAppChanged(apps[i % 3]);
            service.suggestions("A");
            service.isResting();
            service.sessionEnded(true, i % 2 == 0);
            if (i % 50 == 0)
                service.flush();
        }
    });
    changer.join();
    asker.join();

    EXPECT_EQ(answered.load(), rounds);
    EXPECT_EQ(service.week().switches, rounds);
}
