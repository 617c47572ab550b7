// Feeds arbitrary bytes to the XSETTINGS reader, as any client may write them into the
// manager's property: no crash, no read out of bounds, and what it reads survives being
// written out and read again.
#include "Tests/Support/XSettingsBytes.h"
#include "X11/XSettings.h"

#include <cstdint>
#include <cstdlib>

using ferrow::platform::x11::XSettings;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto settings = XSettings::parse({data, size});
    if (!settings)
        return 0;
    const bool bigEndian = size > 0 && data[0] == 1;
    const auto written =
        ferrow::testing::XSettingsBytes(bigEndian, settings->serial).all(*settings).bytes();
    const auto again = XSettings::parse(written);
    if (!again || again->serial != settings->serial || again->values != settings->values)
        std::abort();
    return 0;
}
