#pragma once

#include "Foundation/Date.h"

namespace ferrow {

using platform::Date;

// The current date for the services that measure time.
class DateProviding {
public:
    virtual ~DateProviding() = default;
    virtual Date now() const = 0;
};

// The system's date at the moment of the call.
class SystemDateProvider final : public DateProviding {
public:
    Date now() const override;
};

} // namespace ferrow
