/*
 * Tests writing and reading files through fs::writeAtomically and fs::readFile on a real file
 * system. Each test or table row works in a TemporaryDirectory of its own, sets up links, pipes or
 * folders there, makes one call and then checks both the returned error and what is left on disk.
 * Comparing complete folder listings makes a leftover temporary file show up as an extra name.
 */
#include "Foundation/FileSystem.h"
#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace ferrow::platform;
using ferrow::testing::ChildProcess;
using ferrow::testing::TemporaryDirectory;
namespace stdfs = std::filesystem;

namespace {

// A failed read turns into a marker text, so a comparison with the expected content fails with a
// readable message instead of dereferencing an empty optional.
std::string readText(const stdfs::path& path) {
    std::error_code error;
    auto bytes = fs::readFile(path, error);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<unreadable>");
}

std::error_code writeText(const stdfs::path& path, const std::string& text) {
    return fs::writeAtomically(path, Bytes(text.begin(), text.end()), 0600);
}

std::vector<std::string> names(const stdfs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : stdfs::directory_iterator(folder))
        found.push_back(entry.path().filename().string());
    // directory_iterator gives entries in no specified order, so the list is sorted before tests
    // compare it with a fixed one.
    std::sort(found.begin(), found.end());
    return found;
}

struct LinkCase {
    const char* name;
    // Makes `link` in `links` lead to `target` in `targets`; the target may not exist.
    std::function<void(const stdfs::path& links, const stdfs::path& targets)> setUp;
    // Must be in sorted order, as names() returns it: "middle" before "target".
    std::vector<std::string> inTargetsAfter;
};

} // namespace

TEST(WriteAtomically, ReplacesTheFileALinkEndsAtAndKeepsTheLink) {
    const std::vector<LinkCase> cases{
        {"absolute",
         [](const auto& links, const auto& targets) {
             writeText(targets / "target", "old");
             stdfs::create_symlink(targets / "target", links / "link");
         },
         {"target"}},
        {"relative",
         [](const auto& links, const auto& targets) {
             writeText(targets / "target", "old");
             // A relative link is resolved from the folder that holds it, here `links`, not from
             // the working directory of the process.
             stdfs::create_symlink("../targets/target", links / "link");
         },
         {"target"}},
        {"through a second link",
         [](const auto& links, const auto& targets) {
             writeText(targets / "target", "old");
             // The chain is link, middle, target. A write that followed just the first link would
             // replace "middle" with a file and leave "target" reading "old".
             stdfs::create_symlink("target", targets / "middle");
             stdfs::create_symlink(targets / "middle", links / "link");
         },
         {"middle", "target"}},
        {"dangling",
         [](const auto& links, const auto& targets) {
             // Nothing is written first, so the write has to create the file the link names.
             stdfs::create_symlink(targets / "target", links / "link");
         },
         {"target"}}};
    for (const auto& c : cases) {
        TemporaryDirectory folder;
        auto links = folder / "links", targets = folder / "targets";
        stdfs::create_directories(links);
        stdfs::create_directories(targets);
        c.setUp(links, targets);
        auto before = stdfs::read_symlink(links / "link");

        ASSERT_FALSE(writeText(links / "link", "new")) << c.name;
        EXPECT_TRUE(stdfs::is_symlink(links / "link")) << c.name;
        EXPECT_EQ(stdfs::read_symlink(links / "link"), before) << c.name;
        EXPECT_EQ(readText(targets / "target"), "new") << c.name;
        // symlink_status does not follow links, so this looks at the entry itself.
        EXPECT_TRUE(stdfs::is_regular_file(stdfs::symlink_status(targets / "target"))) << c.name;
        // No temporary file is left in either folder.
        EXPECT_EQ(names(links), std::vector<std::string>{"link"}) << c.name;
        EXPECT_EQ(names(targets), c.inTargetsAfter) << c.name;
    }
}

// The links a and b name each other, so following them never ends at a file. The call must report
// that and leave both links as they were, with no third name beside them.
TEST(WriteAtomically, RefusesALoopOfLinksAndLeavesIt) {
    TemporaryDirectory folder;
    stdfs::create_symlink("b", folder / "a");
    stdfs::create_symlink("a", folder / "b");
    EXPECT_EQ(writeText(folder / "a", "x"), std::errc::too_many_symbolic_link_levels);
    EXPECT_TRUE(stdfs::is_symlink(folder / "a"));
    EXPECT_EQ(names(folder.path()), (std::vector<std::string>{"a", "b"}));
}

// The callback runs while the temporary file is open and starts a child that looks up the same
// descriptor number in its own table. Had the child inherited it, readlink would print a path
// inside the folder. The search is for the folder's path because the test does not know the
// temporary file's name.
TEST(WriteAtomically, ChildProcessesDoNotInheritTheTemporaryFile) {
    TemporaryDirectory folder;
    std::string seenByChild;
    auto error = fs::writeAtomically(folder / "file", 0600, [&](int fd) {
        ChildProcess child("/bin/sh", {"-c", "exec readlink /proc/self/fd/" + std::to_string(fd)},
                           {});
        seenByChild = child.readRemainingOutput();
        child.wait();
        return true;
    });
    ASSERT_FALSE(error);
    EXPECT_EQ(seenByChild.find(folder.path().string()), std::string::npos) << seenByChild;
}

// In each row, empty `bytes` means that the read must fail, and a zero `error` means that it must
// succeed. The limit is inclusive: "four" has 4 bytes and passes a limit of 4, while "fives" has 5
// and is refused. /dev/zero never ends, so reading it up to SIZE_MAX would not finish.
TEST(ReadFile, ReadsOnlyRegularFilesUpToTheLimitAndNeverWaits) {
    struct Case {
        const char* name;
        std::function<stdfs::path(const stdfs::path& folder)> make;
        std::size_t limit;
        std::optional<std::string> bytes;
        std::errc error;
    };
    // Returns a maker rather than a path, because the folder to write in exists only once the loop
    // reaches the row.
    const auto file = [](const char* text) {
        return [text](const stdfs::path& folder) {
            writeText(folder / "file", text);
            return folder / "file";
        };
    };
    const std::vector<Case> cases{
        {"regular", file("four"), SIZE_MAX, "four", {}},
        {"at the limit", file("four"), 4, "four", {}},
        {"above the limit", file("fives"), 4, std::nullopt, std::errc::file_too_large},
        {"missing", [](const auto& folder) { return folder / "none"; }, SIZE_MAX, std::nullopt,
         std::errc::no_such_file_or_directory},
        {"folder",
         [](const auto& folder) {
             stdfs::create_directory(folder / "sub");
             return folder / "sub";
         },
         SIZE_MAX, std::nullopt, std::errc::is_a_directory},
        // No writer will ever come: opening it for reading would wait for good.
        {"pipe",
         [](const auto& folder) {
             ::mkfifo((folder / "pipe").c_str(), 0600);
             return folder / "pipe";
         },
         SIZE_MAX, std::nullopt, std::errc::not_supported},
        {"device", [](const auto&) { return stdfs::path("/dev/zero"); }, SIZE_MAX, std::nullopt,
         std::errc::not_supported},
    };
    for (const auto& c : cases) {
        TemporaryDirectory folder;
        std::error_code error;
        const auto bytes = fs::readFile(c.make(folder.path()), error, c.limit);
        EXPECT_EQ(bytes ? std::optional(std::string(bytes->begin(), bytes->end())) : std::nullopt,
                  c.bytes)
            << c.name;
        if (c.error == std::errc{})
            EXPECT_FALSE(error) << c.name;
        else
            EXPECT_EQ(error, c.error) << c.name;
    }
}
