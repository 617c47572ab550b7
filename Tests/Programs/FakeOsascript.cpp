// Stands in for the system's script interpreter. It must be called with exactly "-l JavaScript"
// (else it writes "bad arguments" to its standard error and ends with status 64), reads the
// whole script from its standard input, and then behaves as FERROW_FAKE_OSASCRIPT_MODE says:
//   echo            prints FERROW_FAKE_OSASCRIPT_OUTPUT exactly (nothing when unset); the default
//   script          prints the script it was given
//   slow            waits half a second, then does as echo
//   stderr          writes "error text" to its standard error and prints nothing
//   partial-fail    prints "partial" and ends with status 1
//   not-utf8        prints bytes that are not UTF-8
//   huge            prints 10 MB of text
//   hang            never ends
//   ignore-term     ignores SIGTERM and never ends
//   hold-output     prints "held", starts a process that keeps the output open for 3 s and ends
//   skip-input      prints "skipped" without reading its input, then ends
//   tabs            answers the tab scripts from the simulated tab state in the file that
//                   FERROW_FAKE_OSASCRIPT_STATE names, as the scripting host would: a list script
//                   prints the app's rows, an activate script switches the tab and prints "true"
//                   ("false" when no tab matches); any other script writes an error to standard
//                   error and ends with status 1
#include "Foundation/JSONParsing.h"
#include "Helpers/System/Tabs/ScriptTabProvider.h"
#include "Helpers/System/Tabs/TabScripts.h"
#include "SimulatedDesktop/SimulatedTabs.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

void writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t result = ::write(fd, text.data() + done, text.size() - done);
        if (result <= 0)
            std::_Exit(3);
        done += static_cast<std::size_t>(result);
    }
}

[[noreturn]] void sleepForever() {
    for (;;)
        ::pause();
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

namespace tabs {

using ferrow::ScriptTabProvider;
using ferrow::TabInfo;
using ferrow::TabScripts;
using Family = ScriptTabProvider::Family;
namespace simulated = ferrow::platform::simulated;

constexpr Family families[] = {Family::safari, Family::chromium, Family::terminal};

std::optional<std::string> stringLiteral(std::string_view text) {
    auto value = ferrow::platform::json_parsing::parse(text);
    if (!value.is_string())
        return std::nullopt;
    return value.get<std::string>();
}

// The bundle identifier that the script's opening `Application(...)` names.
std::optional<std::string> scriptedBundleID(const std::string& script) {
    static constexpr std::string_view opening = "const app = Application(";
    if (!script.starts_with(opening) || script.size() <= opening.size() ||
        script[opening.size()] != '"')
        return std::nullopt;
    auto end = opening.size() + 1;
    while (end < script.size() && script[end] != '"')
        end += script[end] == '\\' ? 2 : 1;
    if (end >= script.size())
        return std::nullopt;
    return stringLiteral(std::string_view(script).substr(opening.size(), end - opening.size() + 1));
}

// What the Terminal shows as a tab's name.
std::string terminalTitle(const simulated::Tab& tab) {
    if (!tab.customTitle.empty())
        return tab.customTitle;
    if (!tab.processes.empty() && !tab.processes.back().empty())
        return tab.processes.back();
    return "Terminal";
}

// The rows that the family's list script prints, members in the script's order.
nlohmann::ordered_json rows(Family family, const simulated::TabApp* app) {
    auto out = nlohmann::ordered_json::array();
    if (!app)
        return out;
    for (std::size_t wi = 0; wi < app->windows.size(); ++wi) {
        const auto& window = app->windows[wi];
        for (std::size_t ti = 0; ti < window.tabs.size(); ++ti) {
            const auto& tab = window.tabs[ti];
            nlohmann::ordered_json row{
                {"window", wi}, {"tab", ti}, {"active", ti == window.active}};
            switch (family) {
            case Family::safari:
                row["url"] = tab.url;
                row["title"] = tab.title;
                break;
            case Family::chromium:
                row["id"] = tab.id;
                row["url"] = tab.url;
                row["title"] = tab.title;
                break;
            case Family::terminal:
                row["id"] = tab.tty;
                row["title"] = terminalTitle(tab);
                break;
            }
            out.push_back(std::move(row));
        }
    }
    return out;
}

std::string printed(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

std::string activateScript(Family family, const std::string& bundleID, std::string id) {
    TabInfo tab;
    tab.key = {bundleID, std::move(id)};
    return TabScripts::activate(family, tab);
}

// The string literal standing where two probe scripts, alike but for a one-letter literal,
// differ.
std::optional<std::string> literalAt(std::string_view script, std::string_view probe,
                                     std::string_view other) {
    const auto prefix =
        static_cast<std::size_t>(std::ranges::mismatch(probe, other).in1 - probe.begin());
    std::size_t suffix = 0;
    while (suffix + prefix < std::min(probe.size(), other.size()) &&
           probe[probe.size() - 1 - suffix] == other[other.size() - 1 - suffix])
        ++suffix;
    if (prefix == 0 || suffix == 0 || script.size() < prefix + suffix ||
        !script.starts_with(probe.substr(0, prefix)) ||
        !script.ends_with(probe.substr(probe.size() - suffix)))
        return std::nullopt;
    return stringLiteral(script.substr(prefix - 1, script.size() - prefix - suffix + 2));
}

// Whether the script is exactly the family's activate script for some tab of the app, whether
// or not such a tab is still there.
bool isActivateScript(Family family, const std::string& bundleID, const std::string& script) {
    std::optional<std::string> id;
    if (family != Family::safari) {
        id = literalAt(script, activateScript(family, bundleID, "a"),
                       activateScript(family, bundleID, "b"));
    } else {
        // The occurrence count is written before the address: read it, then read the address
        // from the script with the count put back to 0.
        const auto probe = activateScript(family, bundleID, "a#1");
        const auto other = activateScript(family, bundleID, "a#2");
        const auto at =
            static_cast<std::size_t>(std::ranges::mismatch(probe, other).in1 - probe.begin());
        if (!script.starts_with(std::string_view(probe).substr(0, at)))
            return false;
        auto end = at < script.size() && script[at] == '-' ? at + 1 : at;
        while (end < script.size() && std::isdigit(static_cast<unsigned char>(script[end])))
            ++end;
        const auto count = script.substr(at, end - at);
        const auto atZero = script.substr(0, at) + "0" + script.substr(end);
        auto url = literalAt(atZero, activateScript(family, bundleID, "a#0"),
                             activateScript(family, bundleID, "b#0"));
        if (url)
            id = *url + "#" + count;
    }
    return id && activateScript(family, bundleID, *id) == script;
}

// Selects the tab whose activate script this is and brings its window to the front, as the
// script does; false when the app has no such tab.
bool activate(std::vector<simulated::TabApp>& apps, Family family, const std::string& bundleID,
              const std::string& script) {
    auto app = std::ranges::find(apps, bundleID, &simulated::TabApp::bundleID);
    if (app == apps.end())
        return false;
    // The tabs as the provider read them from the listing, so that ids match exactly.
    auto listed = ScriptTabProvider::parse(printed(rows(family, &*app)), bundleID, app->pid);
    const auto* tabs = std::get_if<std::vector<TabInfo>>(&listed);
    if (!tabs)
        return false;
    auto tab = std::ranges::find_if(
        *tabs, [&](const TabInfo& tab) { return TabScripts::activate(family, tab) == script; });
    if (tab == tabs->end())
        return false;
    auto window = app->windows.begin() + tab->windowOrder;
    window->active = static_cast<std::size_t>(tab->tabOrder);
    std::rotate(app->windows.begin(), window, window + 1);
    return true;
}

int answer(const std::string& script) {
    const auto stateFile = environment("FERROW_FAKE_OSASCRIPT_STATE");
    if (stateFile.empty()) {
        writeAll(STDERR_FILENO, "no tab state: FERROW_FAKE_OSASCRIPT_STATE is not set\n");
        return 1;
    }
    const simulated::SimulatedTabs state(stateFile);
    const auto bundleID = scriptedBundleID(script);
    if (bundleID) {
        for (auto family : families) {
            if (script != TabScripts::list(family, *bundleID))
                continue;
            const auto app = state.app(*bundleID);
            writeAll(STDOUT_FILENO, printed(rows(family, app ? &*app : nullptr)));
            return 0;
        }
        for (auto family : families) {
            if (!isActivateScript(family, *bundleID, script))
                continue;
            bool done = false;
            auto error = state.update([&](std::vector<simulated::TabApp>& apps) {
                return done = activate(apps, family, *bundleID, script);
            });
            if (error) {
                writeAll(STDERR_FILENO, "cannot write the tab state: " + error.message() + "\n");
                return 1;
            }
            writeAll(STDOUT_FILENO, done ? "true\n" : "false\n");
            return 0;
        }
    }
    writeAll(STDERR_FILENO, "execution error: not a tab script this host knows\n");
    return 1;
}

} // namespace tabs

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "-l") != 0 || std::strcmp(argv[2], "JavaScript") != 0) {
        writeAll(STDERR_FILENO, "bad arguments\n");
        return 64;
    }
    std::string mode = environment("FERROW_FAKE_OSASCRIPT_MODE");
    if (mode.empty())
        mode = "echo";
    if (mode == "skip-input") {
        writeAll(STDOUT_FILENO, "skipped");
        return 0;
    }
    const std::string script{std::istreambuf_iterator<char>(std::cin),
                             std::istreambuf_iterator<char>()};

    if (mode == "tabs")
        return tabs::answer(script);
    if (mode == "echo") {
        writeAll(STDOUT_FILENO, environment("FERROW_FAKE_OSASCRIPT_OUTPUT"));
    } else if (mode == "slow") {
        ::usleep(500'000);
        writeAll(STDOUT_FILENO, environment("FERROW_FAKE_OSASCRIPT_OUTPUT"));
    } else if (mode == "script") {
        writeAll(STDOUT_FILENO, script);
    } else if (mode == "stderr") {
        writeAll(STDERR_FILENO, "error text\n");
    } else if (mode == "partial-fail") {
        writeAll(STDOUT_FILENO, "partial");
        return 1;
    } else if (mode == "not-utf8") {
        writeAll(STDOUT_FILENO, "tab \xC3\x28 \xFF\n");
    } else if (mode == "huge") {
        const std::string line(1023, 'x');
        for (int i = 0; i < 10 * 1024; ++i)
            writeAll(STDOUT_FILENO, line + "\n");
    } else if (mode == "hang") {
        sleepForever();
    } else if (mode == "ignore-term") {
        std::signal(SIGTERM, SIG_IGN);
        sleepForever();
    } else if (mode == "hold-output") {
        writeAll(STDOUT_FILENO, "held");
        if (::fork() == 0) {
            ::sleep(3);
            std::_Exit(0);
        }
    } else {
        writeAll(STDERR_FILENO, "unknown mode " + mode + "\n");
        return 65;
    }
    return 0;
}
