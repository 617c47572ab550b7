#pragma once

#include "Protocols/ScriptRunning.h"
#include "Protocols/TabProviding.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferrow {

// Lists and switches the tabs of an app by running a small script in its scripting vocabulary.
// Keeps no state of its own, so calls may overlap.
class ScriptTabProvider final : public TabProviding {
public:
    enum class Family { safari, chromium, terminal };

    // One object of a listing as the list scripts print it.
    struct Row {
        std::int64_t window = 0;
        std::int64_t tab = 0;
        bool active = false;
        std::optional<std::string> id;
        std::optional<std::string> url;
        std::optional<std::string> title;
        friend bool operator==(const Row&, const Row&) = default;
    };

    ScriptTabProvider(Family family, std::vector<std::string> bundleIDs,
                      std::shared_ptr<const ScriptRunning> runner);

    Family family() const { return family_; }
    const std::vector<std::string>& bundleIDs() const override { return bundleIDs_; }
    void tabs(const std::string& bundleID, ProcessID pid,
              std::function<void(TabsResult)> completion) const override;
    // The script's answer (whether the tab was still there) is not an error either way.
    void activate(const TabInfo& tab,
                  std::function<void(TabActivationResult)> completion) const override;

    // The printed listing as tabs; the whole listing fails when any part of it does not decode.
    static TabsResult parse(std::string_view text, const std::string& bundleID, ProcessID pid);
    // The host of a web address without a leading "www.", or none.
    static std::optional<std::string> host(const std::string& url);

private:
    Family family_;
    std::vector<std::string> bundleIDs_;
    std::shared_ptr<const ScriptRunning> runner_;
};

} // namespace ferrow
