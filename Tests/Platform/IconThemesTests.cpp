/*
 * Checks which folders IconThemes searches and what it keeps between lookups. The parameterized
 * test hands baseFolders a made-up environment, so the result depends on the row alone, and
 * compares the folders together with their order. The other test changes a theme on disk between
 * lookups through one IconThemes object and tells from the answers what was remembered.
 */
#include "Bundles/IconThemes.h"

#include "Tests/Support/TemporaryDirectory.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace ferrow::platform::bundles {
namespace {

namespace fsys = std::filesystem;

struct FoldersCase {
    std::string label;
    std::map<std::string, std::string> variables;
    std::vector<fsys::path> folders;
    friend void PrintTo(const FoldersCase& row, std::ostream* os) { *os << row.label; }
};

class IconThemeFoldersTest : public ::testing::TestWithParam<FoldersCase> {};

TEST_P(IconThemeFoldersTest, DataFoldersThenTheOldPlaces) {
    // An absent variable becomes nullopt, which keeps unset apart from set to an empty string.
    auto environment = [&](const char* variable) -> std::optional<std::string> {
        auto found = GetParam().variables.find(variable);
        if (found == GetParam().variables.end())
            return std::nullopt;
        return found->second;
    };
    EXPECT_EQ(IconThemes::baseFolders(environment), GetParam().folders);
}

// In AllSet the relative entry b of "/a:b:/c" yields no folder, so that list gives just /a/icons
// and /c/icons.
INSTANTIATE_TEST_SUITE_P(
    Cases, IconThemeFoldersTest,
    ::testing::Values(
        FoldersCase{
            "AllSet",
            {{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/data"}, {"XDG_DATA_DIRS", "/a:b:/c"}},
            {"/data/icons", "/a/icons", "/c/icons", "/home/u/.icons", "/usr/share/pixmaps"}},
        FoldersCase{"NoneSet",
                    {{"HOME", "/home/u"}},
                    {"/home/u/.local/share/icons", "/usr/local/share/icons", "/usr/share/icons",
                     "/home/u/.icons", "/usr/share/pixmaps"}}),
    [](const auto& info) { return info.param.label; });

void write(const fsys::path& file, const std::string& text) {
    fsys::create_directories(file.parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next step.
    std::ofstream(file, std::ios::binary) << text;
}

// A lookup must not read index.theme or stat the theme's directories again.
TEST(IconThemesTest, ThemesAreReadOnce) {
    testing::TemporaryDirectory directory;
    const fsys::path theme = directory / "icons" / "t";
    // For size 16 the directory a fits and b, at 48, is second best; c is listed but not made yet.
    write(theme / "index.theme",
          "[Icon Theme]\nDirectories=a,b,c\n[a]\nSize=16\n[b]\nSize=48\n[c]\nSize=16\n");
    write(theme / "a" / "one.png", "picture");
    fsys::create_directories(theme / "b");
    const IconThemes themes({directory / "icons"});
    EXPECT_EQ(themes.find("one", "t", 16), theme / "a" / "one.png");
    fsys::remove(theme / "index.theme");
    fsys::remove_all(theme / "a");
    write(theme / "b" / "one.png", "picture");
    write(theme / "b" / "two.png", "picture");
    // With a/one.png gone the answer moves to b, although index.theme no longer exists.
    EXPECT_EQ(themes.find("one", "t", 16), theme / "b" / "one.png");
    EXPECT_EQ(themes.find("two", "t", 16), theme / "b" / "two.png");
    // A listed directory made after the first lookup is not seen.
    write(theme / "c" / "three.png", "picture");
    EXPECT_EQ(themes.find("three", "t", 16), std::nullopt);
}

} // namespace
} // namespace ferrow::platform::bundles
