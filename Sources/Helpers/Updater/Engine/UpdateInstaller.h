#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace palem::engine {

// The installed tree is the running executable's folder: the executable and a version file
// holding the machine version of the build. An update replaces the whole folder.
class UpdateInstaller {
public:
    static constexpr const char* versionFileName = "version";

    // The machine version an install folder (or a staged tree) holds; nothing when it holds none.
    static std::optional<std::string> readVersion(const std::filesystem::path& tree);

    // What is wrong with a staged tree: it must hold the executable (a regular, executable file)
    // and a version file equal to `version`. Nothing when it is right.
    static std::optional<std::string> problemWithTree(const std::filesystem::path& tree,
                                                      const std::string& executableName,
                                                      const std::string& version);

    // Whether the folder and the folder holding it can both be written (the swap renames the
    // one inside the other, and removes the old tree), tried by making and removing an entry in
    // each. The error says why not.
    static bool canReplace(const std::filesystem::path& installFolder, std::string& error);

    // Swaps the install folder with a copy of the staged tree made beside it, by renames, and
    // removes the old tree. Any failure before the swap leaves the install folder untouched; a
    // failure during it puts the old tree back. Nothing of the new tree is run. False with the
    // error when the old tree is in place.
    static bool install(const std::filesystem::path& stagedTree,
                        const std::filesystem::path& installFolder,
                        const std::string& executableName, const std::string& version,
                        std::string& error);
};

} // namespace palem::engine
