// The display options where the desktop's schemas are there but unusable: one without a path of
// its own, one whose key is of another type. GSettings would abort on the first and read no
// boolean from the second.
#include "Tests/X11/X11DisplayOptionsWithoutGSettings.h"

namespace {

const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ferrow::testing::WithoutGSettings(
        {FERROW_SOURCE_DIR "/Tests/X11/display-options-unusable.gschema.xml"}));

} // namespace
