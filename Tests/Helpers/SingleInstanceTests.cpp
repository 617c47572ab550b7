/*
 * Starts a probe program as real child processes over one temporary data folder, to check who gets
 * the instance lock and what the others say. The tests steer a probe through its pipes: a line on
 * its output tells that it is up, and closing its input lets it end. A test waits for that line
 * before it looks at files or launches a second probe, since otherwise the two would race for the
 * lock.
 */
#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// WEXITSTATUS means something only after a normal exit, so a probe ended by a signal counts as
// failed.
bool exitedWithZero(int status) {
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Each launch of the probe goes through the application's start-up up to the instance lock,
// with its data folder inside one temporary folder.
class SingleInstanceTest : public ::testing::Test {
protected:
    std::unique_ptr<ferrow::testing::ChildProcess> launch() {
        return std::make_unique<ferrow::testing::ChildProcess>(
            FERROW_PROGRAM_InstanceLockProbe, std::vector<std::string>{},
            std::map<std::string, std::string>{{"XDG_DATA_HOME", dataHome_.string()}});
    }

    // Waits for the probe to report that it holds the lock.
    std::unique_ptr<ferrow::testing::ChildProcess> launchRunning() {
        auto process = launch();
        EXPECT_EQ(process->readOutputLine(), "ready\n");
        return process;
    }

    // A launch beside a running instance: what it wrote and how it ended.
    void expectRefused() {
        auto second = launch();
        // Closed up front, so that a probe which wrongly got the lock would end by itself instead
        // of leaving the reads below waiting.
        second->closeInput();
        EXPECT_EQ(second->readRemainingErrors(), "Ferrow is already running.\n");
        EXPECT_EQ(second->readRemainingOutput(), "");
        EXPECT_TRUE(exitedWithZero(second->wait()));
    }

    ferrow::testing::TemporaryDirectory directory_;
    // Initialised from directory_, so it has to stay declared after it.
    fs::path dataHome_ = directory_ / "share";
};

} // namespace

TEST_F(SingleInstanceTest, ASecondLaunchSaysItIsAlreadyRunningAndExitsZero) {
    auto first = launchRunning();
    // Refused twice, to show that a refused launch leaves the first instance's lock in place.
    expectRefused();
    expectRefused();

    first->closeInput();
    EXPECT_EQ(first->readRemainingErrors(), "");
    EXPECT_TRUE(exitedWithZero(first->wait()));
}

TEST_F(SingleInstanceTest, TheLockLivesInTheDataFolderWithPrivateModes) {
    auto first = launchRunning();
    const auto dataDirectory = dataHome_ / "com.ferrow.app";
    EXPECT_EQ(fs::status(dataHome_).permissions(), fs::perms(0700));
    EXPECT_EQ(fs::status(dataDirectory).permissions(), fs::perms(0700));
    EXPECT_EQ(fs::status(dataDirectory / "instance.lock").permissions(), fs::perms(0600));
}

TEST_F(SingleInstanceTest, TheLockFileOfAnEndedInstanceDoesNotBlockTheNextLaunch) {
    struct Row {
        const char* name;
        void (*end)(ferrow::testing::ChildProcess& process);
    };
    for (const auto& row : std::vector<Row>{
             {"crashed", [](ferrow::testing::ChildProcess& process) { process.kill(SIGKILL); }},
             {"quit", [](ferrow::testing::ChildProcess& process) { process.closeInput(); }},
         }) {
        SCOPED_TRACE(row.name);
        auto first = launchRunning();
        row.end(*first);
        // The old process has to be gone before the next launch tries for the lock. Its status is
        // not checked, because the killed one cannot exit with zero.
        first->wait();
        // Without the leftover file the next launch would prove nothing about it.
        ASSERT_TRUE(fs::exists(dataHome_ / "com.ferrow.app" / "instance.lock"));

        auto next = launchRunning();
        // It really holds the lock rather than running without one.
        expectRefused();
    }
}

TEST_F(SingleInstanceTest, ADataFolderThatCannotHoldTheLockStartsWithoutItAndSaysSoOnce) {
    struct Row {
        const char* name;
        void (*spoil)(const fs::path& dataHome);
    };
    for (const auto& row : std::vector<Row>{
             {"a file",
              [](const fs::path& home) {
                  fs::create_directories(home);
                  std::ofstream(home / "com.ferrow.app") << "not a folder";
              }},
             {"read only",
              [](const fs::path& home) {
                  fs::create_directories(home / "com.ferrow.app");
                  // Read and execute without write: the folder can be entered, but no lock file
                  // can be created in it.
                  fs::permissions(home / "com.ferrow.app",
                                  fs::perms::owner_read | fs::perms::owner_exec);
              }},
         }) {
        SCOPED_TRACE(row.name);
        if (::geteuid() == 0 && std::string(row.name) == "read only")
            continue; // root writes anywhere
        // Clears what the row before left; the plain file would otherwise stand where this row
        // needs a folder.
        fs::remove_all(dataHome_);
        row.spoil(dataHome_);
        auto first = launchRunning();
        first->closeInput();
        const auto errors = first->readRemainingErrors();
        EXPECT_NE(errors.find("Running without the instance lock"), std::string::npos) << errors;
        // The first newline is also the last character, so there is exactly one line.
        EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "one line: " << errors;
        EXPECT_TRUE(exitedWithZero(first->wait()));
        fs::permissions(dataHome_ / "com.ferrow.app", fs::perms::owner_all);
    }
}
