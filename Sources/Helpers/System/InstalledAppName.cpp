/*
 * Turns a bundle identifier into a name for showing, by reading the bundle's info dictionary and
 * taking the first usable name in it.
 */
#include "Helpers/System/InstalledAppName.h"

#include "Bundles/Bundles.h"

namespace ferrow {

std::optional<std::string> installedAppName(const platform::bundles::Bundles& bundles,
                                            const std::string& bundleID) {
    namespace cf = platform::cf;
    if (bundleID.empty())
        return std::nullopt;
    // The desktop-file catalogue finds a bundle by its name alone, in whichever folder.
    const auto info = bundles.infoDictionary(bundleID + ".app");
    if (!info)
        return std::nullopt;
    // The display name wins over the plain bundle name; a key that is absent, not a string or
    // empty falls through to the next.
    for (const char* key :
         {platform::bundles::CFBundleDisplayName, platform::bundles::CFBundleName})
        if (const auto value = cf::lookup(*info, key))
            if (const auto* name = cf::stringValue(*value); name && !name->empty())
                return *name;
    return std::nullopt;
}

} // namespace ferrow
