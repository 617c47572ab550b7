// Opens the settings over the preferences file given as its argument, prints the style it reads
// there, then turns the tabs off: a second process that reads and writes the same file.
#include "Foundation/UserDefaults.h"
#include "Store/SettingsStore.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    ferrow::platform::FileUserDefaults defaults(argv[1]);
    ferrow::SettingsStore store(defaults);
    std::printf("%s\n", std::string(ferrow::rawValue(store.current().style)).c_str());
    store.update([](ferrow::FerrowSettings& settings) { settings.showTabs = false; });
    return 0;
}
