#pragma once

#include <QString>

namespace palem {

// Outside text for a menu item or a button title: on one line, with every '&' shown as written
// rather than read as a mnemonic marker (a name such as "AT&T").
QString menuText(const QString& text);

} // namespace palem
