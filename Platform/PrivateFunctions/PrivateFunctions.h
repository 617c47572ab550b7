#pragma once

#include "Accessibility/Accessibility.h"
#include "CoreFoundation/Value.h"
#include "Foundation/Bytes.h"

#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace ferrow::platform::privatefunctions {

// The platform's two-word process serial number.
struct ProcessSerialNumber {
    std::uint32_t highLongOfPSN = 0;
    std::uint32_t lowLongOfPSN = 0;
    friend bool operator==(const ProcessSerialNumber&, const ProcessSerialNumber&) = default;
};

// The signatures through which the private functions are called.
using CGSMainConnectionID = std::function<std::int32_t()>;
// Owned by the caller; normally a list of per-display dictionaries.
using CGSCopyManagedDisplaySpaces = std::function<std::optional<cf::Value>(std::int32_t cid)>;
using CGSCopyWindowsWithOptionsAndTags = std::function<std::optional<cf::Value>(
    std::int32_t cid, std::uint32_t owner, const cf::Value& spaces, std::uint32_t options,
    std::uint64_t* setTags, std::uint64_t* clearTags)>;
using CGSSetSymbolicHotKeyEnabled = std::function<std::int32_t(std::int32_t hotKey, bool enabled)>;
using CGSIsSymbolicHotKeyEnabled = std::function<bool(std::int32_t hotKey)>;
using AXUIElementGetWindow =
    std::function<ax::AXError(const ax::AXUIElement& element, std::uint32_t* window)>;
using AXUIElementCreateWithRemoteToken =
    std::function<std::optional<ax::AXUIElement>(const Bytes& token)>;
using GetProcessForPID = std::function<std::int32_t(std::int32_t pid, ProcessSerialNumber* psn)>;
using SLPSSetFrontProcessWithOptions = std::function<std::int32_t(
    const ProcessSerialNumber* psn, std::uint32_t window, std::uint32_t mode)>;
using SLPSPostEventRecordTo =
    std::function<std::int32_t(const ProcessSerialNumber* psn, const Bytes& record)>;

// Stands where dlsym(RTLD_DEFAULT, name) stands on the platform: answers the function exported
// under `name`, as a std::any holding the std::function of its signature above, or an empty any
// when no loaded image exports it.
class SymbolResolver {
public:
    virtual ~SymbolResolver() = default;
    virtual std::any lookup(std::string_view name) const = 0;
};

// Exports nothing: a system without any of the private functions.
class NoSymbols final : public SymbolResolver {
public:
    std::any lookup(std::string_view) const override { return {}; }
};

} // namespace ferrow::platform::privatefunctions
