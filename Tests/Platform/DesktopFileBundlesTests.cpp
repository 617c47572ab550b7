/*
 * Checks how desktop files in a list of application folders become a catalogue of apps, with their
 * dictionaries, icons and window classes. DesktopFileTree writes the files of a table row into
 * three folders under a temporary directory and creates a DesktopFileBundles over them. The folder
 * order user, local, system is the precedence, so a file hides those with the same id in later
 * folders. Files have to be written before the bundles are queried. The remaining tests pass
 * environment variables in through a function and run AppListProvider over the same kind of tree.
 */
#include "Bundles/DesktopFileBundles.h"

#include "Helpers/System/AppListProvider.h"
#include "Tests/Support/TemporaryDirectory.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace ferrow::platform::bundles {
namespace {

namespace fsys = std::filesystem;

// Binary mode rules out newline translation, so carriage returns, NUL bytes and exact file sizes
// reach the disk unchanged.
void writeText(const fsys::path& file, const std::string& text) {
    fsys::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A desktop file of an application with these further lines.
std::string application(const std::string& lines) {
    // The given lines follow directly in the main group. They have to bring their own line ends
    // and may open further groups.
    return "[Desktop Entry]\nType=Application\n" + lines;
}

// Builds the dictionary that is expected for an id. LSBackgroundOnly is present in it even when
// false, so a dictionary without that key would not compare equal.
cf::Dictionary info(const std::string& id, std::optional<std::string> name,
                    bool backgroundOnly = false) {
    cf::Dictionary dictionary{{CFBundleIdentifier, id}, {LSBackgroundOnly, backgroundOnly}};
    // No name means no key at all, which differs from a key with an empty text.
    if (name)
        dictionary.emplace(CFBundleDisplayName, *name);
    return dictionary;
}

// Each listed entry's name with its information dictionary.
using Catalogue = std::vector<std::pair<std::string, std::optional<cf::Dictionary>>>;

// The values index the names array in folder(), so both have to keep the same order.
enum Folder { user, local, system };

struct File {
    Folder folder;
    std::string path; // under the folder
    std::string text;
};

// Not derived from the GoogleTest base, so it can be combined with both plain and parameterised
// fixtures without giving them two Test bases.
class DesktopFileTree {
protected:
    // For user this gives home/applications under the temporary directory. The level above it lets
    // tests place files just outside an application folder.
    fsys::path folder(Folder which) const {
        static const char* const names[] = {"home", "local", "system"};
        return directory / names[which] / "applications";
    }
    // Creates only the folders that the files need. Most rows therefore also run with one or two
    // application folders missing altogether.
    void write(const std::vector<File>& files) const {
        for (const auto& file : files)
            writeText(folder(file.folder) / file.path, file.text);
    }
    DesktopFileBundles bundles(const std::string& locale = "") const {
        // The list order is the precedence that the hiding cases rely on.
        return {{folder(user), folder(local), folder(system)}, locale};
    }
    // Collects names with dictionaries in listing order, so comparing the result also checks the
    // sorting. An entry without a dictionary is kept as an empty optional, which tells a damaged
    // file from one that is not listed.
    static Catalogue catalogue(const DesktopFileBundles& bundles) {
        Catalogue seen;
        auto entries = bundles.contentsOfDirectory("/Applications", {.skipsHiddenFiles = true});
        if (!entries)
            return seen;
        for (const auto& entry : *entries) {
            // The paths are built from /Applications and the entry name, although the desktop
            // files lie elsewhere, and each entry passes for a folder as a real bundle would.
            EXPECT_EQ(entry.url, fsys::path("/Applications") / entry.name);
            EXPECT_EQ(entry.isDirectory, true);
            seen.emplace_back(entry.name, bundles.infoDictionary(entry.url));
        }
        return seen;
    }

    testing::TemporaryDirectory directory;
};

// The label doubles as the GoogleTest parameter name, so it has to be unique within the suite and
// made of letters, digits and underscores.
struct CatalogueCase {
    std::string label;
    std::vector<File> files;
    Catalogue expected;
    friend void PrintTo(const CatalogueCase& row, std::ostream* os) { *os << row.label; }
};

class DesktopFileCatalogueTest : public DesktopFileTree,
                                 public ::testing::TestWithParam<CatalogueCase> {};

TEST_P(DesktopFileCatalogueTest, ListsEachIdOnceWithItsDictionary) {
    write(GetParam().files);
    EXPECT_EQ(catalogue(bundles()), GetParam().expected);
}

std::string withNul() {
    const char text[] = "[Desktop Entry]\nType=Application\nName=Bin\0ary\n";
    // The length is given because construction from a plain pointer would stop at the NUL in the
    // middle; minus 1 drops the terminator of the literal.
    return std::string(text, sizeof text - 1);
}

// A valid file of exactly `size` bytes, its name followed by a long comment.
std::string sized(std::size_t size) {
    auto text = application("Name=Large\n#");
    // The text before the padding is 45 bytes long. A smaller size would make the unsigned
    // subtraction wrap round to a huge count.
    text.append(size - text.size(), 'x');
    return text;
}

// Expected entries are in name order, whatever the order of the files. Ids come from the path:
// kde/kate.desktop becomes kde-kate and collides with a flat kde-kate.desktop, where the one in
// the folder wins. Only the exact text true sets a flag, so NoDisplay=True leaves the app visible.
// Known escapes are decoded, while a backslash before a semicolon, before q or at the very end
// stays. A file of exactly largestFile bytes is read and one byte more gives no dictionary. A
// damaged file is still listed and still hides later copies.
const CatalogueCase catalogueCases[] = {
    {"NameOfAVisibleApplication",
     {{user, "mail.desktop", application("Name=Mail\nExec=mail\n")}},
     {{"mail.app", info("mail", "Mail")}}},
    {"NoDisplayHiddenAndOtherTypesAreBackgroundOnly",
     {{user, "nodisplay.desktop", application("Name=N\nNoDisplay=true\n")},
      {user, "hidden.desktop", application("Name=H\nHidden=true\n")},
      {user, "link.desktop", "[Desktop Entry]\nType=Link\nName=L\nURL=https://example.org\n"},
      {user, "untyped.desktop", "[Desktop Entry]\nName=U\n"},
      {user, "shown.desktop", application("Name=S\nNoDisplay=false\nHidden=false\n")},
      {user, "sloppy.desktop", application("Name=Y\nNoDisplay=True\n")}},
     {{"hidden.app", info("hidden", "H", true)},
      {"link.app", info("link", "L", true)},
      {"nodisplay.app", info("nodisplay", "N", true)},
      {"shown.app", info("shown", "S")},
      {"sloppy.app", info("sloppy", "Y")},
      {"untyped.app", info("untyped", "U", true)}}},
    {"AnEarlierFolderHidesALaterOnesId",
     {{user, "a.desktop", application("Name=User A\n")},
      {system, "a.desktop", application("Name=System A\n")},
      {local, "b.desktop", application("Name=Local B\n")},
      {system, "b.desktop", application("Name=System B\n")},
      {system, "c.desktop", application("Name=System C\n")}},
     {{"a.app", info("a", "User A")},
      {"b.app", info("b", "Local B")},
      {"c.app", info("c", "System C")}}},
    {"HiddenInTheUserFolderHidesTheSystemCopy",
     {{user, "a.desktop", application("Name=Gone\nHidden=true\n")},
      {system, "a.desktop", application("Name=A\n")}},
     {{"a.app", info("a", "Gone", true)}}},
    {"ADamagedEarlierFileStillHidesTheLaterOne",
     {{user, "a.desktop", withNul()}, {system, "a.desktop", application("Name=A\n")}},
     {{"a.app", std::nullopt}}},
    {"SubFoldersJoinIdsWithDashes",
     {{system, "kde/kate.desktop", application("Name=Kate\n")},
      {system, "a/b/c.desktop", application("Name=Deep\n")}},
     {{"a-b-c.app", info("a-b-c", "Deep")}, {"kde-kate.app", info("kde-kate", "Kate")}}},
    {"ASubFolderFileAndAFlatFileOfOneIdListOnce",
     {{system, "kde/kate.desktop", application("Name=In folder\n")},
      {system, "kde-kate.desktop", application("Name=Flat\n")}},
     {{"kde-kate.app", info("kde-kate", "In folder")}}},
    {"EscapesInValues",
     {{user, "e.desktop",
       application(R"(Name=\sTab\tNew\nLine\rCR\\Back\;semi\q end\s\)"
                   "\n")}},
     {{"e.app", info("e", " Tab\tNew\nLine\rCR\\Back\\;semi\\q end \\")}}},
    {"CommentsBlankLinesSpacesAndOtherGroups",
     {{user, "c.desktop",
       "# A comment\n\n   \n  [Desktop Entry]  \n#Name=Commented\n  Name  =  Spaced Out  \n"
       "Type = Application\nnot a key line\n[Desktop Action new]\nName=Action\nHidden=true\n"}},
     {{"c.app", info("c", "Spaced Out")}}},
    {"TheFirstKeyAndTheFirstMainGroupCount",
     {{user, "f.desktop",
       application("Name=First\nName=Second\n[Desktop Entry]\nName=Third\nHidden=true\n")}},
     {{"f.app", info("f", "First")}}},
    {"KeysThatAreNoKeysAreIgnored",
     {{user, "k.desktop", application("Na me=Space\nName[=Open\nName[]=Empty\nName=Real\n")}},
     {{"k.app", info("k", "Real")}}},
    {"LineEndingsOfWindowsAndAByteOrderMark",
     {{user, "w.desktop", "\xEF\xBB\xBF[Desktop Entry]\r\nName=Windows\r\nType=Application\r\n"}},
     {{"w.app", info("w", "Windows")}}},
    {"InvalidTextIsReplaced",
     {{user, "t.desktop", application("Name=Caf\xE9 \xC3\n")}},
     {{"t.app", info("t", "Caf\xEF\xBF\xBD \xEF\xBF\xBD")}}},
    {"AnEmptyNameIsNone",
     {{user, "n.desktop", application("Name=\n")}, {user, "m.desktop", application("")}},
     {{"m.app", info("m", std::nullopt)}, {"n.app", info("n", std::nullopt)}}},
    {"DamagedFilesHaveNoDictionary",
     {{user, "binary.desktop", withNul()},
      {user, "empty.desktop", ""},
      {user, "nogroup.desktop", "Type=Application\nName=No group\n"},
      {user, "keyfirst.desktop", "Name=Early\n[Desktop Entry]\nType=Application\nName=K\n"},
      {user, "othergroup.desktop", "[Other Entry]\nType=Application\nName=O\n"},
      {user, "huge.desktop", sized(DesktopFileBundles::largestFile + 1)},
      {user, "limit.desktop", sized(DesktopFileBundles::largestFile)}},
     {{"binary.app", std::nullopt},
      {"empty.app", std::nullopt},
      {"huge.app", std::nullopt},
      {"keyfirst.app", std::nullopt},
      {"limit.app", info("limit", "Large")},
      {"nogroup.app", std::nullopt},
      {"othergroup.app", std::nullopt}}},
    {"NamesLeftOut",
     {{user, ".hidden.desktop", application("Name=Hidden file\n")},
      {user, ".desktop", application("Name=Only extension\n")},
      {user, ".dot/inner.desktop", application("Name=In dot folder\n")},
      {user, "notes.txt", application("Name=Text\n")},
      {user, "backup.desktop~", application("Name=Backup\n")},
      {user, "Upper.DESKTOP", application("Name=Upper\n")},
      {user, "bad\xFF.desktop", application("Name=Bad bytes\n")},
      {user, "dir.desktop/x.desktop", application("Name=X\n")}},
     {{"dir.desktop-x.app", info("dir.desktop-x", "X")}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, DesktopFileCatalogueTest, ::testing::ValuesIn(catalogueCases),
                         [](const auto& info) { return info.param.label; });

// The names are extra lines placed after Name=Base, so Base is what remains when no translation
// fits.
struct LocaleCase {
    std::string locale;
    std::string names;
    std::string expected;
    friend void PrintTo(const LocaleCase& row, std::ostream* os) { *os << row.locale; }
};

class DesktopFileLocaleTest : public DesktopFileTree,
                              public ::testing::TestWithParam<LocaleCase> {};

TEST_P(DesktopFileLocaleTest, TakesTheBestTranslation) {
    write({{user, "l.desktop", application("Name=Base\n" + GetParam().names)}});
    EXPECT_EQ(catalogue(bundles(GetParam().locale)),
              (Catalogue{{"l.app", info("l", GetParam().expected)}}));
}

// The least specific key comes first, so taking the first key that fits would give the wrong
// answer for de_CH.
const std::string allGerman =
    "Name[de]=de\nName[de@euro]=de@euro\nName[de_CH]=de_CH\nName[de_CH@euro]=de_CH@euro\n";

// The encoding plays no part in the match: de_CH.UTF-8@euro takes de_CH@euro if present. Offered
// de and de_CH it takes de_CH, and offered de and de@euro it takes de@euro. de_AT falls back to
// de. An empty translation is passed over for the next best one, as with de_CH. The language has
// to match as a whole, so dee does not find de, and C, POSIX and an empty locale use the plain
// name even where a key of that spelling exists.
INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopFileLocaleTest,
    ::testing::Values(LocaleCase{"de_CH.UTF-8@euro", allGerman, "de_CH@euro"},
                      LocaleCase{"de_CH.UTF-8@euro", "Name[de]=de\nName[de_CH]=de_CH\n", "de_CH"},
                      LocaleCase{"de_CH.UTF-8@euro", "Name[de]=de\nName[de@euro]=de@euro\n",
                                 "de@euro"},
                      LocaleCase{"de_AT.UTF-8", allGerman, "de"}, LocaleCase{"de", allGerman, "de"},
                      LocaleCase{"de_CH", "Name[de_CH]=\nName[de]=de\n", "de"},
                      LocaleCase{"fr_FR.UTF-8", allGerman, "Base"},
                      LocaleCase{"dee", allGerman, "Base"},
                      LocaleCase{"C.UTF-8", "Name[C]=C\n", "Base"},
                      LocaleCase{"POSIX", "Name[POSIX]=POSIX\n", "Base"},
                      LocaleCase{"", "Name[]=Empty\n", "Base"}));

class DesktopFileBundlesTest : public DesktopFileTree, public ::testing::Test {};

TEST_F(DesktopFileBundlesTest, LinksCountButNeverLoop) {
    auto home = folder(user);
    write({{user, "a.desktop", application("Name=A\n")},
           {user, "sub/b.desktop", application("Name=B\n")}});
    // Lies outside all application folders, so it can only be reached through the links made
    // below.
    writeText(directory / "elsewhere" / "target.desktop", application("Name=Target\n"));
    // This link and the next both lead back to the folder itself. Following them without noticing
    // would list a.desktop again under ids such as loop-a, or never end.
    fsys::create_directory_symlink(home, home / "loop");
    // A relative target is resolved from the folder that holds the link, so ".." in sub means the
    // application folder.
    fsys::create_directory_symlink("..", home / "sub" / "up");
    fsys::create_symlink(directory / "elsewhere" / "target.desktop", home / "linked.desktop");
    // A linked folder adds its name to the id like a real one, which gives other-target.
    fsys::create_directory_symlink(directory / "elsewhere", home / "other");
    fsys::create_symlink(home / "gone", home / "dangling.desktop");
    fsys::create_symlink(home / "self.desktop", home / "self.desktop");
    // Reading this device never reaches an end, so the size limit or a check of the file type has
    // to come in.
    fsys::create_symlink("/dev/zero", home / "zero.desktop");
    // Opening a pipe that has no writer normally blocks, so the test would hang if the file were
    // opened like any other.
    ASSERT_EQ(::mkfifo((home / "pipe.desktop").c_str(), 0600), 0);

    // The dangling link, the link to itself, the device and the pipe are not listed at all, unlike
    // a damaged regular file, which keeps an entry without a dictionary.
    EXPECT_EQ(catalogue(bundles()), (Catalogue{{"a.app", info("a", "A")},
                                               {"linked.app", info("linked", "Target")},
                                               {"other-target.app", info("other-target", "Target")},
                                               {"sub-b.app", info("sub-b", "B")}}));
}

TEST_F(DesktopFileBundlesTest, FoldersAndFilesThatCannotBeReadAreSkipped) {
    write({{local, "locked/secret.desktop", application("Name=Secret\n")},
           {local, "shut.desktop", application("Name=Shut\n")},
           {system, "open.desktop", application("Name=Open\n")}});
    // Works because no user file was written above: the path is still free and becomes a regular
    // file where a folder is expected.
    writeText(folder(user), "a file where the folder should be");
    fsys::permissions(folder(local) / "locked", fsys::perms::none);
    fsys::permissions(folder(local) / "shut.desktop", fsys::perms::none);

    auto seen = catalogue(bundles());
    // Given back before the checks, so that the locked folder can be emptied and removed when the
    // test ends.
    fsys::permissions(folder(local) / "locked", fsys::perms::owner_all);

    Catalogue::value_type open{"open.app", info("open", "Open")};
    // Searches for the one entry instead of comparing the whole list, as this part also runs for
    // privileged users, who see the locked apps too.
    EXPECT_NE(std::find(seen.begin(), seen.end(), open), seen.end());
    // Privileged users read every folder and file all the same.
    if (::geteuid() != 0) {
        // A file that cannot be read keeps its entry without a dictionary, while a folder that
        // cannot be read adds nothing.
        EXPECT_EQ(seen, (Catalogue{open, {"shut.app", std::nullopt}}));
    }
}

TEST_F(DesktopFileBundlesTest, NoApplicationFolderGivesAnEmptyCatalogue) {
    auto entries = bundles().contentsOfDirectory("/Applications", {});
    // Nothing was written, so none of the three folders exists. The result is still a present,
    // empty list and not a failure.
    ASSERT_TRUE(entries);
    EXPECT_TRUE(entries->empty());
}

TEST_F(DesktopFileBundlesTest, OnlyEntriesOfTheCatalogueHaveDictionaries) {
    write({{user, "a.desktop", application("Name=A\n")},
           {user, "sub/b.desktop", application("Name=B\n")}});
    // Sits one level above the user's application folder, where the id "..-outside" would lead if
    // its dash were turned back into a slash.
    writeText(directory / "home" / "outside.desktop", application("Name=Outside\n"));
    auto desktop = bundles();

    for (const char* url : {"/Applications/a", "/Applications/a.desktop", "/Applications/.app",
                            "/Applications/missing.app", "/Applications/..-outside.app",
                            "/Applications/sub-.app", "/Applications/sub.app"})
        EXPECT_FALSE(desktop.infoDictionary(url)) << url;
    // Only the last part of the path is looked at, so another parent folder gives the same
    // dictionary.
    EXPECT_EQ(desktop.infoDictionary("/anywhere/sub-b.app"), info("sub-b", "B"));
}

// The id is handed over as plain text without an .app ending, so rows can also try ids that no
// listing would produce.
struct IconCase {
    std::string label;
    std::vector<File> files;
    std::string bundleID;
    std::optional<std::string> expected;
    friend void PrintTo(const IconCase& row, std::ostream* os) { *os << row.label; }
};

class DesktopFileIconTest : public DesktopFileTree, public ::testing::TestWithParam<IconCase> {};

TEST_P(DesktopFileIconTest, ReadsTheIconOfTheFileTheCatalogueLists) {
    write(GetParam().files);
    // Bait for the rows whose id climbs out of the folders: it exists and has an icon, so a lookup
    // that followed the dots would return "outside" and not nothing.
    writeText(directory / "home" / "outside.desktop", application("Icon=outside\n"));
    EXPECT_EQ(bundles().iconOf(GetParam().bundleID), GetParam().expected);
}

// The icon comes from the same file that the catalogue would use. If the user's mail.desktop has
// no icon or is damaged, the system copy is not asked instead. The value is unescaped like a name,
// so My\sMail becomes "My Mail". Only the main group counts, and an empty value is the same as
// none. An id with a slash finds nothing even where kde/mail.desktop exists, since that file's id
// is kde-mail.
const std::vector<IconCase> iconCases{
    {"ThemeName",
     {{system, "mail.desktop", application("Icon=mail-client\n")}},
     "mail",
     "mail-client"},
    {"FilePathUnescaped",
     {{system, "mail.desktop", application("Icon=/opt/My\\sMail/icon.png\n")}},
     "mail",
     "/opt/My Mail/icon.png"},
    {"SubFolderId",
     {{system, "kde/mail.desktop", application("Icon=kmail\n")}},
     "kde-mail",
     "kmail"},
    {"EarlierFolderHidesLater",
     {{user, "mail.desktop", application("Name=Mine\n")},
      {system, "mail.desktop", application("Icon=mail-client\n")}},
     "mail",
     std::nullopt},
    {"DamagedEarlierFileHidesLater",
     {{user, "mail.desktop", "Icon=broken\n"},
      {system, "mail.desktop", application("Icon=mail-client\n")}},
     "mail",
     std::nullopt},
    {"EmptyIcon", {{system, "mail.desktop", application("Icon=\n")}}, "mail", std::nullopt},
    {"IconOfAnotherGroup",
     {{system, "mail.desktop", application("[Desktop Action New]\nIcon=new\n")}},
     "mail",
     std::nullopt},
    {"UnknownId",
     {{system, "mail.desktop", application("Icon=mail-client\n")}},
     "post",
     std::nullopt},
    {"EmptyId", {{system, ".desktop", application("Icon=none\n")}}, "", std::nullopt},
    {"SlashIsNoSubFolder",
     {{system, "kde/mail.desktop", application("Icon=kmail\n")}},
     "kde/mail",
     std::nullopt},
    {"NothingAboveTheFolders", {}, "../outside", std::nullopt},
    {"NothingOutsideThroughASubFolder",
     {{user, "kde/mail.desktop", application("Icon=kmail\n")}},
     "kde/../../outside",
     std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Cases, DesktopFileIconTest, ::testing::ValuesIn(iconCases),
                         [](const auto& info) { return info.param.label; });

// Launching over many windows asks for every class: one scan answers them all, and tells when an
// application folder has changed since (an app installed while running).
TEST_F(DesktopFileBundlesTest, TheClassIndexAnswersFromOneScanAndSeesAFolderChange) {
    write(
        {{user, "kate.desktop", application("Name=Kate\n")},
         {system, "firefox-esr.desktop", application("Name=Firefox\nStartupWMClass=Navigator\n")}});
    // Made from a temporary DesktopFileBundles, so the index has to hold its own data and cannot
    // lean on the object that built it.
    const auto index = bundles().windowClassIndex();
    EXPECT_FALSE(index.isStale());
    // Removing the files serves two checks: the answers below can no longer come from the disk,
    // and both folders have changed since the scan.
    fsys::remove(folder(user) / "kate.desktop");
    fsys::remove(folder(system) / "firefox-esr.desktop");
    using App = DesktopFileBundles::WindowClassApp;
    EXPECT_EQ(index.find("Kate"), (App{"kate", "Kate"})) << "answered without reading again";
    // Found through StartupWMClass without regard to case, while Kate above matches by its id.
    EXPECT_EQ(index.find("navigator"), (App{"firefox-esr", "Firefox"}));
    EXPECT_EQ(index.find("xterm"), std::nullopt);
    EXPECT_EQ(index.find(""), std::nullopt);
    // Being stale is only reported. The old index goes on answering as before, and a caller who
    // wants fresh data builds a new one, as the next line does.
    EXPECT_TRUE(index.isStale());
    EXPECT_EQ(bundles().windowClassIndex().find("Kate"), std::nullopt);
}

struct WindowClassCase {
    std::string label;
    std::vector<File> files;
    std::string windowClass;
    // Two levels of absence: an empty optional means that no app was found, while a found app may
    // itself have no name, as in AFileWithoutName.
    std::optional<DesktopFileBundles::WindowClassApp> expected;
    // Last and with a default, so that rows which do not care about translation can leave it out.
    std::string locale = "";
    friend void PrintTo(const WindowClassCase& row, std::ostream* os) { *os << row.label; }
};

class DesktopFileWindowClassTest : public DesktopFileTree,
                                   public ::testing::TestWithParam<WindowClassCase> {};

TEST_P(DesktopFileWindowClassTest, FindsTheDesktopFile) {
    write(GetParam().files);
    EXPECT_EQ(bundles(GetParam().locale).appForWindowClass(GetParam().windowClass),
              GetParam().expected);
}

// A match by StartupWMClass comes before one by id, and an id before the file's own name in a
// sub-folder. This ranks above the folder order: the system's bar.desktop with the class Foo beats
// the user's foo.desktop. Within one rank the earlier folder wins. Hidden files and links are not
// chosen, and a hidden file also blocks the later copy. NoDisplay files are chosen, although the
// catalogue marks them as background only. An empty class finds nothing, even where a file has an
// empty StartupWMClass.
const WindowClassCase windowClassCases[] = {
    {"ByStartupWMClassIgnoringCase",
     {{system, "firefox-esr.desktop", application("Name=Firefox\nStartupWMClass=Navigator\n")}},
     "navigator",
     {{"firefox-esr", "Firefox"}}},
    {"StartupWMClassBeatsAFileName",
     {{user, "foo.desktop", application("Name=Foo\n")},
      {system, "bar.desktop", application("Name=Bar\nStartupWMClass=Foo\n")}},
     "foo",
     {{"bar", "Bar"}}},
    {"ByIdIgnoringCase",
     {{system, "org.gnome.Nautilus.desktop", application("Name=Files\n")}},
     "org.gnome.nautilus",
     {{"org.gnome.Nautilus", "Files"}}},
    {"ByTheOwnFileNameInASubFolder",
     {{system, "kde/kate.desktop", application("Name=Kate\n")}},
     "Kate",
     {{"kde-kate", "Kate"}}},
    {"AnIdBeatsAnOwnFileName",
     {{user, "kde/kate.desktop", application("Name=In folder\n")},
      {system, "kate.desktop", application("Name=Flat\n")}},
     "kate",
     {{"kate", "Flat"}}},
    {"TheEarlierFolderWins",
     {{user, "a.desktop", application("Name=User\n")},
      {system, "a.desktop", application("Name=System\n")}},
     "A",
     {{"a", "User"}}},
    {"HiddenHidesTheLaterCopyToo",
     {{user, "a.desktop", application("Name=User\nHidden=true\n")},
      {system, "a.desktop", application("Name=System\n")}},
     "a",
     std::nullopt},
    {"NoApplicationIsChosen",
     {{user, "web.desktop", "[Desktop Entry]\nType=Link\nName=Web\nStartupWMClass=web\n"}},
     "web",
     std::nullopt},
    {"NoDisplayIsChosen",
     {{user, "helper.desktop", application("Name=Helper\nNoDisplay=true\n")}},
     "helper",
     {{"helper", "Helper"}}},
    {"TheNameIsLocalised",
     {{user, "a.desktop", application("Name=Files\nName[de]=Dateien\n")}},
     "a",
     {{"a", "Dateien"}},
     "de_DE.UTF-8"},
    {"AFileWithoutName", {{user, "a.desktop", application("")}}, "a", {{"a", std::nullopt}}},
    {"ADamagedFileIsNotChosen",
     {{user, "bin.desktop", withNul()}, {user, "other.desktop", application("Name=Other\n")}},
     "bin",
     std::nullopt},
    {"AnEmptyClassMatchesNothing",
     {{user, "a.desktop", application("Name=A\nStartupWMClass=\n")}},
     "",
     std::nullopt},
    {"NoMatch", {{user, "a.desktop", application("Name=A\n")}}, "b", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Cases, DesktopFileWindowClassTest, ::testing::ValuesIn(windowClassCases),
                         [](const auto& info) { return info.param.label; });

struct EnvironmentCase {
    std::string label;
    // A name missing from the map is an unset variable; one mapped to an empty text is set but
    // empty.
    std::map<std::string, std::string> variables;
    std::vector<fsys::path> folders;
    std::string locale;
    friend void PrintTo(const EnvironmentCase& row, std::ostream* os) { *os << row.label; }
};

class DesktopFileEnvironmentTest : public ::testing::TestWithParam<EnvironmentCase> {};

TEST_P(DesktopFileEnvironmentTest, ReadsFoldersAndLocale) {
    // Stands in for the process environment, so the result does not depend on the machine and no
    // variable has to be changed and restored.
    DesktopFileBundles::Environment environment =
        [&](const char* variable) -> std::optional<std::string> {
        auto found = GetParam().variables.find(variable);
        if (found == GetParam().variables.end())
            return std::nullopt;
        return found->second;
    };
    EXPECT_EQ(DesktopFileBundles::applicationFolders(environment), GetParam().folders);
    EXPECT_EQ(DesktopFileBundles::messagesLocale(environment), GetParam().locale);
}

// For the folders, the data home comes first and the data dirs follow in their order, each with
// "applications" added; "/b/" gives no double slash. Relative and empty entries drop out, so
// "relative::/x:" leaves only /x. A relative data home falls back to the one under HOME, and empty
// data dirs to the two system defaults. For the locale, the first non-empty value of LC_ALL,
// LC_MESSAGES and LANG counts, so an empty LC_ALL lets fr_FR through.
INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopFileEnvironmentTest,
    ::testing::Values(EnvironmentCase{"AllSet",
                                      {{"HOME", "/home/u"},
                                       {"XDG_DATA_HOME", "/data"},
                                       {"XDG_DATA_DIRS", "/a:/b/"},
                                       {"LC_ALL", "de_CH.UTF-8"},
                                       {"LC_MESSAGES", "fr_FR"},
                                       {"LANG", "en_GB"}},
                                      {"/data/applications", "/a/applications", "/b/applications"},
                                      "de_CH.UTF-8"},
                      EnvironmentCase{"NoneSet",
                                      {{"HOME", "/home/u"}},
                                      {"/home/u/.local/share/applications",
                                       "/usr/local/share/applications", "/usr/share/applications"},
                                      ""},
                      EnvironmentCase{"RelativeAndEmptyEntriesAreIgnored",
                                      {{"HOME", "/home/u"},
                                       {"XDG_DATA_HOME", "data"},
                                       {"XDG_DATA_DIRS", "relative::/x:"},
                                       {"LC_ALL", ""},
                                       {"LC_MESSAGES", "fr_FR"},
                                       {"LANG", "en_GB"}},
                                      {"/home/u/.local/share/applications", "/x/applications"},
                                      "fr_FR"},
                      EnvironmentCase{
                          "EmptyDataDirsAreTheDefault",
                          {{"HOME", "/home/u"}, {"XDG_DATA_DIRS", ""}, {"LANG", "pt_BR.UTF-8"}},
                          {"/home/u/.local/share/applications", "/usr/local/share/applications",
                           "/usr/share/applications"},
                          "pt_BR.UTF-8"}),
    [](const auto& info) { return info.param.label; });

TEST_F(DesktopFileBundlesTest, TheAppListListsInstalledDesktopApps) {
    write({{user, "mail.desktop", application("Name=Mail (mine)\n")},
           {system, "mail.desktop", application("Name=Mail\n")},
           {system, "beta.desktop", application("Name=beta\n")},
           {system, "Alpha.desktop", application("Name=Alpha\n")},
           {system, "kde/gamma.desktop", application("Name=Gamma\n")},
           {system, "settings.desktop", application("Name=Settings daemon\nNoDisplay=true\n")},
           {system, "broken.desktop", "Name=Broken\n"},
           {system, "unnamed.desktop", application("")}});
    auto desktop = bundles();

    // The function supplies a set of ids, and the listed apps found in it get the flag true. Here
    // settings is in the set as well but has NoDisplay, so it still stays out of the list.
    auto apps = AppListProvider(desktop, AppListProvider::defaultRoots(), [] {
                    return std::set<std::string>{"kde-gamma", "settings"};
                }).scan();

    // Sorted by name without regard to case: beta comes before Gamma, where a plain byte order
    // would put it last. The user's mail entry replaces the system one, the damaged file is left
    // out, and an app without a name shows its id.
    EXPECT_EQ(apps, (std::vector<InstalledApp>{{{"Alpha", "Alpha"}, false},
                                               {{"beta", "beta"}, false},
                                               {{"kde-gamma", "Gamma"}, true},
                                               {{"mail", "Mail (mine)"}, false},
                                               {{"unnamed", "unnamed"}, false}}));
}

} // namespace
} // namespace ferrow::platform::bundles
