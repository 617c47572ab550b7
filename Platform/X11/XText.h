#pragma once

#include <string>
#include <string_view>

namespace ferrow::platform::x11 {

// ICCCM's STRING is Latin-1.
std::string latin1ToUTF8(std::string_view bytes);
// Drops a sequence cut short at the end (a property read up to a cap), so that the cut does
// not turn into a replacement character.
std::string_view withoutCutSequence(std::string_view bytes);

} // namespace ferrow::platform::x11
