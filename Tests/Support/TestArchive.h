#pragma once

#include <string>
#include <vector>

namespace ferrow::testing {

// One entry of a test's .tar.gz, named exactly as given ("../x" and "/x" included).
struct TestArchiveEntry {
    enum class Kind { file, folder, symlink, hardlink, fifo };
    std::string name;
    std::string content; // a file's bytes, or a link's target
    unsigned mode = 0644;
    Kind kind = Kind::file;
};

// The .tar.gz of the entries, made with libarchive.
std::string makeTarGz(const std::vector<TestArchiveEntry>& entries);

} // namespace ferrow::testing
