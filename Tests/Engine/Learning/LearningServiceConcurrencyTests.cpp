/*
 * Runs one learning service from several threads and checks that no count is lost, no call
 * deadlocks and file writes keep their order. The first two tests make mixed calls at full speed,
 * one against fake settings, the other against the real settings store, whose observers call back
 * into the service. The others use a GatedService, whose store stops inside a save until the gate
 * opens, so that a second thread can act at a known moment. Their order is fixed: start the held
 * forget, act, open the gate, join, then compare.
 */
#include "Engine/Learning/LearningService.h"
#include "Foundation/UserDefaults.h"
#include "Store/SettingsStore.h"
#include "Tests/Engine/Learning/LearningFakes.h"
#include "Tests/Support/DateText.h"
#include "Tests/Support/TestDateProvider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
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
    // Atomic because the handler runs on whichever thread made the change, and several can be in
    // it at once.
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
            // Three seconds a step is longer than the two a stay needs to count. The name list
            // never gives the same app twice in a row, even where it wraps from D to A.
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
            // The same pair is blocked 200 times, yet the last check expects it once in the saved
            // list. The forget names other pairs, so it does not undo the block.
            service.block({"C", "D"});
            service.forget({"D", "A"});
            service.flush();
            settings.change([i](FerrowSettings& s) { s.useTimeOfDay = i % 2 == 0; });
        }
    });
    for (auto& thread : threads)
        thread.join();

    // Each sessionEnded call adds one switch whatever its two flags, so 2000 calls must give 2000;
    // a lost update would make it smaller.
    EXPECT_EQ(service.week().switches, rounds);
    // 2000 sessions, 200 blocks and 200 forgets notify once each, which makes 2400. Settled app
    // switches notify as well, so this is a lower bound.
    EXPECT_GE(notices.load(), rounds + rounds / 10 * 2);
    // The throttle may have kept back the latest changes, so one more save is forced before the
    // last one is read.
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
    // Both subscriptions are declared after the service their lambdas call, so they are destroyed
    // before it.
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
    // Getting past these joins is the main check: if the two locks were taken in opposite orders,
    // changer and asker could wait for each other for good.
    changer.join();
    asker.join();

    EXPECT_EQ(answered.load(), rounds);
    EXPECT_EQ(service.week().switches, rounds);
}

namespace {

// A habit file whose saves, once `holding` is set, wait until the test opens the gate; it notes
// each operation in order.
class GatedHabitStore final : public HabitStoring {
public:
    explicit GatedHabitStore(std::shared_future<void> gate) : gate_(std::move(gate)) {}

    StoredHabits load() override { return {}; }
    std::error_code save(const HabitData&) override {
        note("save");
        if (holding) {
            // Set before the wait, so a test that sees it true knows the save is noted and under
            // way. Once the gate is open the shared future stays ready, and later saves pass
            // straight through.
            held = true;
            gate_.wait();
        }
        return {};
    }
    void erase() override { note("erase"); }

    std::vector<std::string> operations() const {
        std::lock_guard guard(lock_);
        return operations_;
    }

    std::atomic<bool> holding = false;
    std::atomic<bool> held = false;

private:
    void note(std::string operation) {
        std::lock_guard guard(lock_);
        operations_.push_back(std::move(operation));
    }

    std::shared_future<void> gate_;
    mutable std::mutex lock_;
    std::vector<std::string> operations_;
};

struct GatedService {
    GatedService() {
        auto gated = std::make_unique<GatedHabitStore>(gate.get_future().share());
        store = gated.get();
        service = std::make_unique<LearningService>(std::move(gated), settings, clock,
                                                    platform::Calendar("Europe/London"));
        // Two apps' habits, so a forget leaves something to save.
        for (const char* app : {"A", "B", "A", "C", "A"}) {
            // Five seconds settle each stay. The first A is the origin; then A to B, B to A and A
            // to C are counted at seconds 15, 20 and 25. The first of them is saved at once and
            // starts the throttle, so the other two wait.
            clock.advance(5);
            service->frontAppChanged(std::string(app));
        }
    }
    // A forget on a thread of its own, whose due save is held at the gate.
    std::thread forgetHeldAtTheGate() {
        // The clock goes from second 25 to 86, over a minute past the save at 15, so the forget
        // has to write.
        clock.advance(61);
        // Set only now; the constructor's own save would otherwise have stopped at the gate.
        store->holding = true;
        std::thread forgetting([this] { service->forget({"A", "B"}); });
        // Returns once the save is inside the store. The caller must open the gate before joining
        // the thread.
        while (!store->held)
            std::this_thread::yield();
        return forgetting;
    }

    std::promise<void> gate;
    TestDateProvider clock{dateFrom("2024-06-03T09:00:00Z")};
    FakeSettings settings;
    GatedHabitStore* store = nullptr;
    std::unique_ptr<LearningService> service;
};

} // namespace

// A call that hands over no write, while another thread's write is held at the gate.
struct ReaderRow {
    const char* name;
    std::function<void(LearningService&)> call;
    friend void PrintTo(const ReaderRow& row, std::ostream* out) { *out << row.name; }
};

class ReadersDuringAWrite : public ::testing::TestWithParam<ReaderRow> {};

TEST_P(ReadersDuringAWrite, DoNotWaitForTheFileBeingWritten) {
    GatedService gated;
    auto forgetting = gated.forgetHeldAtTheGate();

    auto read = std::async(std::launch::async, [&] {
        GetParam().call(*gated.service);
        return gated.service->learnedHabits(20);
    });
    const bool answered = read.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
    // The gate opens before any check, answered or not, so that both threads can end; the future
    // from std::async waits for its task when destroyed.
    gated.gate.set_value();
    forgetting.join();
    EXPECT_TRUE(answered) << "a call that saves nothing waited for the disk";
    if (answered) {
        const auto habits = read.get();
        // Even the row that switches to B cannot bring this pair back, as B has only just arrived
        // and has not settled.
        EXPECT_TRUE(std::none_of(habits.begin(), habits.end(), [](const LearnedHabit& habit) {
            return habit.pair == AppPair{"A", "B"};
        })) << "the forget had changed the record before its save";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Calls, ReadersDuringAWrite,
    ::testing::Values(
        ReaderRow{"LearnedHabits", [](LearningService& s) { s.learnedHabits(20); }},
        ReaderRow{"Week", [](LearningService& s) { s.week(); }},
        ReaderRow{"Suggestions", [](LearningService& s) { s.suggestions("A"); }},
        ReaderRow{"IsResting", [](LearningService& s) { s.isResting(); }},
        // A switch that counts, with the save it makes due held back by the throttle.
        ReaderRow{"FrontAppChanged", [](LearningService& s) { s.frontAppChanged("B"); }},
        ReaderRow{"SessionEnded", [](LearningService& s) { s.sessionEnded(true, true); }}),
    [](const ::testing::TestParamInfo<ReaderRow>& info) { return info.param.name; });

TEST(LearningServiceConcurrency, ForgettingEverythingErasesAfterTheSaveUnderWay) {
    GatedService gated;
    auto forgetting = gated.forgetHeldAtTheGate();
    auto erasing = std::async(std::launch::async, [&] { gated.service->forgetEverything(); });
    // The erase waits for the save; once it is let through, the erase comes last.
    EXPECT_EQ(erasing.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    gated.gate.set_value();
    forgetting.join();
    erasing.get();
    const auto operations = gated.store->operations();
    ASSERT_FALSE(operations.empty());
    // The whole order is the constructor's save, the forget's save, the erase. An erase made
    // before the held save would let that save put habits back.
    EXPECT_EQ(operations.back(), "erase");
    EXPECT_EQ(std::count(operations.begin(), operations.end(), "erase"), 1);
    EXPECT_TRUE(gated.service->learnedHabits(20).empty());
}

TEST(LearningServiceConcurrency, ASaveDueBeforeTheEraseIsMadeComesAfterIt) {
    GatedService gated;
    // Makes shown 1, so the wait for 0 below cannot end before the record is made fresh. The
    // throttle began ten seconds earlier, so nothing is saved here.
    gated.service->sessionEnded(true, false);
    auto forgetting = gated.forgetHeldAtTheGate();
    auto erasing = std::async(std::launch::async, [&] { gated.service->forgetEverything(); });
    // The erase is handed over with the record made fresh; it then waits for the save under way.
    while (gated.service->week().shown != 0)
        std::this_thread::yield();
    // Takes the clock past the throttle again, so the next session's save falls due while the
    // erase still waits behind the held one.
    gated.clock.advance(61);
    auto saving = std::async(std::launch::async, [&] { gated.service->sessionEnded(true, false); });
    // Its due save is handed over with the session counted, before the erase can be made.
    while (gated.service->week().shown == 0)
        std::this_thread::yield();
    gated.gate.set_value();
    forgetting.join();
    erasing.get();
    saving.get();
    const auto operations = gated.store->operations();
    ASSERT_GE(operations.size(), 2u);
    EXPECT_EQ(std::count(operations.begin(), operations.end(), "erase"), 1)
        << "the due save replaced the erase";
    // In full the list is save, save, erase, save: the constructor's, the held forget's, the erase
    // and the new session's.
    EXPECT_EQ(std::vector(operations.end() - 2, operations.end()),
              (std::vector<std::string>{"erase", "save"}));
    EXPECT_EQ(gated.service->week().shown, 1);
}
