/*
 * Times a full scan for app bundles over a throwaway directory tree. The tree is written to disk
 * before the loop starts and removed when it goes out of scope, so neither is timed. Each pass
 * must list as many apps as were written, or the run is marked as failed.
 */
#include "Bundles/FileSystemBundles.h"
#include "Helpers/System/AppListProvider.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <stdlib.h>
#include <string>

namespace {

namespace fsys = std::filesystem;

// Bundles spread over three roots, a fifth of them one sub-folder down, as on a real machine.
class AppTree {
public:
    explicit AppTree(int count) {
        std::string pattern = (fsys::temp_directory_path() / "ferrow-bench-XXXXXX").string();
        // mkdtemp replaces the X's in place, so the pattern holds the real folder name afterwards.
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        for (int i = 0; i < count; ++i) {
            // App 10, for one, lands in root1/Group3/App10.app: 10 % 3 is 1, 10 % 5 is 0 and 10 %
            // 7 is 3.
            auto root = path_ / ("root" + std::to_string(i % 3));
            auto folder = i % 5 == 0 ? root / ("Group" + std::to_string(i % 7)) : root;
            auto bundle = folder / ("App" + std::to_string(i) + ".app") / "Contents";
            fsys::create_directories(bundle);
            std::ofstream(bundle / "Info.json")
                << R"({"CFBundleIdentifier":"com.example.app)" << i << R"(","CFBundleName":"App )"
                << (count - i)
                << R"(","CFBundleShortVersionString":"1.0","LSMinimumSystemVersion":"13.0"})";
        }
    }
    AppTree(const AppTree&) = delete;
    AppTree& operator=(const AppTree&) = delete;
    ~AppTree() {
        // The error-code overload keeps a failed removal from throwing out of the destructor.
        std::error_code error;
        fsys::remove_all(path_, error);
    }

    std::vector<fsys::path> roots() const {
        return {path_ / "root0", path_ / "root1", path_ / "root2"};
    }

private:
    fsys::path path_;
};

void BM_AppScan(benchmark::State& state) {
    AppTree tree(static_cast<int>(state.range(0)));
    ferrow::platform::bundles::FileSystemBundles bundles;
    ferrow::AppListProvider provider(bundles, tree.roots(),
                                     [] { return std::set<std::string>{"com.example.app1"}; });
    for (auto _ : state) {
        auto apps = provider.scan();
        if (apps.size() != static_cast<std::size_t>(state.range(0)))
            state.SkipWithError("not every bundle was listed");
        benchmark::DoNotOptimize(apps);
    }
}
BENCHMARK(BM_AppScan)->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace
