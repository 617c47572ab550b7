#pragma once

#include "Helpers/Palem/DateFormatter.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

namespace palem {

// Date formatters shared by pattern, time zone and locale, since making one reads locale data.
// Any thread may ask.
class DateFormatterCache {
public:
    // One for the process, made on first use.
    static DateFormatterCache& shared();

    // The same formatter for the same three texts until the cache is cleared; the lock is held
    // while one is made, so two threads never make the same one twice.
    std::shared_ptr<const DateFormatter>
    formatter(const std::string& format, const std::string& timeZone, const std::string& locale);
    // Formatters already handed out stay usable.
    void clearCache();

private:
    // The three texts apart, not joined into one: a pattern may hold any separator ("a|b" in
    // zone "c" and "a" in zone "b|c" are two formatters).
    using Key = std::tuple<std::string, std::string, std::string>;
    std::map<Key, std::shared_ptr<const DateFormatter>> cache_;
    std::mutex lock_;
};

} // namespace palem
