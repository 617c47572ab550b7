#include "Engine/Learning/HabitModel.h"
#include "Store/JSONHabitStore.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <stdlib.h>
#include <string>

using namespace ferrow;

namespace {

const Date start{1717405200}; // 2024-06-03 09:00 UTC

std::string app(int n) {
    return "com.example.application" + std::to_string(n);
}

// `pairs` transitions spread over the fewest apps that hold them, each app with use and hours.
HabitData habits(int pairs) {
    HabitData data = HabitData::fresh(start);
    int apps = int(std::ceil(std::sqrt(double(pairs))));
    for (int i = 0; i < pairs; ++i)
        data.transitions[app(i / apps)][app(i % apps)] = 1 + (i % 17);
    for (int i = 0; i < apps; ++i) {
        data.appUse[app(i)] = 5 + i % 11;
        data.hourUse[app(i)] = {1, 2, 3, 4, 5, 6, 7, 8};
    }
    for (int day = 0; day < 30; ++day)
        data.samples.push_back({19847 + day, 20, 9, 40});
    return data;
}

std::filesystem::path temporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ferrow-bench-XXXXXX");
    if (!::mkdtemp(pattern.data()))
        return {};
    return pattern;
}

} // namespace

// Each recording first decays the whole record to the time of the switch.
static void BM_HabitRecord(benchmark::State& state) {
    auto data = habits(int(state.range(0)));
    auto calendar = platform::Calendar::current();
    Date at = start;
    int n = 0;
    for (auto _ : state) {
        at = at.addingSeconds(1);
        data = HabitModel::recording({app(n % 7), app(n % 5 + 1), at}, std::move(data), calendar);
        ++n;
        // Not on `asOf`: g++ 12 may hand a lone double to the register form of the constraint
        // and lose it.
        benchmark::DoNotOptimize(data);
    }
    if (data.transitions.size() * data.transitions.size() < std::size_t(state.range(0)))
        state.SkipWithError("the record decayed away");
}
BENCHMARK(BM_HabitRecord)->Arg(1000)->Arg(5000)->Arg(22500)->Unit(benchmark::kMicrosecond);

// A fresh pick every time: the hour-long reuse never applies.
static void BM_Suggestions(benchmark::State& state) {
    int apps = int(state.range(0));
    HabitData data = HabitData::fresh(start);
    for (int i = 0; i < apps; ++i) {
        data.transitions["from"][app(i)] = 1 + i % 13;
        data.appUse[app(i)] = 1 + i % 7;
        data.hourUse[app(i)] = {double(i % 3), 1, 0, 2, 0, 1, 0, 3};
    }
    data.transitions["from"][app(0)] = 400; // one strong habit, so that something is picked
    auto calendar = platform::Calendar::current();
    Date at = start;
    for (auto _ : state) {
        at = at.addingSeconds(3601);
        benchmark::DoNotOptimize(HabitModel::suggestions("from", at, data, true, calendar, 3));
    }
}
BENCHMARK(BM_Suggestions)->Arg(100)->Unit(benchmark::kMicrosecond);

static void BM_HabitSaveLoad(benchmark::State& state) {
    auto folder = temporaryFolder();
    JSONHabitStore store(folder);
    auto data = habits(int(state.range(0)));
    for (auto _ : state) {
        if (store.save(data))
            state.SkipWithError("save failed");
        benchmark::DoNotOptimize(store.load());
    }
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}
BENCHMARK(BM_HabitSaveLoad)->Arg(5000)->Arg(22500)->Unit(benchmark::kMillisecond);
