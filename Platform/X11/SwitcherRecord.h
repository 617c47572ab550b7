#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace ferrow::platform::x11 {

// What was taken from one window manager, kept in the data folder until it is back: one file per
// manager, so that a record left under another desktop is kept for it and never applied here.
// Written atomically, readable by the user alone. A file that cannot be read as a record is moved
// aside (".damaged") and never applied.
class SwitcherRecord {
public:
    struct Content {
        std::string manager;
        // Per hot key what the bindings answered when they removed it; null while the removal
        // is under way.
        std::map<int, nlohmann::json> removed;
        friend bool operator==(const Content&, const Content&) = default;
    };

    SwitcherRecord(std::filesystem::path folder, std::string manager);

    const std::filesystem::path& file() const { return file_; }
    // The manager's record; an empty one when there is none or it was damaged (then moved
    // aside). Nullopt when it exists but cannot be read now: nothing may be changed then.
    std::optional<Content> read() const;
    // An empty `removed` removes the file.
    bool write(const Content& content) const;

private:
    std::filesystem::path folder_;
    std::string manager_;
    std::filesystem::path file_;
};

} // namespace ferrow::platform::x11
