#pragma once

#include <memory>
#include <string>

struct UCollator;

namespace ferrow {

// Orders app names by the locale's collation, ignoring case but not accents. Every list of apps
// sorted by name uses this one, so the scan and the pickers agree. Stateless once made: any
// thread may compare at the same time.
class NameCollator {
public:
    NameCollator();
    ~NameCollator();
    NameCollator(const NameCollator&) = delete;
    NameCollator& operator=(const NameCollator&) = delete;

    // Made on first use, for the locale of that moment.
    static const NameCollator& shared();

    // Strictly before: names that compare equal are never before one another.
    bool before(const std::string& a, const std::string& b) const;

private:
    std::unique_ptr<UCollator, void (*)(UCollator*)> collator_;
};

} // namespace ferrow
