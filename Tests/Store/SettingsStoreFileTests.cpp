/*
 * Runs the settings store over real files in a temporary folder, to check what survives on disk
 * and what happens when the file cannot be used. A typical test puts a file in place or writes one
 * through a store, makes a change with update(), and compares the value in memory with the file.
 * To see what reached the disk, tests open a second FileUserDefaults on the same path after the
 * first has gone out of scope or been flushed. Damage is tried at three levels: the file's JSON,
 * the record inside it, and a path that is no regular file.
 */
#include "Foundation/Base64.h"
#include "Foundation/FileSystem.h"
#include "Foundation/UserDefaults.h"
#include "Store/SettingsStore.h"
#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/SettingsSamples.h"
#include "Tests/Support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

using namespace ferrow;
using ferrow::testing::TemporaryDirectory;
using platform::FileUserDefaults;

namespace {

// A file that cannot be read gives an empty string, so a comparison with non-empty text then
// fails.
std::string readText(const std::filesystem::path& path) {
    std::error_code error;
    auto bytes = platform::fs::readFile(path, error);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

void writeText(const std::filesystem::path& path, const std::string& text) {
    platform::fs::createDirectories(path.parent_path(), 0700);
    platform::fs::writeAtomically(path, platform::Bytes(text.begin(), text.end()), 0600);
}

class SettingsStoreFileTest : public ::testing::Test {
protected:
    TemporaryDirectory folder;
    // Built from folder, so it must be declared after it: members are initialised in that order.
    std::filesystem::path file = folder / "com.ferrow.app" / "defaults.json";
};

} // namespace

TEST_F(SettingsStoreFileTest, SecondStoreOverTheSameFileReadsWhatTheFirstWrote) {
    const auto large = ferrow::testing::largeSettings();
    {
        // The inner block ends the first store and its defaults before the same path is opened
        // again, so the second pair can only get the value from the file.
        FileUserDefaults defaults(file);
        SettingsStore store(defaults);
        store.update([&](FerrowSettings& s) { s = large; });
    }
    FileUserDefaults defaults(file);
    SettingsStore store(defaults);
    EXPECT_EQ(store.current(), large);
}

TEST_F(SettingsStoreFileTest, AnotherProcessReadsAndExtendsWhatThisOneWrote) {
    {
        FileUserDefaults defaults(file);
        SettingsStore store(defaults);
        store.update([](FerrowSettings& s) { s.style = SwitcherStyle::list; });
    }
    ferrow::testing::ChildProcess writer(FERROW_PROGRAM_SettingsWriter, {file.string()}, {});
    EXPECT_EQ(writer.readOutputLine(), "list\n");
    // Reaping comes before reading the error text: what the child wrote stays in the pipe after it
    // exits, and is only needed if the status is bad.
    int status = writer.wait();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << writer.readRemainingErrors();

    FileUserDefaults defaults(file);
    SettingsStore store(defaults);
    EXPECT_EQ(store.current().style, SwitcherStyle::list);
    // This process only changed the style, so a false showTabs must come from the child.
    EXPECT_FALSE(store.current().showTabs);
}

TEST_F(SettingsStoreFileTest, DamagedFileGivesTheDefaultsAndIsKeptAside) {
    // The settings {"showTabs":false}.
    const std::string settings = R"({"ferrow.settings.v1": {"data": "eyJzaG93VGFicyI6ZmFsc2V9"})";
    struct Row {
        std::string text;
        bool damaged;
    };
    // The settings text lacks the outer closing brace: alone it is a file cut short, and the rows
    // that reuse it add their own ending. The 18 bytes of the record encode to exactly 24 Base64
    // characters, so the extra "=" in the third row makes that text invalid.
    const std::vector<Row> rows{
        {settings, true},
        {settings + R"(,"deep":)" + std::string(100000, '[') + std::string(100000, ']') + "}",
         true},
        {R"({"ferrow.settings.v1": {"data": "eyJzaG93VGFicyI6ZmFsc2V9="}})", true},
        {R"({"ferrow.settings.v1": [123, 34, 125]})", true},
        // Kept whole: the next write must not drop what follows the NUL byte.
        {settings + "}" + std::string(1, '\0') + R"({"more":1})", true},
        // Only the number beyond a double is lost, not every setting.
        {settings + R"(,"huge":1e400})", false},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        auto rowFile = folder / std::to_string(i) / "defaults.json";
        writeText(rowFile, row.text);
        FileUserDefaults defaults(rowFile);
        SettingsStore store(defaults);
        auto expected = FerrowSettings::defaults();
        if (!row.damaged)
            expected.showTabs = false;
        EXPECT_EQ(store.current(), expected) << i;
        store.update([](FerrowSettings& s) { s.style = SwitcherStyle::icons; });
        expected.style = SwitcherStyle::icons;

        auto aside = defaults.damagedFileKeptAt();
        EXPECT_EQ(aside.has_value(), row.damaged) << i;
        if (aside) {
            EXPECT_EQ(readText(*aside), row.text) << i << ": the damaged file is never overwritten";
        }
        // The first instance is still alive here, so its pending write is forced out before
        // another one reads the path.
        defaults.flush();
        FileUserDefaults reopened(rowFile);
        EXPECT_EQ(SettingsStore(reopened).current(), expected) << i;
    }
}

TEST_F(SettingsStoreFileTest, DamagedFileThatCannotBeKeptAsideIsLeftAlone) {
    // No name for the copy fits in the folder.
    auto longFile = folder / (std::string(240, 'n') + ".json");
    // The file name is 245 bytes long, and common Linux file systems allow 255, which leaves 10
    // for whatever a copy would add.
    const std::string damage = "{broken";
    writeText(longFile, damage);
    FileUserDefaults defaults(longFile);
    SettingsStore store(defaults);
    store.update([](FerrowSettings& s) { s.showTabs = false; });
    EXPECT_FALSE(store.current().showTabs);
    EXPECT_EQ(readText(longFile), damage);
}

TEST_F(SettingsStoreFileTest, UnreadableSettingsInAHealthyFileAreBackedUpOnDisk) {
    // The JSON object is never closed, and the byte 0xFF cannot occur in UTF-8. The file around it
    // is valid, so only the record is refused.
    const std::string damage = "{\"style\":\"list\"\xFF";
    platform::Bytes bytes(damage.begin(), damage.end());
    writeText(file,
              R"({"ferrow.settings.v1":{"data":")" + platform::base64::encode(bytes) + R"("}})");
    {
        FileUserDefaults defaults(file);
        // Making the store is enough to write the backup; no update() is needed.
        EXPECT_EQ(SettingsStore(defaults).current(), FerrowSettings::defaults());
    }
    FileUserDefaults reopened(file);
    EXPECT_EQ(reopened.data(SettingsStore::backupKey), bytes);
    EXPECT_EQ(reopened.data(SettingsStore::settingsKey), bytes);
}

TEST_F(SettingsStoreFileTest, FileThatCannotBeReadIsLeftAloneAndChangesStillApply) {
    struct Row {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
        std::filesystem::file_type type;
    };
    const std::vector<Row> rows{
        {"a folder", [](const auto& path) { std::filesystem::create_directories(path); },
         std::filesystem::file_type::directory},
        // Opening a pipe for reading waits for a writer that never comes.
        {"a pipe", [](const auto& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
         std::filesystem::file_type::fifo},
    };
    for (const auto& row : rows) {
        auto rowFile = folder / row.what / "defaults.json";
        std::filesystem::create_directories(rowFile.parent_path());
        row.make(rowFile);
        FileUserDefaults defaults(rowFile);
        SettingsStore store(defaults);
        EXPECT_EQ(store.current(), FerrowSettings::defaults()) << row.what;
        store.update([](FerrowSettings& s) { s.showTabs = false; });
        EXPECT_FALSE(store.current().showTabs) << row.what;
        // Reads the type without opening the path, so the pipe cannot block it; a regular file put
        // in its place would show as a different type.
        EXPECT_EQ(std::filesystem::symlink_status(rowFile).type(), row.type) << row.what;
    }
}

// Another process stores a record while this one runs; a reload takes it in through the one
// update path, or keeps what it has.
TEST_F(SettingsStoreFileTest, ReloadTakesInAnotherProcesssRecordOrKeepsTheCurrentOne) {
    const std::string unreadable = "{\"style\":\"list\"\xFF";
    struct Row {
        const char* what;
        std::function<void(const std::filesystem::path&)> other;
        int announcements;
        SwitcherStyle style;
        bool backedUp;
    };
    const std::vector<Row> rows{
        {"nothing changed", [](const auto&) {}, 0, SwitcherStyle::list, false},
        {"another store's change",
         [](const auto& path) {
             FileUserDefaults other(path, std::chrono::milliseconds(0));
             SettingsStore(other).update([](FerrowSettings& s) { s.style = SwitcherStyle::icons; });
         },
         1, SwitcherStyle::icons, false},
        {"the same record written again",
         [](const auto& path) {
             // Adds an unrelated key, so the file changes while the settings record does not; that
             // must not count as a change.
             FileUserDefaults other(path, std::chrono::milliseconds(0));
             other.setObject("another.key", true);
         },
         0, SwitcherStyle::list, false},
        {"an unreadable record",
         [&](const auto& path) {
             platform::Bytes bytes(unreadable.begin(), unreadable.end());
             writeText(path, R"({"ferrow.settings.v1":{"data":")" +
                                 platform::base64::encode(bytes) + R"("}})");
         },
         0, SwitcherStyle::list, true},
        {"the file removed", [](const auto& path) { std::filesystem::remove(path); }, 0,
         SwitcherStyle::list, false},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        SCOPED_TRACE(row.what);
        auto rowFile = folder / std::to_string(i) / "defaults.json";
        FileUserDefaults defaults(rowFile, std::chrono::milliseconds(0));
        SettingsStore store(defaults);
        store.update([](FerrowSettings& s) { s.style = SwitcherStyle::list; });
        defaults.flush();
        int announcements = 0;
        // Subscribed after the first update, so that one is not counted.
        auto subscription = store.objectWillChange().sink([&] { ++announcements; });

        row.other(rowFile);
        store.reload();
        // The second call meets the same file again: the row with another store's change must
        // still end at one announcement, not two.
        store.reload();

        EXPECT_EQ(announcements, row.announcements);
        EXPECT_EQ(store.current().style, row.style);
        EXPECT_EQ(defaults.data(SettingsStore::backupKey).has_value(), row.backedUp);
        // Changing another field writes the whole record. After the file was removed, for example,
        // the list style held in memory comes back to disk with it.
        store.update([](FerrowSettings& s) { s.showTabs = false; });
        defaults.flush();
        FileUserDefaults reopened(rowFile);
        EXPECT_EQ(SettingsStore(reopened).current().style, row.style)
            << "a later change keeps what was taken in";
    }
}
