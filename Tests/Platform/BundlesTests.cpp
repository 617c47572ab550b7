/*
 * Checks directory listing and the reading of bundle dictionaries on a real file system. Each test
 * builds its files in a temporary directory and asks FileSystemBundles for the listing or for the
 * contents of Info.json. Failures are expected as empty results, not as exceptions.
 */
#include "Bundles/FileSystemBundles.h"

#include "Tests/Support/TemporaryDirectory.h"

#include <fstream>
#include <gtest/gtest.h>

namespace ferrow::platform::bundles {
namespace {

namespace fsys = std::filesystem;

void writeText(const fsys::path& file, const std::string& text) {
    fsys::create_directories(file.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // caller goes on.
    std::ofstream(file) << text;
}

class FileSystemBundlesTest : public ::testing::Test {
protected:
    testing::TemporaryDirectory directory;
    FileSystemBundles bundles;
};

TEST_F(FileSystemBundlesTest, ListsDirectEntriesInNameOrder) {
    auto folder = directory / "A";
    fsys::create_directories(folder / "b.app" / "Inner");
    writeText(folder / "a.txt", "");
    writeText(folder / ".hidden", "");
    // A link to a folder is listed with isDirectory false: the entry describes the link and not
    // its target.
    fsys::create_symlink(folder / "b.app", folder / "c");

    auto all = bundles.contentsOfDirectory(folder, {});
    auto shown = bundles.contentsOfDirectory(folder, {.skipsHiddenFiles = true});

    ASSERT_TRUE(all && shown);
    EXPECT_EQ(*shown, (std::vector<DirectoryEntry>{{folder / "a.txt", "a.txt", false},
                                                   {folder / "b.app", "b.app", true},
                                                   {folder / "c", "c", false}}));
    ASSERT_EQ(all->size(), 4u);
    // The dot sorts before letters, so the hidden file comes first.
    EXPECT_EQ(all->front().name, ".hidden");
}

TEST_F(FileSystemBundlesTest, NamesBecomeValidText) {
    auto folder = directory / "A";
    // Neither byte is valid UTF-8 here: 0xFF never is, and 0xC3 needs a continuation byte but
    // meets a bracket.
    writeText(folder / "Bad\xff\xc3(.app", "");

    auto entries = bundles.contentsOfDirectory(folder, {});

    ASSERT_TRUE(entries && entries->size() == 1);
    // Each bad byte turns into its own replacement character, EF BF BD.
    EXPECT_EQ(entries->front().name, "Bad\xEF\xBF\xBD\xEF\xBF\xBD(.app");
    // The path keeps the raw bytes, as the cleaned name would not lead back to the file.
    EXPECT_EQ(entries->front().url, folder / "Bad\xff\xc3(.app");
}

TEST_F(FileSystemBundlesTest, FoldersThatCannotBeListedGiveNothing) {
    writeText(directory / "file", "");
    // A link to itself, which can never be resolved to a folder.
    fsys::create_symlink(directory / "loop", directory / "loop");

    EXPECT_FALSE(bundles.contentsOfDirectory(directory / "missing", {}));
    EXPECT_FALSE(bundles.contentsOfDirectory(directory / "file", {}));
    EXPECT_FALSE(bundles.contentsOfDirectory(directory / "loop", {}));
}

TEST_F(FileSystemBundlesTest, ReadsEveryKindOfValue) {
    writeText(directory / "X.app" / "Contents" / "Info.json",
              R"({"s":"text","t":true,"i":-3,"u":18446744073709551615,"r":1.5,"n":null,
                  "a":[1,"two"],"d":{"k":false}})");

    auto info = bundles.infoDictionary(directory / "X.app");

    ASSERT_TRUE(info);
    // The value of "u" is 2^64 - 1, beyond a signed 64-bit integer, so it is expected as a double,
    // while -3 stays an integer.
    EXPECT_EQ(*info, (cf::Dictionary{{"s", "text"},
                                     {"t", true},
                                     {"i", -3},
                                     {"u", 18446744073709551615.0},
                                     {"r", 1.5},
                                     {"n", cf::Value()},
                                     {"a", cf::Array{1, "two"}},
                                     {"d", cf::Dictionary{{"k", false}}}}));
}

TEST_F(FileSystemBundlesTest, OnlyAFolderIsABundle) {
    // The text is valid JSON, so the refusal below can only come from this being a file and not a
    // folder.
    writeText(directory / "Plain.app", R"({"CFBundleIdentifier":"x"})");
    writeText(directory / "Real.app" / "Contents" / "Info.json", R"({"CFBundleIdentifier":"x"})");
    // Unlike in a listing, a link is followed here and its target counts.
    fsys::create_symlink(directory / "Real.app", directory / "Link.app");

    EXPECT_FALSE(bundles.infoDictionary(directory / "Plain.app"));
    EXPECT_FALSE(bundles.infoDictionary(directory / "Missing.app"));
    EXPECT_TRUE(bundles.infoDictionary(directory / "Real.app"));
    EXPECT_TRUE(bundles.infoDictionary(directory / "Link.app"));
}

} // namespace
} // namespace ferrow::platform::bundles
