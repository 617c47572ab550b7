#pragma once

#include "PrivateFunctions/PrivateFunctions.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>

namespace ferrow {

// The optional private functions of the window server, Accessibility and process management.
// Each is looked up by name on first use and kept for the life of the instance, found or not; when
// not allowed (the "--no-private-api" launch option) nothing is ever looked up and every member is
// absent. Safe to use from any thread. The resolver must outlive the instance.
class PrivateAPI {
public:
    PrivateAPI(const platform::privatefunctions::SymbolResolver& resolver, bool isAllowed);
    PrivateAPI(const PrivateAPI&) = delete;
    PrivateAPI& operator=(const PrivateAPI&) = delete;

    // The system switcher's symbolic hot keys: Command-Tab, then Command-Shift-Tab.
    static constexpr std::array<std::int32_t, 2> nativeSwitcherHotKeys{1, 2};

    bool isAllowed() const { return isAllowed_; }

    using MainConnectionID = platform::privatefunctions::CGSMainConnectionID;
    using CopyManagedDisplaySpaces = platform::privatefunctions::CGSCopyManagedDisplaySpaces;
    using CopyWindowsWithOptionsAndTags =
        platform::privatefunctions::CGSCopyWindowsWithOptionsAndTags;
    using SetSymbolicHotKeyEnabled = platform::privatefunctions::CGSSetSymbolicHotKeyEnabled;
    using IsSymbolicHotKeyEnabled = platform::privatefunctions::CGSIsSymbolicHotKeyEnabled;
    using WindowID = platform::privatefunctions::AXUIElementGetWindow;
    using ElementWithRemoteToken = platform::privatefunctions::AXUIElementCreateWithRemoteToken;
    using ProcessForPID = platform::privatefunctions::GetProcessForPID;
    using SetFrontProcess = platform::privatefunctions::SLPSSetFrontProcessWithOptions;
    using PostEventRecord = platform::privatefunctions::SLPSPostEventRecordTo;

    const std::optional<MainConnectionID>& mainConnectionID() const;
    const std::optional<CopyManagedDisplaySpaces>& copyManagedDisplaySpaces() const;
    const std::optional<CopyWindowsWithOptionsAndTags>& copyWindowsWithOptionsAndTags() const;
    const std::optional<SetSymbolicHotKeyEnabled>& setSymbolicHotKeyEnabled() const;
    const std::optional<IsSymbolicHotKeyEnabled>& isSymbolicHotKeyEnabled() const;
    const std::optional<WindowID>& windowID() const;
    const std::optional<ElementWithRemoteToken>& elementWithRemoteToken() const;
    const std::optional<ProcessForPID>& processForPID() const;
    const std::optional<SetFrontProcess>& setFrontProcess() const;
    const std::optional<PostEventRecord>& postEventRecord() const;

private:
    template <typename Function> struct Member {
        std::once_flag once;
        std::optional<Function> function;
    };
    template <typename Function>
    const std::optional<Function>& resolved(Member<Function>& member, std::string_view name) const;

    const platform::privatefunctions::SymbolResolver& resolver_;
    const bool isAllowed_;
    mutable Member<MainConnectionID> mainConnectionID_;
    mutable Member<CopyManagedDisplaySpaces> copyManagedDisplaySpaces_;
    mutable Member<CopyWindowsWithOptionsAndTags> copyWindowsWithOptionsAndTags_;
    mutable Member<SetSymbolicHotKeyEnabled> setSymbolicHotKeyEnabled_;
    mutable Member<IsSymbolicHotKeyEnabled> isSymbolicHotKeyEnabled_;
    mutable Member<WindowID> windowID_;
    mutable Member<ElementWithRemoteToken> elementWithRemoteToken_;
    mutable Member<ProcessForPID> processForPID_;
    mutable Member<SetFrontProcess> setFrontProcess_;
    mutable Member<PostEventRecord> postEventRecord_;
};

} // namespace ferrow
