/*
 * Answers each call with a fresh reading of the platform clock.
 */
#include "Protocols/DateProviding.h"

namespace ferrow {

Date SystemDateProvider::now() const {
    return Date::now();
}

} // namespace ferrow
