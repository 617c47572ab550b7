/*
 * Exercises a store of typed values backed by a JSON file, and its counterpart that lives in
 * memory, against real files in a temporary folder. A change is seen at once by the instance that
 * made it, but reaches the disk later: after a delay, on flush or in the destructor. So the tests
 * flush or end an instance before they expect its last changes in the file. Where the delay is an
 * hour, the timer cannot write during the test.
 */
#include "Foundation/FileSystem.h"
#include "Foundation/UserDefaults.h"
#include "Tests/Support/TemporaryDirectory.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <vector>

using namespace ferrow::platform;
using ferrow::testing::TemporaryDirectory;

namespace {

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The unnamed stream is destroyed at the end of the statement, so the file is flushed and closed
// before the caller opens it. The folder must already exist.
void writeText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

unsigned modeOf(const std::filesystem::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    // Drops the file type bits and keeps the permission, setuid, setgid and sticky bits: a regular
    // file's 0100600 becomes 0600.
    return info.st_mode & 07777;
}

} // namespace

TEST(FileUserDefaults, ValuesSurviveIntoASecondInstanceOverTheSameFile) {
    TemporaryDirectory folder;
    auto file = folder / "com.ferrow.app" / "defaults.json";
    // 0xFF and 0x80 are not valid UTF-8 here and 0x00 is a NUL, so these bytes come back equal
    // only if the store encodes them for JSON.
    Bytes bytes{0xFF, 0x00, '{', 0x80};
    {
        // Ends with the inner block, so its destructor has written the changes before the second
        // instance reads the file.
        FileUserDefaults first(file);
        first.setObject("bytes", bytes);
        first.setObject("flag", true);
        first.setObject("name", std::string("Ferrow"));
        first.setObject("count", std::int64_t{-3});
        first.setObject("gone", std::string("x"));
        first.removeObject("gone");
    }
    FileUserDefaults second(file);
    EXPECT_EQ(second.data("bytes"), bytes);
    EXPECT_EQ(second.boolean("flag"), true);
    EXPECT_EQ(second.string("name"), "Ferrow");
    EXPECT_EQ(second.object("count"), DefaultsValue(std::int64_t{-3}));
    EXPECT_FALSE(second.object("gone"));
    EXPECT_FALSE(second.data("flag")) << "a typed read of another type answers nothing";
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(file.parent_path()), 0700u);
}

TEST(FileUserDefaults, DamagedFileIsKeptAsideAndNeverOverwritten) {
    // Each text is refused as a whole, valid JSON without an object at the top included. The last
    // one is 24 bytes: 13 of a valid object, a NUL and 10 of another object. A reader that stopped
    // at the NUL would take "key" as false and miss the damage.
    for (std::string damage :
         std::vector<std::string>{"{not json", "[1,2]", "\"text\"", "", std::string("\xFF\xFE", 2),
                                  std::string("{\"key\":false}\0{\"more\":1}", 24)}) {
        TemporaryDirectory folder;
        auto file = folder / "defaults.json";
        writeText(file, damage);
        FileUserDefaults defaults(file);
        EXPECT_FALSE(defaults.object("anything"));
        auto aside = defaults.damagedFileKeptAt();
        ASSERT_TRUE(aside) << damage;
        EXPECT_EQ(readText(*aside), damage);
        defaults.setObject("key", true);
        defaults.flush();
        EXPECT_EQ(readText(*aside), damage) << "the damaged copy stays as it was";
        EXPECT_EQ(FileUserDefaults(file).boolean("key"), true);
    }
}

TEST(FileUserDefaults, UnknownValueKindsAreKeptOnWrite) {
    TemporaryDirectory folder;
    auto file = folder / "defaults.json";
    // Neither the array nor this object can be read as a value, but both must be carried along: a
    // write of just the understood values would delete them from the file.
    writeText(file, R"({"list":[1,2],"odd":{"data":"!!"}})");
    FileUserDefaults defaults(file);
    EXPECT_FALSE(defaults.object("list"));
    EXPECT_FALSE(defaults.object("odd"));
    defaults.setObject("new", std::int64_t{1});
    defaults.flush();
    auto written = nlohmann::json::parse(readText(file));
    EXPECT_EQ(written["list"], nlohmann::json::parse("[1,2]"));
    EXPECT_EQ(written["odd"]["data"], "!!");
}

TEST(FileUserDefaults, NumberBeyondADoubleCostsOnlyItsValue) {
    TemporaryDirectory folder;
    auto file = folder / "defaults.json";
    // 1e400 is above the largest double, about 1.8e308, and an ordinary nlohmann parse fails the
    // whole text on it. Here that one value is lost, while the rest is read and the file does not
    // count as damaged.
    writeText(file, R"({"huge":1e400,"name":"Ferrow"})");
    FileUserDefaults defaults(file);
    EXPECT_FALSE(defaults.damagedFileKeptAt());
    EXPECT_FALSE(defaults.object("huge"));
    EXPECT_EQ(defaults.string("name"), "Ferrow");
}

TEST(FileUserDefaults, WritesThroughASymbolicLink) {
    TemporaryDirectory folder;
    auto file = folder / "defaults.json", target = folder / "dotfiles" / "defaults.json";
    std::filesystem::create_directory(target.parent_path());
    // The target is relative and so resolves from the folder that holds the link. Renaming a
    // finished temporary file onto the link's own path would replace the link and leave the target
    // untouched.
    std::filesystem::create_symlink("dotfiles/defaults.json", file);
    FileUserDefaults(file).setObject("flag", true);
    EXPECT_TRUE(std::filesystem::is_symlink(file));
    EXPECT_EQ(FileUserDefaults(target).boolean("flag"), true);
}

TEST(FileUserDefaults, FileThatCannotBeReadTurnsWritingOff) {
    TemporaryDirectory folder;
    auto file = folder / "defaults.json";
    std::filesystem::create_directory(file);
    FileUserDefaults defaults(file);
    EXPECT_FALSE(defaults.isWritable());
    defaults.setObject("key", true);
    EXPECT_TRUE(std::filesystem::is_directory(file));
    EXPECT_EQ(defaults.boolean("key"), true) << "the value is still held for this run";
}

// Coalescing for an hour: only a flush or the destructor can write in time.
TEST(FileUserDefaults, ChangesStayOffTheDiskUntilFlushedAndTheLastIsWritten) {
    TemporaryDirectory folder;
    auto file = folder / "defaults.json";
    {
        FileUserDefaults defaults(file, std::chrono::hours(1));
        // The 101 values replace one another in memory, so the flush below writes 100.
        for (std::int64_t level = 0; level <= 100; ++level)
            defaults.setObject("level", level);
        EXPECT_EQ(defaults.object("level"), DefaultsValue(std::int64_t{100}));
        EXPECT_FALSE(std::filesystem::exists(file)) << "the caller never waits for the disk";
        defaults.flush();
        EXPECT_EQ(nlohmann::json::parse(readText(file))["level"], 100);

        defaults.removeObject("level");
        defaults.setObject("name", std::string("Ferrow"));
        EXPECT_EQ(nlohmann::json::parse(readText(file))["level"], 100);
    }
    FileUserDefaults reopened(file);
    EXPECT_FALSE(reopened.object("level")) << "the destructor writes what is pending";
    EXPECT_EQ(reopened.string("name"), "Ferrow");
}

// A flush that waited for a write that never lands would hang the stop.
TEST(FileUserDefaults, FlushReturnsWhenNothingChangedOrWritingFails) {
    struct Row {
        const char* what;
        // Puts the obstacle in place and returns the path to open. It runs as the constructor's
        // argument, so the obstacle is there before the instance looks at the file.
        std::function<std::filesystem::path(const TemporaryDirectory&)> make;
        bool change;
    };
    const std::vector<Row> rows{
        {"nothing changed", [](const auto& folder) { return folder / "defaults.json"; }, false},
        {"a link into a missing folder",
         [](const auto& folder) {
             std::filesystem::create_symlink("missing/defaults.json", folder / "defaults.json");
             return folder / "defaults.json";
         },
         true},
        {"a file that cannot be read",
         [](const auto& folder) {
             std::filesystem::create_directory(folder / "defaults.json");
             return folder / "defaults.json";
         },
         true},
    };
    for (const auto& row : rows) {
        TemporaryDirectory folder;
        FileUserDefaults defaults(row.make(folder), std::chrono::hours(1));
        if (row.change)
            defaults.setObject("key", true);
        defaults.flush();
        // The second flush must return too, whatever the first one left pending after a failed
        // write.
        defaults.flush();
        EXPECT_EQ(defaults.boolean("key").has_value(), row.change) << row.what;
    }
}

// Another process's writes to the file, and what a synchronize then holds.
TEST(FileUserDefaults, SynchronizeTakesInAnotherWritersFileButNeverOverOwnPendingChanges) {
    struct Row {
        const char* what;
        // Done to the file (as another process would) after this domain stored "name" = "ours".
        std::function<void(const std::filesystem::path&)> other;
        // A change of this domain's own still waiting for the disk.
        bool ownPending;
        // Expected answer of synchronize: true when the file had changed and was looked at again,
        // even if it turned out damaged or gone and the old name stayed.
        bool reads;
        std::string name;
        bool keptAside;
        // What the file holds after a flush: a file gone stays gone until the next change.
        std::optional<std::string> saved;
    };
    const std::vector<Row> rows{
        {"nothing changed", [](const auto&) {}, false, false, "ours", false, "ours"},
        {"replaced by another writer",
         [](const auto& file) {
             FileUserDefaults other(file, std::chrono::milliseconds(0));
             other.setObject("name", std::string("theirs"));
         },
         false, true, "theirs", false, "theirs"},
        {"rewritten in place", [](const auto& file) { writeText(file, R"({"name":"edited"})"); },
         false, true, "edited", false, "edited"},
        {"replaced while an own change waits",
         [](const auto& file) { writeText(file, R"({"name":"theirs"})"); }, true, false, "mine",
         false, "mine"},
        {"damaged", [](const auto& file) { writeText(file, "{not json"); }, false, true, "ours",
         true, std::nullopt},
        {"removed", [](const auto& file) { std::filesystem::remove(file); }, false, true, "ours",
         false, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TemporaryDirectory folder;
        auto file = folder / "defaults.json";
        FileUserDefaults defaults(file, std::chrono::hours(1));
        defaults.setObject("name", std::string("ours"));
        defaults.flush();
        row.other(file);
        // An own change that is still waiting wins: synchronize answers false, "mine" stays, and
        // the flush writes it over "theirs".
        if (row.ownPending)
            defaults.setObject("name", std::string("mine"));

        EXPECT_EQ(defaults.synchronize(), row.reads);
        EXPECT_EQ(defaults.string("name"), row.name);
        EXPECT_EQ(defaults.damagedFileKeptAt().has_value(), row.keptAside);
        EXPECT_FALSE(defaults.synchronize()) << "the same file is read once";
        defaults.flush();
        // A fresh instance sees what is on disk. In the damaged and removed rows nothing is
        // pending, so the flush writes no name back although "ours" is still held in memory.
        EXPECT_EQ(FileUserDefaults(file).string("name"), row.saved);
    }
}

TEST(FileUserDefaults, StandardFileFollowsXDGConfigHome) {
    ::setenv("XDG_CONFIG_HOME", "/tmp/xdg-test", 1);
    EXPECT_EQ(FileUserDefaults::standardFile(), "/tmp/xdg-test/com.ferrow.app/defaults.json");
    ::setenv("XDG_CONFIG_HOME", "relative", 1);
    ::setenv("HOME", "/home/someone", 1);
    // A relative XDG_CONFIG_HOME is not used, and the path falls back to .config under HOME. The
    // environment is read again at this call, or the answer would repeat the first one.
    EXPECT_EQ(FileUserDefaults::standardFile(),
              "/home/someone/.config/com.ferrow.app/defaults.json");
}

TEST(InMemoryUserDefaults, StoresReplacesAndRemoves) {
    InMemoryUserDefaults defaults;
    defaults.setObject("k", std::string("a"));
    defaults.setObject("k", Bytes{1, 2});
    EXPECT_EQ(defaults.data("k"), (Bytes{1, 2}));
    defaults.removeObject("k");
    EXPECT_FALSE(defaults.object("k"));
}
