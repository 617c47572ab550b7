#pragma once

#include "Helpers/Palem/LoginItemManaging.h"

#include <filesystem>
#include <optional>

namespace palem {

// Launch at login through the desktop's autostart folder: the entry "com.ferrow.app.desktop" in
// $XDG_CONFIG_HOME/autostart (else ~/.config/autostart). The entry is the only state; every
// call reads or writes it afresh.
class LaunchAtLogin final : public LoginItemManaging {
public:
    enum class Status {
        notRegistered,    // no entry
        enabled,          // an entry that starts this executable
        requiresApproval, // an entry the desktop's startup settings have switched off
        notFound,         // an entry that does not start this executable, or cannot be read
    };

    static constexpr const char* entryName = "com.ferrow.app.desktop";

    // The running executable, in the folder of the environment at each call.
    LaunchAtLogin() = default;
    LaunchAtLogin(std::filesystem::path autostartDirectory, std::filesystem::path executable);

    Status status() const;
    bool isEnabled() const override { return status() == Status::enabled; }
    // Writes the entry atomically, over any other one of that name, or removes it.
    std::optional<LoginItemError> setEnabled(bool enabled) override;

    std::filesystem::path entryPath() const;

private:
    std::filesystem::path executable() const;

    std::optional<std::filesystem::path> autostartDirectory_;
    std::optional<std::filesystem::path> executable_;
};

} // namespace palem
