#pragma once

namespace palem {

// Showing or hiding the application's Dock icon. There is no Dock here, and the taskbar lists
// windows rather than the application, so this does nothing: no window is hidden, raised or
// refocused, and nothing is scheduled.
inline void setDockVisibility(bool /*visible*/) {}

} // namespace palem
