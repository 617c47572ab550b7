/*
 * Drives the login item through a real autostart folder inside a temporary directory. Enabling
 * writes a desktop entry, disabling removes it, and the status is read back from the file, so the
 * tests can plant entries of their own and see how they are judged. The fixture supplies folder
 * and program paths to the constructor; the last tests leave them out and steer the default folder
 * through environment variables instead. setEnabled answers with an empty optional on success and
 * an error otherwise.
 */
#include "Helpers/Palem/LaunchAtLogin.h"
#include "Tests/Support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace palem {
namespace {

using ferrow::testing::TemporaryDirectory;
using Status = LaunchAtLogin::Status;
namespace stdfs = std::filesystem;

// A missing file reads as an empty string, just like an empty one.
std::string contents(const stdfs::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The stream is a temporary that closes at the end of its statement, so the text can be read back
// as soon as this returns.
void write(const stdfs::path& path, const std::string& text) {
    stdfs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// An autostart folder of its own and a stand-in for the running executable.
class LaunchAtLoginTest : public ::testing::Test {
protected:
    LaunchAtLoginTest() {
        stdfs::create_directories(executable_.parent_path());
        std::ofstream(executable_) << "";
    }

    stdfs::path entry() const { return autostart_ / "com.ferrow.app.desktop"; }
    // Takes executable_ as it is now, so a test that changes the path must do so before calling
    // this.
    LaunchAtLogin login() const { return LaunchAtLogin(autostart_, executable_); }

    TemporaryDirectory home_;
    stdfs::path autostart_ = home_ / "config/autostart";
    stdfs::path executable_ = home_ / "opt/ferrow/ferrow";
};

TEST_F(LaunchAtLoginTest, EnablingWritesTheEntryAndDisablingRemovesIt) {
    auto item = login();
    EXPECT_EQ(item.status(), Status::notRegistered);
    EXPECT_FALSE(item.isEnabled());

    ASSERT_EQ(item.setEnabled(true), std::nullopt);
    EXPECT_TRUE(item.isEnabled());
    const auto text = contents(entry());
    EXPECT_TRUE(text.starts_with("[Desktop Entry]\n")) << text;
    // The line breaks on both sides make this match a whole line, not the start of a longer one.
    EXPECT_NE(text.find("\nType=Application\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nExec=" + executable_.string() + "\n"), std::string::npos) << text;
    EXPECT_EQ(stdfs::status(entry()).permissions() & stdfs::perms::all,
              stdfs::perms::owner_read | stdfs::perms::owner_write | stdfs::perms::group_read |
                  stdfs::perms::others_read);
    // The new folder is private, as XDG autostart asks.
    EXPECT_EQ(stdfs::status(autostart_).permissions() & stdfs::perms::all, stdfs::perms::owner_all);

    ASSERT_EQ(item.setEnabled(true), std::nullopt);
    EXPECT_EQ(contents(entry()), text);

    ASSERT_EQ(item.setEnabled(false), std::nullopt);
    EXPECT_EQ(item.status(), Status::notRegistered);
    EXPECT_FALSE(stdfs::exists(entry()));
    // Nothing left of the atomic write.
    EXPECT_TRUE(stdfs::is_empty(autostart_));
    // Disabling with no entry there is a success too.
    EXPECT_EQ(item.setEnabled(false), std::nullopt);
}

TEST_F(LaunchAtLoginTest, ProgramWithReservedCharactersIsQuotedAndReadBack) {
    executable_ = home_ / "my apps/100% \"fer$row\"\\bin";
    stdfs::create_directories(executable_.parent_path());
    std::ofstream(executable_) << "";
    auto item = login();
    ASSERT_EQ(item.setEnabled(true), std::nullopt);
    const auto text = contents(entry());
    EXPECT_NE(text.find("Exec=\"" +
                        (home_ / "my apps/100%% \\\\\"fer\\\\$row\\\\\"\\\\\\\\bin").string() +
                        "\"\n"),
              std::string::npos)
        << text;
    EXPECT_TRUE(item.isEnabled());
}

struct EntryCase {
    const char* what;
    const char* text; // "@" stands for the executable's path
    Status status;
};

class ForeignEntryTest : public LaunchAtLoginTest,
                         public ::testing::WithParamInterface<EntryCase> {};

TEST_P(ForeignEntryTest, ReadsEntryWrittenBySomeoneElse) {
    std::string text = GetParam().text;
    // Only the first @ is replaced; a row without one is written unchanged.
    if (auto at = text.find('@'); at != std::string::npos)
        text.replace(at, 1, executable_.string());
    write(entry(), text);
    auto item = login();
    EXPECT_EQ(item.status(), GetParam().status) << GetParam().what;
    // Only enabled counts as on; an entry that is switched off or starts something else does not.
    EXPECT_EQ(item.isEnabled(), GetParam().status == Status::enabled) << GetParam().what;

    // Turning it on replaces whatever was there with an entry of our own.
    ASSERT_EQ(item.setEnabled(true), std::nullopt);
    EXPECT_TRUE(item.isEnabled());
}

// An entry that starts this program but is switched off gives requiresApproval. One that starts
// another program, or cannot be read as an application entry, gives notFound. Arguments after the
// program do not matter, and an Exec line counts only in the [Desktop Entry] group.
INSTANTIATE_TEST_SUITE_P(
    Entries, ForeignEntryTest,
    ::testing::Values(
        EntryCase{"written by hand, with comments, other groups and arguments",
                  "# mine\n[Desktop Entry]\nName=Ferrow\nType = Application\n"
                  "Exec=@ --quiet %U\n\n[Desktop Action Settings]\nExec=/bin/false\n",
                  Status::enabled},
        EntryCase{"hidden by the desktop's startup settings",
                  "[Desktop Entry]\nType=Application\nExec=@\nHidden=true\n",
                  Status::requiresApproval},
        EntryCase{"switched off by GNOME",
                  "[Desktop Entry]\nType=Application\nExec=@\nX-GNOME-Autostart-enabled=false\n",
                  Status::requiresApproval},
        EntryCase{"another program", "[Desktop Entry]\nType=Application\nExec=/usr/bin/other\n",
                  Status::notFound},
        EntryCase{"an older copy elsewhere",
                  "[Desktop Entry]\nType=Application\nExec=/usr/local/bin/ferrow\n",
                  Status::notFound},
        EntryCase{"no program", "[Desktop Entry]\nType=Application\n", Status::notFound},
        EntryCase{"the program only outside the main group",
                  "[Other]\nExec=@\n[Desktop Entry]\nType=Application\n", Status::notFound},
        EntryCase{"not an application", "[Desktop Entry]\nType=Link\nExec=@\n", Status::notFound},
        EntryCase{"an unterminated quote", "[Desktop Entry]\nType=Application\nExec=\"@\n",
                  Status::notFound},
        EntryCase{"not a desktop entry at all", "\x01\x02garbage", Status::notFound}));

TEST_F(LaunchAtLoginTest, FolderThatCannotBeWrittenIsReported) {
    // A file where the folder should be stops root as well as anyone.
    write(home_ / "config/placeholder", "");
    stdfs::rename(home_ / "config/placeholder", autostart_);
    auto item = login();
    auto error = item.setEnabled(true);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->code);
    EXPECT_TRUE(error->description.starts_with(entry().string() + ": ")) << error->description;
    EXPECT_FALSE(item.isEnabled());
    // No entry can exist below a plain file, so there is nothing to remove and no error.
    EXPECT_EQ(item.setEnabled(false), std::nullopt);
}

TEST_F(LaunchAtLoginTest, EntryThatIsAFolderIsNotEnabled) {
    stdfs::create_directories(entry());
    auto item = login();
    EXPECT_EQ(item.status(), Status::notFound);
    // A true value here is an error: the folder is not replaced and survives the attempt.
    EXPECT_TRUE(item.setEnabled(true));
    EXPECT_TRUE(stdfs::is_directory(entry()));
}

// Restores one environment variable when the test ends.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
        // Copied into a string because the pointer from getenv may not outlive the setenv below.
        if (const char* old = std::getenv(name))
            old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        // A variable that was unset is removed again, since an empty value is not the same as
        // none.
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(LaunchAtLoginFolder, FollowsTheConfigurationHome) {
    TemporaryDirectory home;
    {
        ScopedEnvironment config("XDG_CONFIG_HOME", (home / "xdg").string());
        EXPECT_EQ(LaunchAtLogin().entryPath(), home / "xdg/autostart/com.ferrow.app.desktop");
    }
    // A relative XDG_CONFIG_HOME is ignored, so the folder falls back to .config under HOME.
    ScopedEnvironment config("XDG_CONFIG_HOME", "relative/ignored");
    ScopedEnvironment user("HOME", home.path().string());
    EXPECT_EQ(LaunchAtLogin().entryPath(), home / ".config/autostart/com.ferrow.app.desktop");
}

TEST(LaunchAtLoginFolder, DefaultEntryStartsTheRunningProgram) {
    TemporaryDirectory home;
    ScopedEnvironment config("XDG_CONFIG_HOME", home.path().string());
    LaunchAtLogin item;
    ASSERT_EQ(item.setEnabled(true), std::nullopt);
    EXPECT_TRUE(item.isEnabled());
    // This is the test program itself. The path is expected without quotes, so it must hold no
    // character that needs them.
    EXPECT_NE(contents(home / "autostart/com.ferrow.app.desktop")
                  .find("Exec=" + stdfs::read_symlink("/proc/self/exe").string()),
              std::string::npos);
}

} // namespace
} // namespace palem
