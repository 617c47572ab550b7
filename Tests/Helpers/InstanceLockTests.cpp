/*
 * Checks a file lock that lets one instance run at a time. acquire makes missing folders and the
 * file at the given path and takes the lock, which is held until the object is destroyed. Its
 * answer says whether the launch may go on, so it has to be read together with descriptor, which
 * is -1 when the lock was refused or could not be made.
 */
#include "Helpers/InstanceLock.h"

#include "Tests/Support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>

using namespace ferrow;
namespace fs = std::filesystem;

namespace {

// With no umask the modes seen are exactly the ones the lock asks for.
class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override { savedMask_ = ::umask(0); }
    void TearDown() override { ::umask(savedMask_); }

    ferrow::testing::TemporaryDirectory directory_;
    // Members are initialised in the order of declaration, so directory_ has to stay above this
    // line.
    fs::path url_ = directory_ / "com.ferrow.app" / "instance.lock";

private:
    mode_t savedMask_ = 0;
};

} // namespace

TEST_F(InstanceLockTest, ASecondHolderIsRefusedUntilTheFirstIsDestroyed) {
    auto first = std::make_unique<InstanceLock>(url_);
    ASSERT_TRUE(first->acquire());
    ASSERT_NE(first->descriptor(), -1);

    InstanceLock second(url_);
    // Both objects live in one process, so the lock must belong to the open file and not to the
    // process. A classic fcntl record lock would let the second one through.
    EXPECT_FALSE(second.acquire());
    EXPECT_EQ(second.descriptor(), -1);

    first.reset();
    EXPECT_TRUE(second.acquire());
    EXPECT_NE(second.descriptor(), -1);
}

TEST_F(InstanceLockTest, AcquiringAgainKeepsTheHeldDescriptor) {
    InstanceLock lock(url_);
    ASSERT_TRUE(lock.acquire());
    const int held = lock.descriptor();
    EXPECT_TRUE(lock.acquire());
    EXPECT_EQ(lock.descriptor(), held);
}

TEST_F(InstanceLockTest, TheHeldDescriptorIsNotPassedToStartedPrograms) {
    InstanceLock lock(url_);
    ASSERT_TRUE(lock.acquire());
    // A started program that inherited the descriptor could keep the lock held after this process
    // has ended.
    EXPECT_TRUE(::fcntl(lock.descriptor(), F_GETFD) & FD_CLOEXEC);
}

TEST_F(InstanceLockTest, MissingFoldersAre0700ExistingOnesKeepTheirModeAndTheFileIs0600) {
    // 0751 differs from the 0700 given to new folders, so a change to the existing folder would
    // show.
    fs::permissions(directory_.path(), fs::perms(0751));
    const auto url = directory_ / "a" / "b" / "com.ferrow.app" / "instance.lock";

    InstanceLock lock(url);
    ASSERT_TRUE(lock.acquire());

    EXPECT_EQ(fs::status(directory_.path()).permissions(), fs::perms(0751));
    for (const auto& folder : {directory_ / "a", directory_ / "a" / "b", url.parent_path()}) {
        EXPECT_EQ(fs::status(folder).permissions(), fs::perms(0700)) << folder;
    }
    EXPECT_EQ(fs::status(url).permissions(), fs::perms(0600));
}

TEST_F(InstanceLockTest, AnExistingLockFileIsReusedWithItsContent) {
    fs::create_directories(url_.parent_path());
    std::ofstream(url_) << "left by an earlier run";

    InstanceLock lock(url_);
    EXPECT_TRUE(lock.acquire());
    EXPECT_NE(lock.descriptor(), -1);
    std::ifstream file(url_);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "left by an earlier run");
}

TEST_F(InstanceLockTest, ALockThatCannotBeMadeLetsTheLaunchGoOnWithoutOne) {
    struct Row {
        const char* name;
        fs::path url;
        void (*prepare)(const fs::path& url);
    };
    for (const auto& row : std::vector<Row>{
             {"a file where the data directory belongs", directory_ / "data" / "instance.lock",
              [](const fs::path& url) { std::ofstream(url.parent_path()) << "x"; }},
             {"a folder where the lock file belongs", directory_ / "lock" / "instance.lock",
              [](const fs::path& url) { fs::create_directories(url); }},
         }) {
        SCOPED_TRACE(row.name);
        row.prepare(row.url);
        InstanceLock lock(row.url);
        // True with descriptor -1 means that the launch goes on unlocked. A false answer is kept
        // for the case where another holder has the lock.
        EXPECT_TRUE(lock.acquire());
        EXPECT_EQ(lock.descriptor(), -1);
    }
}
