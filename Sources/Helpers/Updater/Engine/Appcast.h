#pragma once

#include "Foundation/Date.h"
#include "Helpers/Updater/Engine/MachineVersion.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace palem::engine {

// The XML namespace of the appcast's own elements and attributes.
inline constexpr std::string_view appcastNamespace = "https://ferrow.app/xmlns/palem-updater";

// A feed is never larger than this; a larger one is refused unread.
inline constexpr std::size_t largestAppcastSize = 1024 * 1024;

// One version the feed offers.
struct AppcastItem {
    MachineVersion version;
    std::string displayVersion; // the machine version's text when the feed gives none
    std::optional<std::string> minimumSystemVersion;
    std::optional<double> phasedRolloutInterval; // seconds between one phase group and the next
    std::optional<ferrow::platform::Date> publishedAt;
    std::string enclosureURL;
    std::int64_t enclosureLength = 0;
    std::string edSignature; // Base64 of the 64-byte Ed25519 signature of the archive
};

// An RSS 2.0 feed read with the network, entity expansion and document type declarations all
// refused (a feed has no business with any of them). Items lacking a usable version or
// enclosure are left out; a document that is not a well-formed RSS feed is an error.
struct Appcast {
    std::vector<AppcastItem> items;

    static std::optional<Appcast> parse(std::string_view xml, std::string& error);

    // The newest item above the running version that `offered` accepts; nothing means no update,
    // so an older or equal version is never offered.
    template <typename Offered>
    const AppcastItem* newestAbove(const MachineVersion& running, Offered offered) const {
        const AppcastItem* newest = nullptr;
        for (const auto& item : items)
            if (item.version > running && (!newest || item.version > newest->version) &&
                offered(item))
                newest = &item;
        return newest;
    }
};

// An RFC 822 date as RSS writes it ("Sat, 26 Dec 2026 10:00:00 +0000"); nothing when it is not.
std::optional<ferrow::platform::Date> parseRFC822Date(std::string_view text);

} // namespace palem::engine
