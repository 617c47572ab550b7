// One window-server snapshot of a heavy desktop: 1,000 window entries, 12 Spaces on 3 displays.

#include "Helpers/System/PrivateAPI.h"
#include "Helpers/System/WindowServerListing.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>

using namespace ferrow;
namespace cf = platform::cf;
namespace cg = platform::cg;
namespace pf = platform::privatefunctions;

namespace {

// Times WindowServerListing::snapshot() over three in-memory sources: the window list, the screens
// and the Space functions found by name. They fit together only through shared numbers: windows
// count from 1000 in both the window list and the Space lists, and a display's ID is its index
// here plus one. The lists of windows and Spaces are built in the constructors, so the timed loop
// does not pay for making them. Both constructors must be given the same number of windows.
constexpr int displayCount = 3;
// Has to be a multiple of displayCount: 12 over 3 gives the 4 Spaces per display that the
// full-screen index 3 relies on.
constexpr int spaceCount = 12;

// Takes an index from 0 and places the displays side by side, so index 2 starts at x 3840.
cf::Rect displayFrame(int display) {
    return {{display * 1920.0, 0}, {1920, 1080}};
}

// Takes the display ID, counted from 1. Its single digit completes the last group of 12
// characters, so IDs must stay below 10.
std::string uuid(int display) {
    return "37D8832A-2D66-02CA-B9F7-8F30A301B23" + std::to_string(display);
}

// The window list, with an entry above the window layer (which the listing skips) every 50th.
class BenchWindowServer final : public cg::WindowServer {
public:
    explicit BenchWindowServer(int windows) {
        cf::Array list;
        for (int index = 0; index < windows; ++index) {
            // The positions repeat every 200 windows, the least common multiple of 40 and 25. The
            // largest x is 39 * 37.5 = 1462.5, so every window starts on the first display.
            const double x = (index % 40) * 37.5, y = (index % 25) * 21.0;
            // Made in place: g++ 12 at -O2 warns falsely about moved temporary values.
            cf::Dictionary entry;
            entry[cg::kCGWindowNumber] = 1000 + index;
            // Sixteen windows per process: indexes 0 to 15 belong to 400, 16 to 31 to 401. A
            // thousand windows make 63 processes.
            entry[cg::kCGWindowOwnerPID] = 400 + index / 16;
            // Of 1,000 entries, 20 lie on layer 25 and 980 on layer 0.
            entry[cg::kCGWindowLayer] = index % 50 == 0 ? 25 : 0;
            entry[cg::kCGWindowBounds] = cg::dictionaryFromRect({{x, y}, {800, 600}});
            entry[cg::kCGWindowIsOnscreen] = index % 3 == 0;
            entry[cg::kCGWindowName] = "Window " + std::to_string(index);
            entry[cg::kCGWindowOwnerName] = "App " + std::to_string(index / 16);
            entry[cg::kCGWindowAlpha] = 1.0;
            list.emplace_back(std::move(entry));
        }
        info_ = cf::Value(std::move(list));
    }

    std::optional<cf::Value> copyWindowInfo(std::uint32_t, cg::CGWindowID) const override {
        return info_;
    }
    std::optional<std::string> displayUUIDString(cg::CGDirectDisplayID display) const override {
        return uuid(static_cast<int>(display));
    }
    cf::Rect displayBounds(cg::CGDirectDisplayID display) const override {
        // Goes back from the ID to the index, while displayUUIDString passes the ID on as it is.
        return displayFrame(static_cast<int>(display) - 1);
    }

private:
    cf::Value info_;
};

class BenchScreens final : public platform::screens::Screens {
public:
    // The screen number must be the same ID that the window server answers for, hence the plus
    // one.
    std::vector<platform::screens::Screen> screens() const override {
        std::vector<platform::screens::Screen> list;
        for (int display = 0; display < displayCount; ++display)
            list.push_back(
                {{{platform::screens::NSScreenNumber, display + 1}}, displayFrame(display)});
        return list;
    }
};

// The Space functions: each display has 4 Spaces (the last one full screen); every window is
// on one Space, every tenth on two.
class BenchSymbols final : public pf::SymbolResolver {
public:
    explicit BenchSymbols(int windows) {
        cf::Array displays;
        for (int display = 0; display < displayCount; ++display) {
            cf::Array spaces;
            for (int index = 0; index < spaceCount / displayCount; ++index) {
                // Gives 100 to 103, 110 to 113 and 120 to 123, so IDs are unique across the
                // displays. spaceIDs_ keeps them in this order for dealing out the windows.
                const std::int64_t id = 100 + display * 10 + index;
                cf::Dictionary space;
                space["id64"] = id;
                space["ManagedSpaceID"] = id;
                space["type"] = index == 3 ? 4 : 0;
                spaces.emplace_back(std::move(space));
                spaceIDs_.push_back(id);
            }
            cf::Dictionary current;
            // The first Space of each display is its current one.
            current["id64"] = 100 + display * 10;
            cf::Dictionary description;
            // The first display goes by "Main" and not by its UUID. The others use index plus one,
            // which matches what displayUUIDString returns for them.
            description["Display Identifier"] =
                display == 0 ? std::string("Main") : uuid(display + 1);
            description["Current Space"] = std::move(current);
            description["Spaces"] = std::move(spaces);
            displays.emplace_back(std::move(description));
        }
        managed_ = cf::Value(std::move(displays));
        for (int index = 0; index < windows; ++index) {
            // Deals the windows out in turn: index 10 goes to entry 10, Space 122, and as a tenth
            // window also to entry (10 + 5) % 12 = 3, Space 103. An offset of 5 among 12 never
            // meets the same Space twice.
            windowsOfSpace_[spaceIDs_[index % spaceCount]].emplace_back(1000 + index);
            if (index % 10 == 0)
                windowsOfSpace_[spaceIDs_[(index + 5) % spaceCount]].emplace_back(1000 + index);
        }
    }

    // Each function is wrapped in its exact type, because std::any gives a value back only under
    // the type it was stored with. The lambdas capture this, so the resolver must outlive the
    // functions it hands out; an unknown name gives an empty std::any.
    std::any lookup(std::string_view name) const override {
        if (name == "CGSMainConnectionID")
            return pf::CGSMainConnectionID([] { return 1; });
        if (name == "CGSCopyManagedDisplaySpaces")
            return pf::CGSCopyManagedDisplaySpaces(
                [this](std::int32_t) -> std::optional<cf::Value> { return managed_; });
        if (name == "CGSCopyWindowsWithOptionsAndTags")
            return pf::CGSCopyWindowsWithOptionsAndTags(
                [this](std::int32_t, std::uint32_t, const cf::Value& spaces, std::uint32_t,
                       std::uint64_t*, std::uint64_t*) -> std::optional<cf::Value> {
                    // Reads only the first Space of the array, so the answer is complete only for
                    // a caller that asks for one Space at a time. The array must not be empty.
                    auto id = cf::arrayValue(spaces)->front().as<std::int64_t>();
                    auto found = windowsOfSpace_.find(*id);
                    if (found == windowsOfSpace_.end())
                        return cf::Value(cf::Array{});
                    return cf::Value(found->second);
                });
        return {};
    }

private:
    std::vector<std::int64_t> spaceIDs_;
    cf::Value managed_;
    std::map<std::int64_t, cf::Array> windowsOfSpace_;
};

} // namespace

static void BM_Snapshot(benchmark::State& state) {
    const int windows = static_cast<int>(state.range(0));
    const BenchWindowServer server(windows);
    const BenchScreens screens;
    const BenchSymbols symbols(windows);
    const PrivateAPI api(symbols, true);
    // Declared after its sources, so that it is destroyed before them.
    const WindowServerListing listing(screens, server, api);
    // Checked once before the loop, as an empty listing would give a time that means nothing.
    if (listing.snapshot().windows.empty())
        state.SkipWithError("the listing found no windows");
    for (auto _ : state)
        benchmark::DoNotOptimize(listing.snapshot());
}
BENCHMARK(BM_Snapshot)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
