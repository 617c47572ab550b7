#pragma once

#include "Models/Identifiers.h"
#include "Models/TabInfo.h"
#include "Protocols/ScriptRunning.h"

#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace ferrow {

// Why a listing or an activation failed: the runner's failure, or output that is not a listing.
struct TabError {
    std::variant<ScriptError, std::string> reason; // std::string: the decoding error's text
    friend bool operator==(const TabError&, const TabError&) = default;
};

using TabsResult = std::variant<std::vector<TabInfo>, TabError>;
// std::monostate: done.
using TabActivationResult = std::variant<std::monostate, TabError>;

// Lists the tabs of one running app and switches it to one of them.
class TabProviding {
public:
    virtual ~TabProviding() = default;
    virtual const std::vector<std::string>& bundleIDs() const = 0;
    // Return at once; the completion is called exactly once, on a background thread.
    virtual void tabs(const std::string& bundleID, ProcessID pid,
                      std::function<void(TabsResult)> completion) const = 0;
    virtual void activate(const TabInfo& tab,
                          std::function<void(TabActivationResult)> completion) const = 0;
};

} // namespace ferrow
