// Feeds arbitrary bytes to the settings reader and the store's loading, and checks what must
// hold for every input: no crash, a normalised result that survives a round trip, and unreadable
// bytes kept byte for byte.
#include "Foundation/UserDefaults.h"
#include "Store/SettingsStore.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace ferrow;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto settings = FerrowSettings::fromJSONText(text);

    platform::Bytes bytes(data, data + size);
    platform::InMemoryUserDefaults defaults;
    defaults.setObject(SettingsStore::settingsKey, bytes);
    SettingsStore store(defaults);
    auto backup = defaults.data(SettingsStore::backupKey);
    if (defaults.data(SettingsStore::settingsKey) != bytes)
        std::abort();

    if (!settings) {
        if (store.current() != FerrowSettings::defaults() || (size > 0 && backup != bytes) ||
            (size == 0 && backup))
            std::abort();
        return 0;
    }
    if (backup || store.current() != *settings || settings->normalized() != *settings)
        std::abort();
    if (FerrowSettings::fromJSONText(settings->toJSONText()) != *settings)
        std::abort();
    return 0;
}
