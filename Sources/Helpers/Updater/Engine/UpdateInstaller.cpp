/*
 * Replaces an installed folder with a new tree by copying the tree beside it and renaming, in one
 * exchange where the system offers it and in two renames otherwise. The same check runs on the
 * staged tree and again on the copy, so a copy that lost its executable or version file is never
 * swapped in. Calls share no state, and failures come back as text. canReplace is a separate trial
 * that install does not run itself.
 */
#include "Helpers/Updater/Engine/UpdateInstaller.h"
#include "Helpers/Updater/Engine/EngineText.h"

#include "Foundation/FileSystem.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

namespace palem::engine {

namespace {

namespace fs = std::filesystem;

// The process id keeps running processes apart, and a random number from 0 to 999999 makes a clash
// within one process unlikely, as in 4321-70512.
std::string uniqueSuffix() {
    std::random_device device;
    return std::to_string(getpid()) + "-" + std::to_string(device() % 1'000'000);
}

bool probe(const fs::path& folder, std::string& error) {
    auto path = folder / (".ferrow-update-probe-" + uniqueSuffix());
    // mkdir fails on a name that already exists, so the rmdir below only ever removes a folder
    // made here.
    if (mkdir(path.c_str(), 0700) != 0) {
        error = folder.string() + " cannot be written: " + std::strerror(errno);
        return false;
    }
    rmdir(path.c_str());
    return true;
}

} // namespace

std::optional<std::string> UpdateInstaller::readVersion(const fs::path& tree) {
    std::error_code error;
    // A version file is a line; anything large is not one.
    auto bytes = ferrow::platform::fs::readFile(tree / versionFileName, error, 256);
    if (!bytes)
        return std::nullopt;
    // problemWithTree compares versions exactly, so the text is trimmed first, and a file with
    // nothing left counts as holding no version.
    auto version = trimmed(std::string(bytes->begin(), bytes->end()));
    if (version.empty())
        return std::nullopt;
    return version;
}

std::optional<std::string> UpdateInstaller::problemWithTree(const fs::path& tree,
                                                            const std::string& executableName,
                                                            const std::string& version) {
    struct stat status {};
    auto executable = tree / executableName;
    // lstat does not follow links, so a symbolic link under this name is refused even when it
    // points to a good executable.
    if (lstat(executable.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
        !(status.st_mode & S_IXUSR))
        return "the update holds no executable named " + executableName;
    if (lstat((tree / versionFileName).c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::string("the update holds no version file");
    auto staged = readVersion(tree);
    // An empty optional never equals a string, so an unreadable version lands here as "nothing"; a
    // staged 41 against a wanted 42 reads "41, not 42".
    if (staged != version)
        return "the update's version file reads " + staged.value_or("nothing") + ", not " + version;
    return std::nullopt;
}

bool UpdateInstaller::canReplace(const fs::path& installFolder, std::string& error) {
    return probe(installFolder, error) && probe(installFolder.parent_path(), error);
}

bool UpdateInstaller::install(const fs::path& stagedTree, const fs::path& installFolder,
                              const std::string& executableName, const std::string& version,
                              std::string& error) {
    if (auto problem = problemWithTree(stagedTree, executableName, version)) {
        error = *problem;
        return false;
    }
    // Renames stay within one file system: the new tree is first copied beside the old one.
    auto name = installFolder.filename().string();
    auto incoming = installFolder.parent_path() / ("." + name + ".incoming-" + uniqueSuffix());
    auto outgoing = installFolder.parent_path() / ("." + name + ".outgoing-" + uniqueSuffix());
    std::error_code copyError;
    fs::copy(stagedTree, incoming, fs::copy_options::recursive | fs::copy_options::copy_symlinks,
             copyError);
    // A failed copy can leave part of the tree behind, hence the removal.
    if (copyError) {
        removeQuietly(incoming);
        error = "the update cannot be copied beside the install folder: " + copyError.message();
        return false;
    }
    if (auto problem = problemWithTree(incoming, executableName, version)) {
        removeQuietly(incoming);
        error = *problem;
        return false;
    }
    // Where the system can exchange the two names at once, the install folder never misses.
    if (renameat2(AT_FDCWD, incoming.c_str(), AT_FDCWD, installFolder.c_str(), RENAME_EXCHANGE) ==
        0) {
        // After the exchange this name holds the old tree, so the old tree is what goes.
        removeQuietly(incoming);
        return true;
    }
    if (rename(installFolder.c_str(), outgoing.c_str()) != 0) {
        // The text is built before the cleanup, which could overwrite errno.
        error = "the install folder cannot be moved aside: " + std::string(std::strerror(errno));
        removeQuietly(incoming);
        return false;
    }
    // Between the two renames nothing stands at the install path, so a failure here must move the
    // old tree back.
    if (rename(incoming.c_str(), installFolder.c_str()) != 0) {
        error = "the update cannot be moved into place: " + std::string(std::strerror(errno));
        if (rename(outgoing.c_str(), installFolder.c_str()) != 0)
            error += "; the old tree stays at " + outgoing.string();
        removeQuietly(incoming);
        return false;
    }
    removeQuietly(outgoing);
    return true;
}

} // namespace palem::engine
