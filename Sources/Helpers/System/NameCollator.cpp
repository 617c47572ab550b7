#include "Helpers/System/NameCollator.h"

#include <string_view>
#include <unicode/ucol.h>
#include <unicode/uloc.h>

namespace ferrow {

NameCollator::NameCollator() : collator_(nullptr, ucol_close) {
    // ICU reads the POSIX locale as en_US_POSIX, whose collation is byte order for ASCII and so
    // would tell case apart; the root collation stands for it.
    std::string_view locale = uloc_getDefault();
    UErrorCode status = U_ZERO_ERROR;
    collator_.reset(ucol_open(locale.starts_with("en_US_POSIX") ? "" : locale.data(), &status));
    if (U_FAILURE(status))
        collator_.reset();
    if (collator_)
        ucol_setStrength(collator_.get(), UCOL_SECONDARY);
}

NameCollator::~NameCollator() = default;

const NameCollator& NameCollator::shared() {
    static const NameCollator collator;
    return collator;
}

bool NameCollator::before(const std::string& a, const std::string& b) const {
    if (!collator_)
        return a < b;
    UErrorCode status = U_ZERO_ERROR;
    auto order = ucol_strcollUTF8(collator_.get(), a.data(), static_cast<int32_t>(a.size()),
                                  b.data(), static_cast<int32_t>(b.size()), &status);
    return U_SUCCESS(status) && order == UCOL_LESS;
}

} // namespace ferrow
