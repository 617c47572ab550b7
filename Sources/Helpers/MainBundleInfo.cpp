/*
 * Turns the build's version strings into an information dictionary. Both values pass the same text
 * check, so a key is either present with usable text or missing, and the process-wide dictionary
 * is built once and then only read.
 */
#include "Helpers/MainBundleInfo.h"

#include "Bundles/Bundles.h"
#include "Foundation/UTF8.h"

#include <algorithm>

namespace ferrow::MainBundleInfo {

namespace {

// The cast keeps the bytes of multi-byte characters from comparing as negative where char is
// signed, which would reject "é".
bool isText(std::string_view value) {
    return !value.empty() && platform::utf8::isValid(value) &&
           std::none_of(value.begin(), value.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

} // namespace

platform::cf::Dictionary forBuildValues(std::string_view shortVersion,
                                        std::string_view buildNumber) {
    platform::cf::Dictionary info;
    if (isText(shortVersion))
        info.emplace(platform::bundles::CFBundleShortVersionString, std::string(shortVersion));
    if (isText(buildNumber))
        info.emplace(platform::bundles::CFBundleVersion, std::string(buildNumber));
    return info;
}

const platform::cf::Dictionary& current() {
    static const platform::cf::Dictionary info =
        forBuildValues(FERROW_SHORT_VERSION, FERROW_BUILD_NUMBER);
    return info;
}

} // namespace ferrow::MainBundleInfo
