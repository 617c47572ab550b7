// openbox's bindings in its configuration files, without a display: which file is edited, that
// every round trip gives the user's file back byte for byte, and that a file that cannot be
// edited safely is left alone.
#include "X11/OpenboxBindings.h"

#include "Tests/Support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace ferrow::platform::x11 {
namespace {

namespace stdfs = std::filesystem;

// Binary mode keeps the bytes as they are for the comparisons. A file that cannot be opened gives
// an empty string, the same as an empty file, so the tests check existence separately where it
// matters.
std::string readText(const stdfs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The stream is a temporary and closes at the end of its statement, so the text is in the file
// before the next read.
void writeText(const stdfs::path& path, const std::string& text) {
    stdfs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Read once, before the tests run. openbox's own file has to be installed and hold a plain
// <keyboard> tag, because the insertions below search for that tag.
const std::string systemText = readText("/etc/xdg/openbox/rc.xml");

// The system's file with the user's own bindings on the same keys' neighbours.
std::string usersText() {
    auto text = systemText;
    // The offset just behind the opening tag, so the inserted bindings become the first ones of
    // the keyboard.
    const auto at = text.find("<keyboard>") + std::string("<keyboard>").size();
    text.insert(at, "\n    <keybind key=\"A-F4\"><action name=\"Execute\"><command>mine"
                    "</command></action></keybind>\n    <keybind key=\"W-Tab\"><action "
                    "name=\"NextWindow\"/></keybind>");
    return text;
}

// Each test gets a new fixture and so its own directory. Only the system's file is written at
// first; a test that wants a user's file writes it itself.
struct OpenboxFiles : ::testing::Test {
    // The path comes from home, which is ready here although it is declared last: all members are
    // constructed before the constructor's body runs.
    OpenboxFiles() { writeText(system(), systemText); }

    stdfs::path user() const { return home / "config" / "openbox" / "rc.xml"; }
    stdfs::path system() const { return home / "etc" / "openbox" / "rc.xml"; }
    // Each call makes a new object over the same files, which lets a test act as a second start of
    // the program. An empty startedWith leaves the choice to the user's and the system's paths.
    OpenboxBindings bindings(stdfs::path startedWith = {}) const {
        return OpenboxBindings(nullptr, {std::move(startedWith), user(), {system()}});
    }

    testing::TemporaryDirectory home;
};

TEST_F(OpenboxFiles, TheUsersFileComesBackByteForByteWithTheirOwnBindings) {
    // Both orders in which the hot keys may come back.
    for (const bool sameOrder : {true, false}) {
        // Written anew in each round, so the second order does not depend on how the first one
        // ended.
        writeText(user(), usersText());
        auto openbox = bindings();
        // The answer has three states: true, false and unknown. Comparing with true also fails on
        // unknown.
        ASSERT_EQ(openbox.binds(1), true);
        ASSERT_EQ(openbox.binds(2), true);

        // The returned record is what restore needs later to put the bindings back, so it has to
        // be kept until then.
        auto first = openbox.remove(1);
        ASSERT_TRUE(first);
        EXPECT_EQ(openbox.binds(1), false);
        EXPECT_EQ(openbox.binds(2), true) << "only hot key 1's bindings go";
        auto second = openbox.remove(2);
        ASSERT_TRUE(second);
        EXPECT_EQ(openbox.binds(2), false);
        const auto off = readText(user());
        // The first two are the user's own. The third has Tab and Alt like the switcher's key, but
        // Control makes it another combination.
        for (const char* kept : {"key=\"A-F4\"", "key=\"W-Tab\"", "key=\"C-A-Tab\""})
            EXPECT_NE(off.find(kept), std::string::npos) << kept;
        EXPECT_FALSE(openbox.remove(1)) << "nothing left to remove";

        if (sameOrder) {
            // Hot key 1 was removed while hot key 2's bindings were still in the file. Restoring
            // it first therefore puts it into a file that lacks them, while the other branch
            // undoes the removals in reverse.
            EXPECT_TRUE(openbox.restore(1, *first));
            EXPECT_TRUE(openbox.restore(2, *second));
        } else {
            EXPECT_TRUE(openbox.restore(2, *second));
            EXPECT_TRUE(openbox.restore(1, *first));
        }
        // The comparison is made inside EXPECT_TRUE so that a failure does not print two whole
        // files.
        EXPECT_TRUE(readText(user()) == usersText());
        EXPECT_TRUE(readText(system()) == systemText);
        EXPECT_TRUE(openbox.restore(1, *first)) << "back already: nothing to do";
        EXPECT_TRUE(readText(user()) == usersText()) << "never twice";
    }
}

// A new first binding moves every later one up by one place. A restore that went by the old count
// alone would land one binding too early.
TEST_F(OpenboxFiles, AnEditMadeMeanwhileIsKept) {
    writeText(user(), usersText());
    auto openbox = bindings();
    auto removed = openbox.remove(1);
    ASSERT_TRUE(removed);
    // The user adds a binding at the top of the keyboard while Ferrow runs.
    auto edited = readText(user());
    // 10 is the length of "<keyboard>", so the edit goes directly behind the tag.
    edited.insert(edited.find("<keyboard>") + 10, "\n    <keybind key=\"W-e\"/>");
    writeText(user(), edited);
    ASSERT_TRUE(openbox.restore(1, *removed));
    auto expected = usersText();
    // The same edit at the same place in the untouched text: the restored bindings must stand
    // between their old neighbours again.
    expected.insert(expected.find("<keyboard>") + 10, "\n    <keybind key=\"W-e\"/>");
    EXPECT_TRUE(readText(user()) == expected);
}

TEST_F(OpenboxFiles, TheSystemsFileIsCopiedAndTheCopyRemovedOnceEverythingIsBack) {
    auto openbox = bindings();
    ASSERT_EQ(openbox.binds(1), true);
    auto first = openbox.remove(1);
    ASSERT_TRUE(first);
    // There was no user's file before, so the removal has created this one to hold the edited
    // text.
    ASSERT_TRUE(stdfs::exists(user()));
    auto second = openbox.remove(2);
    ASSERT_TRUE(second);
    EXPECT_TRUE(readText(system()) == systemText) << "the system's file is never edited";
    EXPECT_EQ(openbox.binds(1), false);

    EXPECT_TRUE(openbox.restore(1, *first));
    EXPECT_TRUE(stdfs::exists(user())) << "hot key 2 is still off";
    EXPECT_TRUE(openbox.restore(2, *second));
    // With the last binding back the copy has no more purpose. It must go, or it would hide later
    // changes to the system's file; the next check then finds Alt-Tab through the system's file
    // again.
    EXPECT_FALSE(stdfs::exists(user()));
    EXPECT_EQ(openbox.binds(1), true);
}

TEST_F(OpenboxFiles, AUsersOwnFileLikeTheSystemsIsNeverTakenForACopy) {
    // The user copied the system's file and unbound Alt-Tab by hand, keeping Alt-Shift-Tab.
    auto openbox = bindings();
    // Removing and restoring is used here only to obtain the text: the system's file without hot
    // key 1's bindings. The restore deletes the copy, and the same text is then written as the
    // user's own file.
    auto first = openbox.remove(1);
    ASSERT_TRUE(first);
    const auto own = readText(user());
    ASSERT_TRUE(openbox.restore(1, *first));
    writeText(user(), own);

    // A new object has no memory of the edit above, so it has to judge by the files and its own
    // record.
    auto fresh = bindings();
    ASSERT_EQ(fresh.binds(1), false);
    auto removed = fresh.remove(2);
    ASSERT_TRUE(removed);
    // After this nothing taken is outstanding, the same point at which a copy would be deleted.
    // The file existed before the removal, though, and must stay.
    ASSERT_TRUE(fresh.restore(2, *removed));
    ASSERT_TRUE(stdfs::exists(user())) << "the user's own file is gone";
    EXPECT_TRUE(readText(user()) == own);
}

TEST_F(OpenboxFiles, TheFileOpenboxWasStartedWithIsTheOneEdited) {
    const auto started = home / "elsewhere" / "mine.xml";
    writeText(started, usersText());
    // The usual user's file is present as well and binds the same keys, so choosing the wrong file
    // would show.
    writeText(user(), systemText);
    auto openbox = bindings(started);
    auto removed = openbox.remove(1);
    ASSERT_TRUE(removed);
    EXPECT_TRUE(readText(user()) == systemText);
    // Without this check the test would also pass if the removal had changed neither file.
    EXPECT_FALSE(readText(started) == usersText());
    EXPECT_TRUE(openbox.restore(1, *removed));
    EXPECT_TRUE(readText(started) == usersText());
}

enum class Fault { unparsable, symbolicLink, readOnly, changedMeanwhile };

// The name also ends up in the test's name, so it must be unique and hold only letters and digits.
struct FaultRow {
    const char* name;
    Fault fault;
};

// googletest finds this by argument-dependent lookup; otherwise it would print the row's raw
// bytes.
void PrintTo(const FaultRow& row, std::ostream* out) {
    *out << row.name;
}

class OpenboxBadFile : public OpenboxFiles, public ::testing::WithParamInterface<FaultRow> {};

// One body serves all four faults. Both removals must fail and the file must keep its contents and
// its kind.
TEST_P(OpenboxBadFile, IsLeftAsItIsAndNothingIsRemoved) {
    const auto fault = GetParam().fault;
    auto text = usersText();
    // The last closing tag and everything behind it are cut off, which leaves the root element
    // open.
    if (fault == Fault::unparsable)
        text.erase(text.rfind("</openbox_config>"));
    const auto target = home / "real-rc.xml";
    if (fault == Fault::symbolicLink) {
        writeText(target, text);
        // The link is not made through writeText, so its directory has to be created here.
        stdfs::create_directories(user().parent_path());
        stdfs::create_symlink(target, user());
    } else {
        writeText(user(), text);
    }
    // Only the file loses its write permission. Its directory stays writable, so replacing the
    // file by a rename would still succeed unless the file's own mode is respected.
    if (fault == Fault::readOnly)
        ::chmod(user().c_str(), 0444);
    auto openbox = bindings();
    // Another writer saves each time between Ferrow's read and its write.
    std::string newer = text;
    if (fault == Fault::changedMeanwhile)
        openbox.setBeforeReplace([&](const stdfs::path& path) {
            // The text grows with each call, so every save differs from the one before, however
            // often a replacement is tried. A comment behind the root element keeps the file
            // well-formed.
            newer += "<!-- newer -->\n";
            writeText(path, newer);
        });

    EXPECT_FALSE(openbox.remove(1));
    EXPECT_FALSE(openbox.remove(2));
    // Chosen only after both removals, because the hook has been adding to newer until now.
    const auto expected = fault == Fault::changedMeanwhile ? newer : text;
    EXPECT_TRUE(readText(fault == Fault::symbolicLink ? target : user()) == expected)
        << "left as it is (the newer file kept)";
    // A rename over the link would leave a regular file in its place, even with the right
    // contents.
    EXPECT_EQ(stdfs::is_symlink(user()), fault == Fault::symbolicLink);
    EXPECT_EQ(openbox.binds(1) == std::nullopt, fault == Fault::unparsable)
        << "an unreadable file is unknown, not off";
    EXPECT_TRUE(readText(system()) == systemText);
    // A restore into such a file fails too, and leaves it.
    nlohmann::json removed{
        {"file", user().string()},
        {"removed",
         {{{"keys", {"A-Tab"}}, {"text", "    <keybind key=\"A-Tab\"/>\n"}, {"before", 0}}}}};
    const auto before = readText(user());
    // The remaining case is left out because its hook may write to the file again during the
    // attempt, and before would no longer be the text to expect.
    if (fault != Fault::changedMeanwhile) {
        EXPECT_FALSE(openbox.restore(1, removed));
        EXPECT_TRUE(readText(user()) == before);
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, OpenboxBadFile,
                         ::testing::Values(FaultRow{"Unparsable", Fault::unparsable},
                                           FaultRow{"SymbolicLink", Fault::symbolicLink},
                                           FaultRow{"ReadOnly", Fault::readOnly},
                                           FaultRow{"ChangedMeanwhile", Fault::changedMeanwhile}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OpenboxFiles, ARestoreRecordThatMakesNoSenseChangesNothing) {
    writeText(user(), usersText());
    auto openbox = bindings();
    // The records go from the wrong kind of value, through missing or mistyped members, to a
    // well-formed record whose text is another element or whose position is negative. Each must be
    // refused before anything is written.
    for (const auto& removed : std::vector<nlohmann::json>{
             nullptr,
             nlohmann::json::array(),
             {{"file", user().string()}},
             {{"file", 3}, {"removed", nlohmann::json::array()}},
             {{"file", user().string()}, {"removed", {{{"keys", "A-Tab"}}}}},
             {{"file", user().string()},
              {"removed", {{{"keys", {"A-Tab"}}, {"text", "<keyboard/>"}, {"before", 0}}}}},
             {{"file", user().string()},
              {"removed", {{{"keys", {"A-Tab"}}, {"text", "<keybind/>"}, {"before", -1}}}}}}) {
        EXPECT_FALSE(openbox.restore(1, removed)) << removed.dump();
        EXPECT_TRUE(readText(user()) == usersText());
    }
}

} // namespace
} // namespace ferrow::platform::x11
