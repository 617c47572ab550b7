/*
 * Builds small trees of bundle folders in a temporary directory, scans them with AppListProvider
 * and compares the apps found with an expected list, order included. Most tests write bundles with
 * makeBundle and call the fixture's scan(), which sets up a new provider over the given roots and
 * drops the running flags. Tests that need those flags, another Bundles object or the asynchronous
 * call create the provider themselves. The rules for reading Info.json run from a table, with one
 * bundle for each row.
 */
#include "Helpers/System/AppListProvider.h"

#include "Bundles/FileSystemBundles.h"
#include "Tests/Support/TemporaryDirectory.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace ferrow {
namespace {

namespace fsys = std::filesystem;
using platform::bundles::FileSystemBundles;

// The parent folders are created first because an ofstream does not create them. The temporary
// stream closes at the end of its statement, so the text is on disk before a scan starts.
void writeText(const fsys::path& file, const std::string& text) {
    fsys::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// A bundle folder with the given Info.json text.
void makeBundle(const fsys::path& bundle, const std::string& info) {
    writeText(bundle / "Contents" / "Info.json", info);
}

// The values go into the JSON without escaping, so they must not hold quotes or backslashes. There
// is no CFBundleDisplayName here, so the expected name is the CFBundleName.
std::string infoFor(const std::string& identifier, const std::string& name) {
    return R"({"CFBundleIdentifier": ")" + identifier + R"(", "CFBundleName": ")" + name + "\"}";
}

// Drops the running flag but keeps the order, so comparing the result also checks the sorting.
std::vector<AppRef> appsOf(const std::vector<InstalledApp>& installed) {
    std::vector<AppRef> apps;
    for (const auto& entry : installed)
        apps.push_back(entry.app);
    return apps;
}

class AppListProviderTest : public ::testing::Test {
protected:
    // Only joins the path and creates nothing, so a test can also name a root that does not exist.
    fsys::path root(const std::string& name) { return directory / name; }

    // The empty third argument means there is no source of running apps. Tests of the running flag
    // pass a callback instead.
    std::vector<AppRef> scan(std::vector<fsys::path> roots) const {
        return appsOf(AppListProvider(bundles, std::move(roots), {}).scan());
    }

    testing::TemporaryDirectory directory;
    FileSystemBundles bundles;
};

// Both roots hold com.notes, and the entry from the first root stays, with its name "Notes" rather
// than "Home Notes". Mail comes from the second root yet stands first, so sorting covers the
// merged list and not each root by itself.
TEST_F(AppListProviderTest, EarlierRootWinsAndGivesTheName) {
    makeBundle(root("Applications") / "Notes.app", infoFor("com.notes", "Notes"));
    makeBundle(root("Home") / "Notes.app", infoFor("com.notes", "Home Notes"));
    makeBundle(root("Home") / "Mail.app", infoFor("com.mail", "Mail"));

    EXPECT_EQ(scan({root("Applications"), root("Home")}),
              (std::vector<AppRef>{{"com.mail", "Mail"}, {"com.notes", "Notes"}}));
}

// Two different bundles with one identifier give one app. First.app is earlier both by name and by
// creation.
TEST_F(AppListProviderTest, WithinARootTheEarlierEntryWins) {
    makeBundle(root("A") / "First.app", infoFor("com.same", "First"));
    makeBundle(root("A") / "Second.app", infoFor("com.same", "Second"));

    EXPECT_EQ(scan({root("A")}), (std::vector<AppRef>{{"com.same", "First"}}));
}

// Terminal.app lies one folder below the root and is found, Nested.app lies two below and is not.
// Inner.app is at the same depth as Terminal.app, so what keeps it out is that its parent is a
// bundle, not the depth limit.
TEST_F(AppListProviderTest, SearchesOneSubFolderLevelAndNeverInsideABundle) {
    makeBundle(root("System") / "Utilities" / "Terminal.app", infoFor("com.terminal", "Terminal"));
    makeBundle(root("System") / "Utilities" / "Deeper" / "Nested.app", infoFor("com.nested", "N"));
    makeBundle(root("System") / "Outer.app", infoFor("com.outer", "Outer"));
    makeBundle(root("System") / "Outer.app" / "Inner.app", infoFor("com.inner", "Inner"));

    EXPECT_EQ(scan({root("System")}),
              (std::vector<AppRef>{{"com.outer", "Outer"}, {"com.terminal", "Terminal"}}));
}

// Every bundle here has a valid Info.json, so a missing one was left out for its path alone. The
// leading dot counts for a bundle in the root, for a folder and for a bundle in a sub folder. The
// extension must match in case and in full: neither .APP nor .application will do.
TEST_F(AppListProviderTest, SkipsHiddenEntriesAndOtherExtensions) {
    makeBundle(root("A") / ".Hidden.app", infoFor("com.hidden", "Hidden"));
    makeBundle(root("A") / ".Folder" / "InHidden.app", infoFor("com.inhidden", "In"));
    makeBundle(root("A") / "Sub" / ".Secret.app", infoFor("com.secret", "Secret"));
    makeBundle(root("A") / "Upper.APP", infoFor("com.upper", "Upper"));
    makeBundle(root("A") / "Tool.application", infoFor("com.tool", "Tool"));
    makeBundle(root("A") / "Seen.app", infoFor("com.seen", "Seen"));

    EXPECT_EQ(scan({root("A")}), (std::vector<AppRef>{{"com.seen", "Seen"}}));
}

// A plain byte comparison would put capitals first and give Beta, Delta, alpha, gamma.
TEST_F(AppListProviderTest, SortsNamesWithoutRegardToCase) {
    makeBundle(root("A") / "g.app", infoFor("com.g", "gamma"));
    makeBundle(root("A") / "b.app", infoFor("com.b", "Beta"));
    makeBundle(root("A") / "a.app", infoFor("com.a", "alpha"));
    makeBundle(root("A") / "d.app", infoFor("com.d", "Delta"));

    EXPECT_EQ(scan({root("A")}),
              (std::vector<AppRef>{
                  {"com.a", "alpha"}, {"com.b", "Beta"}, {"com.d", "Delta"}, {"com.g", "gamma"}}));
}

// The callback also names com.elsewhere, which has no bundle here: a running app that was not
// found adds no entry. One call for two apps shows that the set is fetched per scan, not per app.
TEST_F(AppListProviderTest, MarksRunningAppsAndAsksOnce) {
    makeBundle(root("A") / "a.app", infoFor("com.a", "A"));
    makeBundle(root("A") / "b.app", infoFor("com.b", "B"));
    int calls = 0;
    AppListProvider provider(bundles, {root("A")}, [&] {
        ++calls;
        return std::set<std::string>{"com.b", "com.elsewhere"};
    });

    EXPECT_EQ(provider.scan(),
              (std::vector<InstalledApp>{{{"com.a", "A"}, false}, {{"com.b", "B"}, true}}));
    EXPECT_EQ(calls, 1);
}

// One Info.json and the app it should give; no expected value means that the bundle must be left
// out. The file name matters where the name falls back to it.
struct InfoCase {
    std::string label;
    std::string fileName;
    std::string info;
    std::optional<AppRef> expected;
};

class AppRefFromInfoTest : public AppListProviderTest,
                           public ::testing::WithParamInterface<InfoCase> {};

TEST_P(AppRefFromInfoTest, ReadsTheInformationDictionary) {
    const auto& row = GetParam();
    makeBundle(root("A") / row.fileName, row.info);
    auto apps = scan({root("A")});
    // The row's bundle is the single one in the root, so the first app is its result. An empty
    // list has no front element and must become nullopt first.
    EXPECT_EQ(apps.empty() ? std::nullopt : std::optional(apps.front()), row.expected);
}

// The name is taken from the display name, then the bundle name, then the file name without its
// last extension, so My.Tool.app gives "My.Tool". A value of the wrong type counts as absent, but
// an empty display name is still a name. For LSBackgroundOnly, true, 1 and "1" hide the app, while
// false, 0 and "YES" do not. The TooDeep text is well-formed JSON with 100 nested arrays, so its
// depth is what rejects it.
const InfoCase infoCases[] = {
    {"DisplayNameFirst", "F.app",
     R"({"CFBundleIdentifier":"x","CFBundleDisplayName":"Shown","CFBundleName":"N"})",
     AppRef{"x", "Shown"}},
    {"EmptyDisplayNameIsAName", "F.app",
     R"({"CFBundleIdentifier":"x","CFBundleDisplayName":"","CFBundleName":"N"})", AppRef{"x", ""}},
    {"DisplayNameOfWrongTypeFallsBack", "F.app",
     R"({"CFBundleIdentifier":"x","CFBundleDisplayName":7,"CFBundleName":"N"})", AppRef{"x", "N"}},
    {"NoNamesGiveTheFileName", "Text Edit.app", R"({"CFBundleIdentifier":"x"})",
     AppRef{"x", "Text Edit"}},
    {"NamesOfWrongTypeGiveTheFileName", "My.Tool.app",
     R"({"CFBundleIdentifier":"x","CFBundleDisplayName":null,"CFBundleName":["N"]})",
     AppRef{"x", "My.Tool"}},
    {"BackgroundOnlyTrue", "F.app", R"({"CFBundleIdentifier":"x","LSBackgroundOnly":true})",
     std::nullopt},
    {"BackgroundOnlyTextOne", "F.app", R"({"CFBundleIdentifier":"x","LSBackgroundOnly":"1"})",
     std::nullopt},
    {"BackgroundOnlyNumberOne", "F.app", R"({"CFBundleIdentifier":"x","LSBackgroundOnly":1})",
     std::nullopt},
    {"BackgroundOnlyFalse", "F.app",
     R"({"CFBundleIdentifier":"x","LSBackgroundOnly":false,"CFBundleName":"N"})", AppRef{"x", "N"}},
    {"BackgroundOnlyOtherText", "F.app",
     R"({"CFBundleIdentifier":"x","LSBackgroundOnly":"YES","CFBundleName":"N"})", AppRef{"x", "N"}},
    {"BackgroundOnlyZero", "F.app",
     R"({"CFBundleIdentifier":"x","LSBackgroundOnly":0,"CFBundleName":"N"})", AppRef{"x", "N"}},
    {"NoIdentifier", "F.app", R"({"CFBundleName":"N"})", std::nullopt},
    {"EmptyIdentifier", "F.app", R"({"CFBundleIdentifier":"","CFBundleName":"N"})", std::nullopt},
    {"IdentifierOfWrongType", "F.app", R"({"CFBundleIdentifier":42})", std::nullopt},
    {"DictionaryOfWrongType", "F.app", R"(["CFBundleIdentifier","x"])", std::nullopt},
    {"NoJSON", "F.app", R"({"CFBundleIdentifier":"x",)", std::nullopt},
    {"EmptyFile", "F.app", "", std::nullopt},
    {"TooDeep", "F.app",
     R"({"CFBundleIdentifier":"x","Deep":)" + std::string(100, '[') + std::string(100, ']') + "}",
     std::nullopt},
};

// The labels become test names, so they must be unique and made of characters GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(Cases, AppRefFromInfoTest, ::testing::ValuesIn(infoCases),
                         [](const auto& info) { return info.param.label; });

TEST_F(AppListProviderTest, BadEntriesContributeNothingAndSpoilNothing) {
    auto a = root("A");
    makeBundle(a / "Good.app", infoFor("com.good", "Good"));
    makeBundle(a / "Sub" / "AlsoGood.app", infoFor("com.alsogood", "Also Good"));
    writeText(a / "Plain.app", infoFor("com.plain", "Plain"));
    writeText(a / "Sub" / "PlainToo.app", "{}");
    makeBundle(a / "NoInfo.app" / "Other", "");
    fsys::create_directories(a / "FolderInfo.app" / "Contents" / "Info.json");
    fsys::create_directories(a / "Pipe.app" / "Contents");
    // Opening a pipe for reading normally blocks until a writer comes, so a scan that opened this
    // one like a plain file would hang.
    ASSERT_EQ(::mkfifo((a / "Pipe.app" / "Contents" / "Info.json").c_str(), 0600), 0);
    fsys::create_symlink(a, a / "Loop");
    fsys::create_symlink(a / "Cycle2", a / "Cycle1");
    fsys::create_symlink(a / "Cycle1", a / "Cycle2");
    fsys::create_symlink(a / "Self.app", a / "Self.app");
    fsys::create_symlink(a / "Missing", a / "Dangling.app");
    // This link leads to the same identifier as Good.app, so com.good must still appear once,
    // under the name "Good".
    fsys::create_symlink(a / "Good.app", a / "Linked.app");
    fsys::create_symlink(root("Cyclic"), root("Cyclic"));

    // The last three roots are a link to itself, a missing path and a plain file. None of them may
    // end the scan or add an app.
    EXPECT_EQ(scan({a, root("Cyclic"), root("Missing"), a / "Good.app" / "Contents" / "Info.json"}),
              (std::vector<AppRef>{{"com.alsogood", "Also Good"}, {"com.good", "Good"}}));
}

TEST_F(AppListProviderTest, UnreadableFoldersAreSkipped) {
    auto a = root("A");
    makeBundle(a / "Locked" / "Hidden.app", infoFor("com.locked", "Locked"));
    makeBundle(a / "Open" / "Seen.app", infoFor("com.seen", "Seen"));
    makeBundle(root("LockedRoot") / "Gone.app", infoFor("com.gone", "Gone"));
    // Permissions go last, since the bundles could not be written into a locked folder.
    fsys::permissions(a / "Locked", fsys::perms::none);
    fsys::permissions(root("LockedRoot"), fsys::perms::none);

    auto apps = scan({root("LockedRoot"), a});
    // A privileged user gets Gone, Locked and Seen, in that order, so Seen is last in either case.
    EXPECT_EQ(apps.back(), (AppRef{"com.seen", "Seen"}));
    // Privileged users read every folder all the same.
    if (::geteuid() != 0) {
        EXPECT_EQ(apps.size(), 1u);
    }
}

// Fails the listing of the folders named, as a folder that cannot be read does for everyone.
class RefusingBundles final : public platform::bundles::Bundles {
public:
    explicit RefusingBundles(std::set<fsys::path> refused) : refused_(std::move(refused)) {}
    std::optional<std::vector<platform::bundles::DirectoryEntry>>
    contentsOfDirectory(const fsys::path& folder,
                        platform::bundles::ListingOptions options) const override {
        // The paths are compared as written, so a refused folder must be spelled the way the
        // provider joins root and entry name. nullopt stands for a failed listing, which differs
        // from an empty folder.
        if (refused_.contains(folder))
            return std::nullopt;
        return real_.contentsOfDirectory(folder, options);
    }
    // Information dictionaries stay readable, so an app missing from the result is missing because
    // of the refused listing.
    std::optional<platform::cf::Dictionary> infoDictionary(const fsys::path& url) const override {
        return real_.infoDictionary(url);
    }

private:
    std::set<fsys::path> refused_;
    FileSystemBundles real_;
};

// Covers a refused sub folder and a refused root. The refused root comes first, so the scan has to
// go on to the next one.
TEST_F(AppListProviderTest, AFolderThatCannotBeListedYieldsNothing) {
    auto a = root("A");
    makeBundle(a / "Locked" / "Hidden.app", infoFor("com.locked", "Locked"));
    makeBundle(a / "Open" / "Seen.app", infoFor("com.seen", "Seen"));
    makeBundle(root("B") / "Gone.app", infoFor("com.gone", "Gone"));
    RefusingBundles refusing({a / "Locked", root("B")});

    EXPECT_EQ(appsOf(AppListProvider(refusing, {root("B"), a}, {}).scan()),
              (std::vector<AppRef>{{"com.seen", "Seen"}}));
}

TEST_F(AppListProviderTest, InstalledAppsCompletesOnceOnAGlobalQueue) {
    makeBundle(root("A") / "a.app", infoFor("com.a", "A"));
    // Written on the scanning thread and read on the test's thread, hence atomic.
    std::atomic<std::thread::id> scanThread;
    AppListProvider provider(bundles, {root("A")}, [&] {
        scanThread = std::this_thread::get_id();
        return std::set<std::string>{"com.a"};
    });
    std::atomic<int> calls = 0;
    std::promise<std::pair<std::vector<InstalledApp>, std::thread::id>> done;
    provider.installedApps([&](std::vector<InstalledApp> apps) {
        // A promise takes one value and throws on a second. Counting first lets a repeated
        // completion show up in calls instead.
        if (++calls == 1)
            done.set_value({std::move(apps), std::this_thread::get_id()});
    });

    auto result = done.get_future();
    // The time limit turns a completion that does not come into a failure instead of an endless
    // wait.
    ASSERT_EQ(result.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    auto [apps, thread] = result.get();
    EXPECT_EQ(apps, (std::vector<InstalledApp>{{{"com.a", "A"}, true}}));
    EXPECT_NE(thread, std::this_thread::get_id());
    // The running apps are asked for on the thread that later delivers the result, so neither step
    // runs on the caller's thread.
    EXPECT_EQ(scanThread.load(), thread);
    EXPECT_EQ(calls.load(), 1);
}

// The third root depends on the user, so its last component and its being absolute are checked
// rather than the full path.
TEST(AppListProviderRoots, DefaultRootsEndInTheHomeFolder) {
    auto roots = AppListProvider::defaultRoots();
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_EQ(roots[0], "/Applications");
    EXPECT_EQ(roots[1], "/System/Applications");
    EXPECT_EQ(roots[2].filename(), "Applications");
    EXPECT_TRUE(roots[2].is_absolute());
}

} // namespace
} // namespace ferrow
