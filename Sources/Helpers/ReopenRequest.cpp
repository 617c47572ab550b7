/*
 * Carries a reopen request across the socket as one line of text: from builds it out of the launch
 * options, message writes it, and parse reads it back in the receiving instance. Both directions
 * share the two word constants, so a change of wording has to reach both launches together.
 */
#include "Helpers/ReopenRequest.h"

namespace ferrow {
namespace {

constexpr std::string_view reopenWord = "reopen";
constexpr std::string_view settingsWord = "open-settings";

} // namespace

ReopenRequest ReopenRequest::from(const LaunchArguments& arguments) {
    if (!arguments.opensSettings())
        return {};
    return {Kind::openSettings, arguments.settingsSection()};
}

std::optional<ReopenRequest> ReopenRequest::parse(std::string_view message) {
    if (message.size() > maximumLength || message.empty() || message.back() != '\n')
        return std::nullopt;
    const auto line = message.substr(0, message.size() - 1);
    // The cast matters where char is signed: a byte of 0x80 or more would otherwise be negative
    // and count as a control character.
    for (const char c : line) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return std::nullopt;
    }
    if (line == reopenWord)
        return ReopenRequest{};
    if (line == settingsWord)
        return ReopenRequest{Kind::openSettings};
    // The word is 13 characters long, so index 13 must hold the space and the section starts at
    // 14; "open-settingsx" is refused here.
    if (!line.starts_with(settingsWord) || line.size() <= settingsWord.size() ||
        line[settingsWord.size()] != ' ')
        return std::nullopt;
    const auto section = fromRawValue<SettingsSection>(line.substr(settingsWord.size() + 1));
    if (!section)
        return std::nullopt;
    return ReopenRequest{Kind::openSettings, section};
}

std::string ReopenRequest::message() const {
    std::string text(kind == Kind::reopen ? reopenWord : settingsWord);
    // A section set on a plain reopen is not written, so it does not survive the trip.
    if (kind == Kind::openSettings && section)
        text.append(" ").append(rawValue(*section));
    return text + '\n';
}

} // namespace ferrow
