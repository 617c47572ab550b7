// The display options on a system without the desktop's GSettings schemas.
#include "Tests/X11/X11DisplayOptionsWithoutGSettings.h"

namespace {

const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ferrow::testing::WithoutGSettings({}));

} // namespace
