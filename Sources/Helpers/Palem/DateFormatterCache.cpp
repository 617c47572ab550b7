/*
 * Hands out shared formatters from one locked map. Looking up a new key first leaves a null entry,
 * which is filled before the lock is released; should making the formatter throw, the next request
 * finds the null and tries again.
 */
#include "Helpers/Palem/DateFormatterCache.h"

namespace palem {

DateFormatterCache& DateFormatterCache::shared() {
    static DateFormatterCache cache;
    return cache;
}

std::shared_ptr<const DateFormatter> DateFormatterCache::formatter(const std::string& format,
                                                                   const std::string& timeZone,
                                                                   const std::string& locale) {
    const std::lock_guard hold(lock_);
    auto& entry = cache_[Key{format, timeZone, locale}];
    if (!entry)
        entry = std::make_shared<const DateFormatter>(format, timeZone, locale);
    return entry;
}

void DateFormatterCache::clearCache() {
    const std::lock_guard hold(lock_);
    cache_.clear();
}

} // namespace palem
