#pragma once

#include <QString>

#include <string_view>

namespace palem {

// Outside text for a menu item or a button title: on one line, with every '&' shown as written
// rather than read as a mnemonic marker (a name such as "AT&T").
QString menuText(const QString& text);
QString menuText(std::string_view text);

} // namespace palem
