/*
 * Keeps removed bindings in a JSON file named after the manager. Reading tells three outcomes
 * apart: a usable record, an empty one when there is no file or a bad one was moved away, and
 * nullopt when neither can be established. Writing replaces the file as a whole or, with nothing
 * left to record, deletes it.
 */
#include "X11/SwitcherRecord.h"

#include "Foundation/FileSystem.h"
#include "Foundation/JSONParsing.h"
#include "Foundation/Log.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>

namespace ferrow::platform::x11 {
namespace {

using nlohmann::json;

// 4 << 20 is 4,194,304 bytes; a larger file is not decoded but treated as damaged.
constexpr std::size_t largestRecord = 4 << 20;

// A name for any manager's file: letters and digits kept, the rest as '-'.
std::string fileNameOf(const std::string& manager) {
    // "GNOME Shell" gives "system-switcher-gnome-shell.json". Different names can end in one file
    // name, so decode also compares the exact name stored inside.
    std::string name;
    for (unsigned char c : manager)
        name += std::isalnum(c) ? static_cast<char>(std::tolower(c)) : '-';
    return "system-switcher-" + name + ".json";
}

std::optional<SwitcherRecord::Content> decode(const std::string& text, const std::string& manager) {
    auto value = json_parsing::parse(text);
    if (!value.is_object() || value.value("version", 0) != 1 || !value.contains("manager") ||
        !value["manager"].is_string() || value["manager"].get<std::string>() != manager ||
        !value.contains("removed") || !value["removed"].is_object())
        return std::nullopt;
    SwitcherRecord::Content content{manager, {}};
    // One unknown key rejects the whole record, so that no part of it is applied.
    for (const auto& [key, removed] : value["removed"].items()) {
        if (key != "1" && key != "2")
            return std::nullopt;
        content.removed[key == "1" ? 1 : 2] = removed;
    }
    return content;
}

} // namespace

SwitcherRecord::SwitcherRecord(std::filesystem::path folder, std::string manager)
    : folder_(std::move(folder)), manager_(std::move(manager)),
      file_(folder_ / fileNameOf(manager_)) {}

std::optional<SwitcherRecord::Content> SwitcherRecord::read() const {
    std::error_code error;
    auto bytes = fs::readFile(file_, error, largestRecord);
    if (!bytes) {
        if (error == std::errc::no_such_file_or_directory)
            return Content{manager_, {}};
        // Another read error may pass, so the file stays in place and the caller gets nullopt; too
        // large a file goes on to be moved aside.
        if (error != std::errc::file_too_large)
            return std::nullopt;
    }
    if (bytes)
        if (auto content = decode(std::string(bytes->begin(), bytes->end()), manager_))
            return content;
    // Kept for whoever wants to look, out of the way of the next record.
    auto aside = file_;
    aside += ".damaged";
    ::unlink(aside.c_str());
    if (::rename(file_.c_str(), aside.c_str()) != 0)
        return std::nullopt;
    Log("com.ferrow.app", "Takeover")
        .error("The record of the system switcher's bindings could not be read and was "
               "moved aside: " +
               aside.string());
    return Content{manager_, {}};
}

bool SwitcherRecord::write(const Content& content) const {
    if (content.removed.empty()) {
        // A file that is already gone counts as removed.
        return ::unlink(file_.c_str()) == 0 || errno == ENOENT;
    }
    json removed = json::object();
    for (const auto& [hotKey, value] : content.removed)
        removed[std::to_string(hotKey)] = value;
    // Written with manager_, not content.manager, so that decode's comparison holds when the file
    // is read back.
    const auto text =
        json{{"version", 1}, {"manager", manager_}, {"removed", std::move(removed)}}.dump(2) + "\n";
    if (fs::createDirectories(folder_, 0700))
        return false;
    return !fs::writeAtomically(file_, Bytes(text.begin(), text.end()), 0600);
}

} // namespace ferrow::platform::x11
