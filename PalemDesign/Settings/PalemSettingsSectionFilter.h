#pragma once

#include "PalemDesign/Settings/PalemSettingsSection.h"

#include <span>
#include <vector>

namespace palem {

// Which sections a sidebar search keeps.
class PalemSettingsSectionFilter {
public:
    PalemSettingsSectionFilter() = delete;

    // The sections whose lower-cased title, or else one of whose lower-cased keywords, contains
    // the trimmed, lower-cased query, in the order given; all of them for an empty query.
    static std::vector<PalemSettingsSection> filter(std::span<const PalemSettingsSection> sections,
                                                    const QString& query);
    // The same test for one section.
    static bool keeps(const PalemSettingsSection& section, const QString& query);
};

} // namespace palem
