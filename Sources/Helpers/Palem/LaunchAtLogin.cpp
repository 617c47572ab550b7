/*
 * Reads and writes the desktop autostart entry that starts a program at login. Writing escapes the
 * executable path in two layers, and the status check takes them off in reverse order before
 * comparing the program with the running one, so execValue and execProgram have to change
 * together. Only the keys that decide the status are parsed. Failures to remove, create or write
 * come back as errors that carry the entry's path.
 */
#include "Helpers/Palem/LaunchAtLogin.h"

#include "Bundles/DesktopFileBundles.h"
#include "Foundation/FileSystem.h"

#include <cerrno>
#include <string_view>

namespace palem {

namespace fs = ferrow::platform::fs;

namespace {

constexpr unsigned folderMode = 0700; // what XDG autostart asks of a new folder
constexpr unsigned entryMode = 0644;
// Any of these forces quotes around the program. "%" is not among them, as it is doubled with or
// without quotes.
constexpr std::string_view reservedInExec = " \t\n\"'\\><~|&;$*?#()`";

// The result is a view into the given text and must not outlive it. Dropping "\r" lets entries
// with CRLF line ends parse like others.
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// A desktop entry's Exec program, quoted where it has to be: a quoted argument escapes ", `, $
// and \, "%" is doubled as it starts a field code, and the string as a whole escapes \ again.
std::string execValue(const std::string& program) {
    // For /opt/a$b the "$" forces quotes and gets a backslash, giving "/opt/a\$b" with the quotes;
    // the second pass then doubles that backslash, giving "/opt/a\\$b".
    std::string argument;
    if (program.find_first_of(reservedInExec) == std::string::npos) {
        argument = program;
    } else {
        argument = "\"";
        for (char c : program) {
            if (c == '"' || c == '`' || c == '$' || c == '\\')
                argument += '\\';
            argument += c;
        }
        argument += '"';
    }
    // This pass has to run over the finished argument, since the backslashes added by the quoting
    // need escaping as well.
    std::string value;
    for (char c : argument) {
        if (c == '%')
            value += "%%";
        else if (c == '\\')
            value += "\\\\";
        else if (c == '\n')
            value += "\\n";
        else
            value += c;
    }
    return value;
}

// The first argument of an Exec value: the program it starts.
std::optional<std::string> execProgram(std::string_view value) {
    // The string escapes come off before the quotes are read, as execValue put them on last.
    const auto command = ferrow::platform::bundles::DesktopFileBundles::unescaped(value);
    std::string program;
    std::size_t i = 0;
    if (!command.empty() && command[0] == '"') {
        for (i = 1; i < command.size() && command[i] != '"'; ++i) {
            // A backslash makes the next character literal, so an escaped quote does not end the
            // argument.
            if (command[i] == '\\' && i + 1 < command.size())
                ++i;
            program += command[i];
        }
        if (i == command.size())
            return std::nullopt; // unterminated quote
    } else {
        // Without quotes the program ends at the first blank; with no blank it is the whole
        // command.
        program = command.substr(0, command.find_first_of(" \t"));
    }
    // Each "%%" becomes one "%", so "100%%" reads as "100%". A "%" followed by anything else stays
    // as it is.
    std::string literal;
    for (std::size_t j = 0; j < program.size(); ++j) {
        literal += program[j];
        if (program[j] == '%' && j + 1 < program.size() && program[j + 1] == '%')
            ++j;
    }
    if (literal.empty())
        return std::nullopt;
    return literal;
}

// What the status check needs from an entry, with values still escaped as in the file. A missing
// switch key leaves the entry switched on, while a missing Type or Exec makes it unusable.
struct Entry {
    std::optional<std::string> type;
    std::optional<std::string> exec;
    bool hidden = false;
    bool switchedOff = false;
};

// When a key is repeated in the main group, the last one wins. Lines without "=" are passed over
// rather than failing the whole entry.
Entry parse(std::string_view text) {
    Entry entry;
    bool inMainGroup = false;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const auto line = trimmed(text.substr(0, end));
        // Without a final newline the rest of the text was the last line, and emptying the view
        // ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            // Any other group header switches reading off, so an Exec line in a further group
            // cannot replace the main one.
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        const auto equals = line.find('=');
        if (!inMainGroup || equals == std::string_view::npos)
            continue;
        const auto key = trimmed(line.substr(0, equals));
        const auto value = trimmed(line.substr(equals + 1));
        if (key == "Type")
            entry.type = std::string(value);
        else if (key == "Exec")
            entry.exec = std::string(value);
        else if (key == "Hidden")
            entry.hidden = value == "true";
        else if (key == "X-GNOME-Autostart-enabled")
            entry.switchedOff = value == "false";
    }
    return entry;
}

// Equal paths match without touching the disk. Otherwise the files themselves are compared, so a
// symbolic link to the executable matches too; an error, such as a missing file, counts as a
// different program.
bool isSameProgram(const std::filesystem::path& program, const std::filesystem::path& executable) {
    if (program == executable)
        return true;
    std::error_code error;
    return std::filesystem::equivalent(program, executable, error);
}

} // namespace

LaunchAtLogin::LaunchAtLogin(std::filesystem::path autostartDirectory,
                             std::filesystem::path executable)
    : autostartDirectory_(std::move(autostartDirectory)), executable_(std::move(executable)) {}

std::filesystem::path LaunchAtLogin::entryPath() const {
    const auto folder = autostartDirectory_
                            ? *autostartDirectory_
                            : fs::xdgDirectory("XDG_CONFIG_HOME", ".config") / "autostart";
    return folder / entryName;
}

std::filesystem::path LaunchAtLogin::executable() const {
    if (executable_)
        return *executable_;
    std::error_code error;
    // The kernel's link to the running binary. An empty path stands for failure: setEnabled
    // reports it as an error, and the status check then matches no program.
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
}

LaunchAtLogin::Status LaunchAtLogin::status() const {
    std::error_code error;
    auto bytes = fs::readFile(entryPath(), error);
    // A missing file or a parent that is not a folder means there is no entry. Other read errors
    // fall through to notFound.
    if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory)
        return Status::notRegistered;
    if (!bytes)
        return Status::notFound;
    const auto entry =
        parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    // An absent type also compares unequal to "Application", so it needs no test of its own.
    if (entry.type != "Application" || !entry.exec)
        return Status::notFound;
    // Checked before the program, so a switched-off entry reports requiresApproval even when it
    // starts something else.
    if (entry.hidden || entry.switchedOff)
        return Status::requiresApproval;
    const auto program = execProgram(*entry.exec);
    if (!program || !isSameProgram(*program, executable()))
        return Status::notFound;
    return Status::enabled;
}

std::optional<LoginItemError> LaunchAtLogin::setEnabled(bool enabled) {
    const auto path = entryPath();
    const auto failure = [&](std::error_code code) {
        return LoginItemError{code, path.string() + ": " + code.message()};
    };
    if (!enabled) {
        std::error_code error;
        std::filesystem::remove(path, error);
        // Removing an entry that is not there counts as success, so disabling twice gives no
        // error.
        if (error && error != std::errc::no_such_file_or_directory &&
            error != std::errc::not_a_directory)
            return failure(error);
        return std::nullopt;
    }
    const auto program = executable();
    // Tested before the folder is made, so this failure leaves the disk unchanged.
    if (program.empty())
        return failure(std::make_error_code(std::errc::no_such_file_or_directory));
    if (auto error = fs::createDirectories(path.parent_path(), folderMode))
        return failure(error);
    // The whole entry is replaced, so an earlier Hidden=true or a switched-off key is gone
    // afterwards and enabling also undoes the desktop's own switch.
    const std::string text = "[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=Ferrow\n"
                             "Comment=Switch between windows\n"
                             "Exec=" +
                             execValue(program.string()) +
                             "\n"
                             "Terminal=false\n"
                             "X-GNOME-Autostart-enabled=true\n";
    if (auto error =
            fs::writeAtomically(path, ferrow::platform::Bytes(text.begin(), text.end()), entryMode))
        return failure(error);
    return std::nullopt;
}

} // namespace palem
