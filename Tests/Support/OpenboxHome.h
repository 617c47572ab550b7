#pragma once

#include "Tests/Support/TemporaryDirectory.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace ferrow::testing {

inline std::string readFileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The home where openbox and Ferrow look for the user's configuration: made before openbox
// starts (it reads $XDG_CONFIG_HOME from this process), optionally with a file of the user's
// own: openbox's default one with their bindings beside the switcher's keys (a custom A-F4,
// W-Tab).
class OpenboxHome {
public:
    explicit OpenboxHome(bool usersFile) {
        ::setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
        ::unsetenv("XDG_CONFIG_DIRS");
        if (!usersFile)
            return;
        std::filesystem::create_directories(rcFile().parent_path());
        std::ofstream(rcFile(), std::ios::binary) << usersText();
    }

    static std::string usersText() {
        auto text = readFileText("/etc/xdg/openbox/rc.xml");
        text.insert(text.find("<keyboard>") + 10,
                    "\n  <keybind key=\"A-F4\"><action name=\"Execute\"><command>true</command>"
                    "</action></keybind>\n  <keybind key=\"W-Tab\"><action name=\"NextWindow\"/>"
                    "</keybind>");
        return text;
    }

    const TemporaryDirectory& home() const { return home_; }
    std::filesystem::path rcFile() const { return home_ / "config" / "openbox" / "rc.xml"; }

private:
    TemporaryDirectory home_;
};

} // namespace ferrow::testing
