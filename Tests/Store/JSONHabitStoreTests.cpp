/*
 * Runs JSONHabitStore against real temporary folders and checks loading, saving and erasing by
 * what is left on disk. The loading cases form a table: each prepares a folder, loads once and
 * compares both the kind of answer and the folder's contents, so a lost, changed or extra file
 * shows up. The saving and erasing tests add permission bits and failures that must leave the old
 * content alone. The last test puts the store under LearningService and runs it twice on the same
 * folder, to see that a newer version's file outlives both runs.
 */
#include "Engine/Learning/LearningService.h"
#include "Foundation/Log.h"
#include "Store/JSONHabitStore.h"
#include "Tests/Engine/Learning/LearningFakes.h"
#include "Tests/Support/DateText.h"
#include "Tests/Support/TemporaryDirectory.h"
#include "Tests/Support/TestDateProvider.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace ferrow;
using ferrow::testing::dateFrom;
using ferrow::testing::TemporaryDirectory;
namespace stdfs = std::filesystem;

namespace {

const char* validBytes = R"({"appUse":{"b":1.0},"asOf":"2024-03-31T01:00:00Z","blocked":[],)"
                         R"("hourUse":{},"samples":[],"sitting":{},)"
                         R"("transitions":{"a":{"b":1.0}},"version":1})";

void write(const stdfs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string read(const stdfs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Gives 0 if the path cannot be examined, which matches none of the modes expected here. The mask
// drops the file type and keeps the permission bits with setuid, setgid and sticky.
unsigned mode(const stdfs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

// What a folder holds: each name with its content, or "<folder>" for a folder.
std::map<std::string, std::string> contents(const stdfs::path& folder) {
    std::map<std::string, std::string> found;
    // With an error code, a missing folder or a file in its place gives an empty map instead of an
    // exception; NoFolder and FolderIsAFile rely on that.
    std::error_code error;
    for (const auto& entry : stdfs::directory_iterator(folder, error)) {
        auto name = entry.path().filename().string();
        found[name] = entry.is_directory() ? "<folder>" : read(entry.path());
    }
    return found;
}

// asOf carries an extra half second, which a save drops, so data read back differs from this
// record until the fraction is removed.
HabitData someData() {
    HabitData data =
        HabitData::fresh(Date{dateFrom("2024-03-31T01:00:00Z").secondsSince1970 + 0.5});
    data.transitions["a"]["b"] = 1;
    data.appUse["b"] = 1;
    return data;
}

// A newer version's file this version cannot decode: in its place, known by its version only.
const char* newerBytes = R"({"asOf":1711846800,"habits":[{"from":"a","to":"b"}],"version":2})";

enum class Found { nothing, data, newerVersion, unreadable };

// setUp receives a path that does not exist yet, so a case that needs the folder has to create it.
struct LoadCase {
    const char* name;
    std::function<void(const stdfs::path&)> setUp;
    Found found;
    std::map<std::string, std::string> filesAfter;
};

void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.name;
}

class HabitStoreLoading : public ::testing::TestWithParam<LoadCase> {};

} // namespace

TEST_P(HabitStoreLoading, ReportsWhatIsStoredAndKeepsEveryByte) {
    TemporaryDirectory temporary;
    auto folder = temporary / "data";
    GetParam().setUp(folder);
    auto stored = JSONHabitStore(folder).load();
    // The order matters: a newer version's file also has data, so its version must be asked before
    // data alone counts.
    Found found = stored.unreadable                         ? Found::unreadable
                  : stored.data && stored.data->version > 1 ? Found::newerVersion
                  : stored.data                             ? Found::data
                                                            : Found::nothing;
    EXPECT_EQ(found, GetParam().found);
    // The chain above stops at unreadable and would hide data set along with it.
    EXPECT_FALSE(stored.unreadable && stored.data);
    EXPECT_EQ(contents(folder), GetParam().filesAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HabitStoreLoading,
    ::testing::Values(
        LoadCase{"NoFolder", [](const stdfs::path&) {}, Found::nothing, {}},
        LoadCase{
            "NoFile", [](const stdfs::path& f) { stdfs::create_directory(f); }, Found::nothing, {}},
        LoadCase{"FolderIsAFile", [](const stdfs::path& f) { write(f, "x"); }, Found::nothing, {}},
        LoadCase{"ValidFile",
                 [](const stdfs::path& f) {
                     stdfs::create_directory(f);
                     write(f / "habits.json", validBytes);
                 },
                 Found::data,
                 {{"habits.json", validBytes}}},
        LoadCase{"Garbage",
                 [](const stdfs::path& f) {
                     stdfs::create_directory(f);
                     write(f / "habits.json", "not json\n");
                 },
                 Found::nothing,
                 {{"habits.unreadable.json", "not json\n"}}},
        LoadCase{"SecondGarbageReplacesTheFirst",
                 [](const stdfs::path& f) {
                     stdfs::create_directory(f);
                     write(f / "habits.unreadable.json", "older");
                     // {} is valid JSON but no habit document, so it is moved aside too, and only
                     // one such file is kept: "older" is gone.
                     write(f / "habits.json", "{}");
                 },
                 Found::nothing,
                 {{"habits.unreadable.json", "{}"}}},
        // Moved aside, it would be lost to the next undecodable file.
        LoadCase{"NewerVersionInAnotherShapeStaysInPlace",
                 [](const stdfs::path& f) {
                     stdfs::create_directory(f);
                     write(f / "habits.unreadable.json", "older");
                     write(f / "habits.json", newerBytes);
                 },
                 Found::newerVersion,
                 {{"habits.json", newerBytes}, {"habits.unreadable.json", "older"}}},
        LoadCase{"FolderInTheFilesPlace",
                 [](const stdfs::path& f) { stdfs::create_directories(f / "habits.json"); },
                 Found::unreadable,
                 {{"habits.json", "<folder>"}}},
        // Garbage that cannot be moved aside would be overwritten by the next save.
        LoadCase{"GarbageThatCannotBeMovedAside",
                 [](const stdfs::path& f) {
                     // A file cannot be renamed over a folder, and the entry inside it stops a
                     // plain remove from clearing the way. With no place for the garbage, the load
                     // has to answer unreadable.
                     stdfs::create_directories(f / "habits.unreadable.json");
                     write(f / "habits.unreadable.json" / "keep", "");
                     write(f / "habits.json", "garbage");
                 },
                 Found::unreadable,
                 {{"habits.json", "garbage"}, {"habits.unreadable.json", "<folder>"}}}));

TEST(HabitStoreLoading, ReportsAFileWithoutReadPermissionAsUnreadable) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file; a folder in the file's place "
                        "covers an unreadable file";
    TemporaryDirectory folder;
    write(folder / "habits.json", validBytes);
    ::chmod((folder / "habits.json").c_str(), 0);
    auto stored = JSONHabitStore(folder.path()).load();
    EXPECT_TRUE(stored.unreadable);
    ::chmod((folder / "habits.json").c_str(), 0600);
    // The mode had to be restored first, or contents() could not open the file and would report it
    // as empty.
    EXPECT_EQ(contents(folder.path()),
              (std::map<std::string, std::string>{{"habits.json", validBytes}}));
}

TEST(HabitStoreLoading, ReportsAPipeInTheFilesPlaceAsUnreadableWithoutWaitingForAWriter) {
    TemporaryDirectory folder;
    auto file = folder / "habits.json";
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    // Opening a pipe for reading normally blocks until a writer comes. Loading on another thread
    // limits the wait to five seconds, where a direct call could hang the test run.
    auto loading =
        std::async(std::launch::async, [&] { return JSONHabitStore(folder.path()).load(); });
    bool answered = loading.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!answered) {
        // Release a reader stuck in open, so that the test can end.
        int writer = ::open(file.c_str(), O_WRONLY | O_NONBLOCK);
        // The open fails at once if no reader is waiting any more. Otherwise it wakes the reader,
        // and the close then gives it end of file.
        if (writer >= 0)
            ::close(writer);
    }
    // Must come after the release above: get() waits for the load without a limit.
    auto stored = loading.get();
    EXPECT_TRUE(answered);
    EXPECT_TRUE(stored.unreadable);
    struct stat info {};
    // lstat looks at the pipe without opening it; contents() would open it and block.
    ASSERT_EQ(::lstat(file.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_FALSE(stdfs::exists(folder / "habits.unreadable.json"));
}

TEST(HabitStoreSaving, CreatesMissingFoldersOwnerOnlyAndTheFileOwnerOnly) {
    TemporaryDirectory temporary;
    auto folder = temporary / "one" / "two";
    JSONHabitStore store(folder);
    ASSERT_FALSE(store.save(someData()));
    EXPECT_EQ(mode(temporary / "one"), 0700u);
    EXPECT_EQ(mode(folder), 0700u);
    EXPECT_EQ(mode(folder / "habits.json"), 0600u);
    // Only the file is left behind: no temporary file.
    EXPECT_EQ(contents(folder).size(), 1u);
}

TEST(HabitStoreSaving, LeavesAnExistingFoldersModeAndResetsTheFilesMode) {
    for (unsigned folderMode : {0755u, 0711u, 0700u}) {
        TemporaryDirectory folder;
        ::chmod(folder.path().c_str(), folderMode);
        JSONHabitStore store(folder.path());
        ASSERT_FALSE(store.save(someData()));
        ::chmod((folder / "habits.json").c_str(), 0644);
        // The second save meets a file opened up to 0644 and must bring it back to 0600, while the
        // folder keeps the mode it was given.
        ASSERT_FALSE(store.save(someData()));
        EXPECT_EQ(mode(folder.path()), folderMode);
        EXPECT_EQ(mode(folder / "habits.json"), 0600u);
    }
}

TEST(HabitStoreSaving, ReadsBackEqualDataWithoutFractionsOfASecond) {
    TemporaryDirectory folder;
    JSONHabitStore store(folder.path());
    auto data = someData();
    // .9 tells cutting off from rounding: rounding would read back as 00:00:01.
    data.restingSince = Date{dateFrom("2024-04-02T00:00:00Z").secondsSince1970 + 0.9};
    ASSERT_FALSE(store.save(data));
    auto stored = store.load();
    ASSERT_TRUE(stored.data);
    data.asOf = dateFrom("2024-03-31T01:00:00Z");
    data.restingSince = dateFrom("2024-04-02T00:00:00Z");
    EXPECT_EQ(*stored.data, data);
}

TEST(HabitStoreSaving, FailsForAWeightThatIsNotFiniteAndKeepsTheOldFile) {
    TemporaryDirectory folder;
    write(folder / "habits.json", validBytes);
    auto data = someData();
    // JSON has no NaN, so the save must fail, and before it touches the file already there.
    data.appUse["b"] = NAN;
    EXPECT_TRUE(JSONHabitStore(folder.path()).save(data));
    EXPECT_EQ(contents(folder.path()),
              (std::map<std::string, std::string>{{"habits.json", validBytes}}));
}

TEST(HabitStoreSaving, FailsWhenTheFolderCannotBeMadeAndLeavesWhatIsThere) {
    TemporaryDirectory temporary;
    write(temporary / "data", "a file");
    EXPECT_TRUE(JSONHabitStore(temporary / "data").save(someData()));
    EXPECT_EQ(read(temporary / "data"), "a file");
}

TEST(HabitStoreErasing, RemovesOnlyTheHabitFileAndNeverFails) {
    TemporaryDirectory folder;
    JSONHabitStore store(folder.path());
    store.erase();
    ASSERT_FALSE(store.save(someData()));
    write(folder / "habits.unreadable.json", "old");
    store.erase();
    // After erasing, a load must look like one with nothing stored: the file set aside earlier is
    // not picked up.
    EXPECT_EQ(store.load(), StoredHabits{});
    EXPECT_EQ(contents(folder.path()),
              (std::map<std::string, std::string>{{"habits.unreadable.json", "old"}}));
}

TEST(HabitStoreErasing, LeavesAFolderInTheFilesPlace) {
    TemporaryDirectory folder;
    // The folder is empty, so a plain remove would delete it; erase must tell it from a file.
    stdfs::create_directory(folder / "habits.json");
    JSONHabitStore(folder.path()).erase();
    EXPECT_TRUE(stdfs::is_directory(folder / "habits.json"));
}

class HabitStoreUnderTheService : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink outlives a single test and captures this fixture, so TearDown has to replace it
        // before logs is destroyed.
        platform::Log::setSink([this](const platform::LogEntry& entry) { logs.push_back(entry); });
    }
    void TearDown() override { platform::Log::setSink({}); }

    // One run of the application: the service loads, learns from a few switches and shuts down.
    void run() {
        // The service is new in each run and ends with it, while folder, settings and clock belong
        // to the fixture: the second run finds what the first left on disk, and time goes on from
        // there.
        LearningService service(std::make_unique<JSONHabitStore>(folder.path()), settings, clock,
                                platform::Calendar("Europe/London"));
        for (const char* app : {"a", "b", "c", "a"}) {
            clock.advance(120);
            service.frontAppChanged(std::string(app));
        }
        service.flush();
        EXPECT_FALSE(service.appUse().empty()) << "learning goes on in memory";
    }

    TemporaryDirectory folder;
    ferrow::testing::FakeSettings settings;
    ferrow::testing::TestDateProvider clock{dateFrom("2024-06-03T09:00:00Z")};
    std::vector<platform::LogEntry> logs;
};

TEST_F(HabitStoreUnderTheService, KeepsANewerVersionsFileItCannotDecodeAndSaysWhyOnceARun) {
    write(folder / "habits.json", newerBytes);
    run();
    run();
    EXPECT_EQ(contents(folder.path()),
              (std::map<std::string, std::string>{{"habits.json", newerBytes}}));
    const platform::LogEntry why{platform::LogLevel::error, "com.ferrow.app", "Learning",
                                 "The habit file is of a newer version; learning is not saved"};
    // One entry for each of the two runs, although each run makes four switches and a flush.
    EXPECT_EQ(logs, (std::vector<platform::LogEntry>{why, why}));
}
