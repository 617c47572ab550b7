#pragma once

#include "Models/AppRef.h"
#include "Protocols/AppListing.h"

#include <functional>
#include <string>
#include <vector>

namespace ferrow {

// The app picker's two steps, one algorithm for the settings app lists and the rule choosers:
// rows from the installed apps and the list being edited, and a ticked set back into a list.
struct AppPickerRows {
    // Whether a bundle identifier the current list holds more than once stays that often.
    enum class Repeats { collapsed, kept };

    // The catalogue's apps, the first of each bundle identifier, then the current apps it lacks
    // (not running, with their stored names), sorted stably by name with the shared collator.
    static std::vector<InstalledApp> entries(const std::vector<InstalledApp>& catalog,
                                             const std::vector<AppRef>& current);
    // The ticked apps of `current` in their order (a repeat as `repeats` says), then the ticked
    // rows not yet taken in row order, with the rows' names.
    static std::vector<AppRef> merged(const std::vector<AppRef>& current,
                                      const std::function<bool(const std::string&)>& isTicked,
                                      const std::vector<InstalledApp>& rows, Repeats repeats);
};

} // namespace ferrow
