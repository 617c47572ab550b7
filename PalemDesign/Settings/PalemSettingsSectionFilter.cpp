/*
 * Decides which sections a search query keeps. Both entry points normalise the query and use the
 * same test, so a filtered list and a single row agree.
 */
#include "PalemDesign/Settings/PalemSettingsSectionFilter.h"

#include <algorithm>

namespace palem {
namespace {

QString normalized(const QString& query) {
    return query.trimmed().toLower();
}

bool matches(const PalemSettingsSection& section, const QString& needle) {
    // Only the query is trimmed: " Gen " becomes "gen" and is found in "General". A query of
    // blanks becomes empty and keeps every section.
    if (needle.isEmpty() || section.title.toLower().contains(needle))
        return true;
    // The needle must lie within one keyword; it does not match across two.
    return std::any_of(section.searchKeywords.begin(), section.searchKeywords.end(),
                       [&](const QString& keyword) { return keyword.toLower().contains(needle); });
}

} // namespace

std::vector<PalemSettingsSection>
PalemSettingsSectionFilter::filter(std::span<const PalemSettingsSection> sections,
                                   const QString& query) {
    const QString needle = normalized(query);
    std::vector<PalemSettingsSection> kept;
    std::copy_if(sections.begin(), sections.end(), std::back_inserter(kept),
                 [&](const PalemSettingsSection& section) { return matches(section, needle); });
    return kept;
}

bool PalemSettingsSectionFilter::keeps(const PalemSettingsSection& section, const QString& query) {
    return matches(section, normalized(query));
}

} // namespace palem
