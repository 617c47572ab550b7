#include "Engine/Learning/LearningService.h"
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
