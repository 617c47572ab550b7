#pragma once

#include "Models/SettingsEnums.h"
#include "PalemDesign/Settings/PalemSettingsSection.h"

#include <span>

namespace ferrow {

// The nine sections in sidebar order.
std::span<const SettingsSection> settingsSections();
// What a section shows in the sidebar and what a search finds it by. The keywords are lower
// case; where a word names something of another desktop, the Linux word follows it.
palem::PalemSettingsSection describe(SettingsSection section);
// A section's place in the sidebar, and back; an index outside it gives General.
int sidebarIndex(SettingsSection section);
SettingsSection sectionAt(int index);

} // namespace ferrow
