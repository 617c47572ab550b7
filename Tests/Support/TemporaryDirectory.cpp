/*
 * Makes a uniquely named folder on construction and, on destruction, gives the owner access to
 * what lies below it before deleting the tree.
 */
#include "Tests/Support/TemporaryDirectory.h"

#include <stdexcept>
#include <stdlib.h>
#include <string>
#include <system_error>

namespace ferrow::testing {

TemporaryDirectory::TemporaryDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ferrow-test-XXXXXX").string();
    // mkdtemp replaces the X's in the buffer itself, so `pattern` holds the real name afterwards.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
    std::error_code error;
    // Tests take permissions away; give them back so that everything can be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(
             path_, std::filesystem::directory_options::skip_permission_denied, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        // Runs before the increment, which is what opens a folder to descend into it.
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, error);
    }
    std::filesystem::remove_all(path_, error);
}

} // namespace ferrow::testing
