#pragma once

#include "SimulatedDesktop/Scene.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace ferrow::platform::simulated {

// One tab, with what the browsers' and the Terminal's scripting vocabularies tell of it. A
// browser tab uses the first three fields, a Terminal tab the last three.
struct Tab {
    std::string url{};
    std::string title{}; // a browser tab's name or title
    std::string id{};    // the browser's own tab id, as text
    std::string tty{};   // the Terminal tab's device path
    std::string customTitle{};
    std::vector<std::string> processes{}; // oldest first
    friend bool operator==(const Tab&, const Tab&) = default;
};

struct TabWindow {
    std::vector<Tab> tabs{};
    std::size_t active = 0; // the current (selected) tab
    friend bool operator==(const TabWindow&, const TabWindow&) = default;
};

struct TabApp {
    ProcessID pid = 0;
    std::string bundleID{};
    std::vector<TabWindow> windows{}; // front to back, as the app's scripting lists them
    friend bool operator==(const TabApp&, const TabApp&) = default;
};

// The tabs of the desktop's browsers and Terminals, kept in a small JSON file so that a tab
// script interpreter in another process answers from them and its switches are seen here. The
// file is read afresh by every query and replaced atomically by every change; a change reads,
// modifies and writes under an exclusive lock, so changes from several processes are not lost.
// A missing or damaged file holds no tabs.
class SimulatedTabs {
public:
    // In a fresh temporary folder, removed with it.
    SimulatedTabs();
    // In the given file, which stays.
    explicit SimulatedTabs(std::filesystem::path file);
    SimulatedTabs(const SimulatedTabs&) = delete;
    SimulatedTabs& operator=(const SimulatedTabs&) = delete;
    ~SimulatedTabs();

    const std::filesystem::path& file() const { return file_; }

    std::vector<TabApp> apps() const;
    std::optional<TabApp> app(ProcessID pid) const;
    // The first app with that bundle identifier, as a script naming it would reach.
    std::optional<TabApp> app(std::string_view bundleID) const;
    // Empty for an app without tabs.
    std::vector<TabWindow> windows(ProcessID pid) const;
    std::optional<TabWindow> frontWindow(ProcessID pid) const;

    // Steps. A window or tab index that is not there is a mistake of the caller and throws
    // std::logic_error; a file that cannot be written is the error returned.
    std::error_code setWindows(ProcessID pid, std::string bundleID, std::vector<TabWindow> windows);
    // The new tab goes last in its window and becomes its current tab.
    std::error_code openTab(ProcessID pid, std::size_t window, Tab tab);
    // The tab after a closed current tab becomes current, else the one before; a window left
    // without tabs closes.
    std::error_code closeTab(ProcessID pid, std::size_t window, std::size_t tab);
    std::error_code selectTab(ProcessID pid, std::size_t window, std::size_t tab);
    // An app that quits takes its tabs along; an app without tabs is no error.
    std::error_code removeApp(ProcessID pid);

    // Reads, lets `change` modify and writes back, all under the lock; nothing is written when
    // `change` answers false.
    std::error_code update(const std::function<bool(std::vector<TabApp>&)>& change) const;

    static std::string encode(const std::vector<TabApp>& apps);
    // Text that is not a whole, well-formed state holds no tabs.
    static std::vector<TabApp> decode(std::string_view text);

private:
    std::filesystem::path ownedFolder_;
    std::filesystem::path file_;
};

} // namespace ferrow::platform::simulated
