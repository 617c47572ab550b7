#pragma once

#include <QString>

namespace palem {

// Outside text for a tooltip, shown as written. Qt renders a tooltip that looks like rich text
// as HTML, so a name such as "<b>Tools</b>" would show bold and "<img src=…>" would load a file;
// such text is turned into markup that shows its characters. Other text is left as it is, since
// escaping it would show "&amp;" for a name with an '&'.
QString plainToolTip(const QString& text);

} // namespace palem
