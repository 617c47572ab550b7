#pragma once

#include "Models/FerrowSettings.h"

namespace ferrow {

// Read access to the current settings. Every read is a copy: two reads may differ when a
// change came in between.
class SettingsReading {
public:
    virtual ~SettingsReading() = default;
    virtual FerrowSettings current() const = 0;
};

} // namespace ferrow
