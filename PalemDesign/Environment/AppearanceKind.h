#pragma once

namespace palem {

// The appearance a widget draws in. Apart from the service that follows the desktop, so that
// colours and tokens need nothing of the session bus.
enum class AppearanceKind { light, dark };

} // namespace palem
