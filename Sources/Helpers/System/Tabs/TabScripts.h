#pragma once

#include "Helpers/System/Tabs/ScriptTabProvider.h"
#include "Models/TabInfo.h"

#include <string>
#include <string_view>

namespace ferrow {

// The scripts the tab providers run. Every value put into a script goes through `literal`, so
// no bundle identifier, tab id or address can change what a script does.
struct TabScripts {
    TabScripts() = delete;

    // The value as a JSON string literal; text that is not UTF-8 becomes the empty literal.
    static std::string literal(std::string_view value);
    static std::string list(ScriptTabProvider::Family family, std::string_view bundleID);
    static std::string activate(ScriptTabProvider::Family family, const TabInfo& tab);
};

} // namespace ferrow
