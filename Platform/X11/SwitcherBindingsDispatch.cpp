/*
 * Picks the settings backend for a window manager from the name it announces, by searching the
 * lower-cased name for known words. Backends whose header is absent at build time are compiled
 * out, and their families then end in the same null answer as an unknown manager. The text for
 * unbinding by hand uses the same classification.
 */
#include "X11/SwitcherBindingsDispatch.h"

#include "X11/OpenboxBindings.h"

#if __has_include("X11/GSettingsBindings.h")
#include "X11/GSettingsBindings.h"
#define FERROW_HAS_GSETTINGS_BINDINGS 1
#endif
#if __has_include("X11/XfconfBindings.h")
#include "X11/XfconfBindings.h"
#define FERROW_HAS_XFCONF_BINDINGS 1
#endif

#include <algorithm>
#include <cctype>

namespace ferrow::platform::x11 {
namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool mentions(const std::string& name, const char* word) {
    return name.find(word) != std::string::npos;
}

enum class Family { openbox, gnome, cinnamon, mate, xfwm, other };

// Cinnamon's Muffin and Budgie's window manager announce themselves as Mutter forks.
Family familyOf(const std::string& managerName) {
    const auto name = lower(managerName);
    if (mentions(name, "openbox"))
        return Family::openbox;
    // Tested before the GNOME words, because a name such as "Mutter (Muffin)" contains both and
    // would otherwise be taken for GNOME.
    if (mentions(name, "muffin") || mentions(name, "cinnamon"))
        return Family::cinnamon;
    // Marco, a Metacity fork, announces itself as "Metacity (Marco)".
    if (mentions(name, "marco"))
        return Family::mate;
    if (mentions(name, "gnome shell") || mentions(name, "mutter") || mentions(name, "metacity") ||
        mentions(name, "budgie"))
        return Family::gnome;
    if (mentions(name, "xfwm4"))
        return Family::xfwm;
    return Family::other;
}

} // namespace

std::unique_ptr<SwitcherBindings>
makeSwitcherBindings(const std::optional<std::string>& managerName,
                     const std::shared_ptr<ManagerConnection>& connection) {
    // A null connection gives no bindings for any family, although only the openbox backend is
    // handed it here.
    if (!managerName || !connection)
        return nullptr;
    switch (familyOf(*managerName)) {
    case Family::openbox:
        return std::make_unique<OpenboxBindings>(connection, OpenboxBindings::filesOf(*connection));
#ifdef FERROW_HAS_GSETTINGS_BINDINGS
    case Family::gnome:
        return makeGSettingsBindings(GSettingsFamily::gnome, *managerName);
    case Family::cinnamon:
        return makeGSettingsBindings(GSettingsFamily::cinnamon, *managerName);
    case Family::mate:
        return makeGSettingsBindings(GSettingsFamily::mate, *managerName);
#endif
#ifdef FERROW_HAS_XFCONF_BINDINGS
    case Family::xfwm:
        return makeXfconfBindings();
#endif
    default:
        return nullptr;
    }
}

std::string unbindByHandText(const std::optional<std::string>& managerName) {
    const std::string keys = "Alt+Tab and Alt+Shift+Tab";
    if (!managerName)
        return "No window manager announces itself; if one binds " + keys +
               ", unbind them in its settings";
    // An announced but empty name reads as "the window manager"; for "Xfwm4" the text ends with
    // "in the settings of Xfwm4".
    const auto name = managerName->empty() ? std::string("the window manager") : *managerName;
    // KWin has no family of its own, so it is recognised here by name, whatever its case, and gets
    // a text with the action's name in KDE's settings.
    if (familyOf(*managerName) == Family::other && mentions(lower(*managerName), "kwin"))
        return "Unbind " + keys + " (Walk Through Windows) in KDE's Shortcuts settings";
    return "Unbind " + keys + " in the settings of " + name;
}

} // namespace ferrow::platform::x11
