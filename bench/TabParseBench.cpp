/*
 * Times how ScriptTabProvider turns a JSON listing of browser tabs into its result. The text is
 * built once before the loop, so only the parsing is measured, and the row count comes from the
 * benchmark's argument.
 */
#include "Helpers/System/Tabs/ScriptTabProvider.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace ferrow;

namespace {

// A Chromium-style listing: every fourth tab shares an address with another and has an empty
// title, so the per-address counts and the host fallback both run.
std::string listing(int rows) {
    std::string text = "[";
    for (int i = 0; i < rows; ++i) {
        if (i > 0)
            text += ",";
        // Twenty tabs to a window: row 45 is tab 5 of window 2.
        auto window = std::to_string(i / 20);
        auto tab = std::to_string(i % 20);
        bool shared = i % 4 == 0;
        text += R"({"window":)" + window + R"(,"tab":)" + tab + R"(,"active":)" +
                (i % 20 == 0 ? "true" : "false") +
                (shared ? std::string() : R"(,"id":")" + std::to_string(100000 + i) + "\"") +
                R"(,"url":"https://www.site)" + std::to_string(shared ? 0 : i) +
                R"(.example.com/path/to/page?q=)" + std::to_string(i) + R"(#section","title":")" +
                (shared ? std::string() : "Page number " + std::to_string(i) + " - Example") +
                "\"}";
    }
    return text + "]";
}

} // namespace

static void BM_TabParse(benchmark::State& state) {
    const auto text = listing(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto tabs = ScriptTabProvider::parse(text, "com.google.Chrome", 4242);
        benchmark::DoNotOptimize(tabs);
    }
    // Counts rows, so the reported rate is tabs per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TabParse)->Arg(2000)->Unit(benchmark::kMillisecond);
