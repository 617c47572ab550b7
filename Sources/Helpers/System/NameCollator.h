#pragma once

#include <memory>
#include <string>

struct UCollator;

namespace ferrow {

// Orders app names by the locale's collation, ignoring case but not accents. Falls back to byte
// order where no collation can be opened. Keep one for a whole sort: opening one is not cheap.
class NameCollator {
public:
    NameCollator();
    NameCollator(const NameCollator&) = delete;
    NameCollator& operator=(const NameCollator&) = delete;
    ~NameCollator();

    bool before(const std::string& a, const std::string& b) const;

private:
    std::unique_ptr<UCollator, void (*)(UCollator*)> collator_;
};

} // namespace ferrow
