#pragma once

#include "X11/ManagerConnection.h"
#include "X11/SwitcherBindings.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace ferrow::platform::x11 {

// openbox's bindings, in the configuration file it reads: the one it was started with (the
// root's _OB_CONFIG_FILE), else the user's, else the system's, which is never edited: a copy
// without the bindings goes to the user's folder and is removed again when they are back. A
// file that is a symbolic link, read-only, not XML, or changed while it was being edited is
// left as it is and the call fails. After each change openbox is told to read its
// configuration again, and the call returns once it has let go of (or taken back) the keys.
class OpenboxBindings final : public SwitcherBindings {
public:
    struct Files {
        // The root's _OB_CONFIG_FILE; empty when openbox was started without one.
        std::filesystem::path startedWith;
        std::filesystem::path user;
        // $XDG_CONFIG_DIRS in order.
        std::vector<std::filesystem::path> system;
    };
    // The files of the environment: $XDG_CONFIG_HOME and $XDG_CONFIG_DIRS.
    static Files filesOf(ManagerConnection& connection);

    OpenboxBindings(std::shared_ptr<ManagerConnection> connection, Files files);

    std::string manager() const override { return "openbox"; }
    std::optional<bool> binds(int hotKey) override;
    std::optional<nlohmann::json> remove(int hotKey) override;
    bool restore(int hotKey, const nlohmann::json& removed) override;

    // Runs between reading a file and replacing it, where another writer may step in.
    void setBeforeReplace(std::function<void(const std::filesystem::path&)> hook) {
        beforeReplace_ = std::move(hook);
    }

private:
    struct InUse {
        std::filesystem::path path;
        bool isSystems = false;
    };
    std::optional<InUse> fileInUse() const;
    // Tells openbox to read its configuration again and waits until it holds the keys
    // (`held`) or has let them go.
    void reconfigure(const std::vector<std::string>& keys, bool held);

    std::shared_ptr<ManagerConnection> connection_;
    Files files_;
    std::function<void(const std::filesystem::path&)> beforeReplace_;
    // The copies this process made of a system's file, by the path of the copy. Known only
    // from here: a user's own file that happens to match the system's is never taken for one.
    std::map<std::filesystem::path, std::filesystem::path> copies_;
};

} // namespace ferrow::platform::x11
