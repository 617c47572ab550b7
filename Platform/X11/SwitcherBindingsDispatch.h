#pragma once

#include "X11/ManagerConnection.h"
#include "X11/SwitcherBindings.h"

#include <memory>
#include <optional>
#include <string>

namespace ferrow::platform::x11 {

// The bindings of the running window manager, by the name it announces (_NET_WM_NAME of its
// _NET_SUPPORTING_WM_CHECK window): openbox, the GNOME family (GNOME Shell, Mutter, Metacity,
// Budgie), Cinnamon, MATE's Marco, Xfwm4. Nullptr for any other manager (KWin included), for
// none, and when the manager's settings store is missing here.
std::unique_ptr<SwitcherBindings>
makeSwitcherBindings(const std::optional<std::string>& managerName,
                     const std::shared_ptr<ManagerConnection>& connection);

// What a user has to unbind by hand where Ferrow cannot: names the manager and its keys.
std::string unbindByHandText(const std::optional<std::string>& managerName);

} // namespace ferrow::platform::x11
