/*
 * Keeps two tables: rows says what a section shows and is searched by, order says where it stands.
 * The lookups scan them by section value, so the order of rows has no effect on the sidebar. Each
 * lookup falls back to General instead of failing. A new section needs an entry in both tables,
 * and a factory at the same place in the settings window's own list.
 */
#include "Views/Settings/SettingsWindowSections.h"

#include <array>
#include <vector>

namespace ferrow {
namespace {

// The strings are literals, so these pointers stay valid for the program's life.
struct SectionRow {
    SettingsSection section;
    const char* title;
    const char* systemImage;
    std::vector<const char*> keywords;
};

// "when i'm in" keeps the straight apostrophe a user types.
const std::array<SectionRow, 9> rows{{
    {SettingsSection::general,
     "General",
     "gearshape",
     {"launch", "login", "menu bar", "system tray", "shortcut", "switcher", "hotkey", "command tab",
      "alt tab", "hold", "delay", "reset"}},
    {SettingsSection::order,
     "Order",
     "slider.horizontal.3",
     {"arrange", "adaptive", "recent", "most used", "first stop", "previous", "likely next", "pin",
      "pinned", "brief"}},
    {SettingsSection::windows,
     "Windows",
     "macwindow.on.rectangle",
     {"spaces", "workspaces", "displays", "minimised", "minimized", "hidden", "never show",
      "bring forward", "pointer"}},
    {SettingsSection::appearance,
     "Appearance",
     "eye",
     {"style", "previews", "list", "icons", "size", "number keys", "dark", "highlight", "glow",
      "outline", "colour"}},
    {SettingsSection::rules,
     "Rules",
     "list.bullet.indent",
     {"rule", "per app", "when i'm in", "always", "suggested", "habits"}},
    {SettingsSection::tabs,
     "Tabs",
     "rectangle.stack",
     {"tabs", "safari", "chrome", "arc", "terminal", "finder", "browser"}},
    {SettingsSection::learning,
     "Learning",
     "sparkles",
     {"learn", "habits", "suggestions", "time of day", "forget", "privacy", "local", "rest"}},
    {SettingsSection::updates,
     "Updates",
     "arrow.down.circle",
     {"update", "version", "homebrew", "git", "check"}},
    {SettingsSection::about, "About", "info.circle", {"version", "feedback"}},
}};

// settingsSections() hands out a view of this array, which is static, so the span stays valid
// after the call.
constexpr std::array<SettingsSection, 9> order{
    SettingsSection::general,    SettingsSection::order,   SettingsSection::windows,
    SettingsSection::appearance, SettingsSection::rules,   SettingsSection::tabs,
    SettingsSection::learning,   SettingsSection::updates, SettingsSection::about};

} // namespace

std::span<const SettingsSection> settingsSections() {
    return order;
}

palem::PalemSettingsSection describe(SettingsSection section) {
    // The first row, General, is the answer when no row matches. The scan does not stop at a
    // match, so with duplicates the last row would win.
    const auto* row = &rows.front();
    for (const auto& candidate : rows) {
        if (candidate.section == section)
            row = &candidate;
    }
    palem::PalemSettingsSection described{QString::fromUtf8(row->title), row->systemImage, {}};
    for (const char* keyword : row->keywords)
        described.searchKeywords.push_back(QString::fromUtf8(keyword));
    return described;
}

// Rules gives 4; a section absent from order gives 0, the same as General.
int sidebarIndex(SettingsSection section) {
    for (std::size_t index = 0; index < order.size(); ++index) {
        if (order[index] == section)
            return static_cast<int>(index);
    }
    return 0;
}

SettingsSection sectionAt(int index) {
    // The sign is checked before the cast, since -1 as std::size_t would be a huge index. 8 gives
    // About; 9 gives General.
    if (index < 0 || index >= static_cast<int>(order.size()))
        return SettingsSection::general;
    return order[static_cast<std::size_t>(index)];
}

} // namespace ferrow
