/*
 * Reads, repairs and writes the settings as JSON. Text is parsed and handed to from_json, which
 * fills a default-constructed object through visitFields and TolerantReader and then normalises
 * it; to_json sends the fields through the same visitFields. Bad values fall back one by one, but
 * a top-level value that is no object is refused as a whole: fromJSONText answers nothing,
 * from_json throws.
 */
#include "Models/FerrowSettings.h"

#include "Foundation/JSONParsing.h"
#include "Models/JSONReading.h"

#include <algorithm>
#include <stdexcept>
#include <type_traits>
#include <unordered_set>

namespace ferrow {

namespace {

// The one list of stored fields and their keys, for reading and writing alike.
template <typename Settings, typename Visitor> void visitFields(Settings& s, Visitor&& visit) {
    // `Settings` is deduced as const for writing and as mutable for reading. A field left out here
    // is neither stored nor read back, and a renamed key makes the value under the old one fall
    // back to its default.
    visit("showMenuBarIcon", s.showMenuBarIcon);
    visit("hasCompletedOnboarding", s.hasCompletedOnboarding);
    visit("switchers", s.switchers);
    visit("showDelay", s.showDelay);
    visit("arrange", s.arrange);
    visit("firstStop", s.firstStop);
    visit("likelyNextCount", s.likelyNextCount);
    visit("pins", s.pins);
    visit("briefVisitSeconds", s.briefVisitSeconds);
    visit("spaces", s.spaces);
    visit("displays", s.displays);
    visit("showMinimized", s.showMinimized);
    visit("showHiddenApps", s.showHiddenApps);
    visit("showWindowlessApps", s.showWindowlessApps);
    visit("focusOnlyChosenWindow", s.focusOnlyChosenWindow);
    visit("panelDisplay", s.panelDisplay);
    visit("neverShow", s.neverShow);
    visit("style", s.style);
    visit("size", s.size);
    visit("showNumberKeys", s.showNumberKeys);
    visit("appearance", s.appearance);
    visit("highlightWhileChoosing", s.highlightWhileChoosing);
    visit("highlightAfterSwitching", s.highlightAfterSwitching);
    visit("highlightColor", s.highlightColor);
    visit("rules", s.rules);
    visit("showTabs", s.showTabs);
    visit("tabsPerApp", s.tabsPerApp);
    visit("tabPlacement", s.tabPlacement);
    visit("tabApps", s.tabApps);
    visit("learnFromSwitching", s.learnFromSwitching);
    visit("useTimeOfDay", s.useTimeOfDay);
    visit("restWhenOftenWrong", s.restWhenOftenWrong);
}

// A list of another JSON type keeps the default list; an unreadable element is dropped and its
// neighbours keep their order.
template <typename T>
void lossyArray(const nlohmann::json& object, const char* key, std::vector<T>& field) {
    auto value = json_reading::member(object, key);
    if (!value || !value->is_array())
        return;
    std::vector<T> elements;
    elements.reserve(value->size());
    for (const auto& element : *value)
        if (auto read = T::fromJSON(element))
            elements.push_back(std::move(*read));
    // An array replaces the default list even when it is empty or all its elements were dropped;
    // only a missing key or another type keeps the default.
    field = std::move(elements);
}

// Each field starts at its default and keeps it when its value cannot be read.
struct TolerantReader {
    const nlohmann::json& object;

    void operator()(const char* key, bool& field) const {
        auto value = json_reading::member(object, key);
        if (value && value->is_boolean())
            field = value->get<bool>();
    }

    // 5.0 reads as 5, while 2.5 or "5" keeps the default. Whether the number is an allowed choice
    // is decided later, in normalized().
    void operator()(const char* key, std::int64_t& field) const {
        auto value = json_reading::member(object, key);
        if (auto number = value ? json_reading::integer(*value) : std::nullopt)
            field = *number;
    }

    template <typename E>
    requires std::is_enum_v<E>
    void operator()(const char* key, E& field) const {
        auto value = json_reading::member(object, key);
        if (auto found = value ? json_reading::enumeration<E>(*value) : std::nullopt)
            field = *found;
    }

    template <typename T> void operator()(const char* key, std::vector<T>& field) const {
        lossyArray(object, key, field);
    }
};

// Later duplicates by bundle identifier go; the first occurrence keeps its name.
void unique(std::vector<AppRef>& apps) {
    std::vector<AppRef> kept;
    kept.reserve(apps.size()); // no reallocation, so the views in `seen` stay valid
    std::unordered_set<std::string_view> seen;
    for (auto& app : apps) {
        if (seen.contains(app.bundleID))
            continue;
        // Move first, then take the view: it must point into the kept string, not into the one
        // just moved from.
        kept.push_back(std::move(app));
        seen.insert(kept.back().bundleID);
    }
    apps = std::move(kept);
}

// The first switcher with an id wins. Each missing built-in then goes in at its own index: with
// built-ins A, B and a stored list of X alone, A goes to 0 and B to 1, giving A, B, X.
void normalizeSwitchers(std::vector<SwitcherConfig>& switchers) {
    std::unordered_set<platform::UUID> seen;
    // The set is captured by reference so that copies of the predicate share it; afterwards it
    // holds the ids of all the switchers kept, which the loop below relies on.
    std::erase_if(switchers,
                  [&seen](const SwitcherConfig& config) { return !seen.insert(config.id).second; });
    const auto& builtIns = SwitcherConfig::defaults();
    for (std::size_t i = 0; i < builtIns.size(); ++i) {
        if (seen.contains(builtIns[i].id))
            continue;
        auto position = std::min(i, switchers.size());
        switchers.insert(switchers.begin() + static_cast<std::ptrdiff_t>(position), builtIns[i]);
    }
}

// A value outside the choices becomes the fallback, not the nearest choice: tabsPerApp 4 is not
// among 3, 5, 8 and turns into 5.
template <std::size_t N>
std::int64_t chosen(const std::array<std::int64_t, N>& choices, std::int64_t value,
                    std::int64_t fallback) {
    return std::find(choices.begin(), choices.end(), value) != choices.end() ? value : fallback;
}

} // namespace

const FerrowSettings& FerrowSettings::defaults() {
    static const FerrowSettings value{};
    return value;
}

// The copy is a temporary, so this call picks the && overload below and does not recurse.
FerrowSettings FerrowSettings::normalized() const& {
    return FerrowSettings(*this).normalized();
}

FerrowSettings FerrowSettings::normalized() && {
    const auto& fallback = defaults();
    likelyNextCount = chosen(likelyNextChoices, likelyNextCount, fallback.likelyNextCount);
    tabsPerApp = chosen(tabsPerAppChoices, tabsPerApp, fallback.tabsPerApp);
    briefVisitSeconds = chosen(briefVisitChoices, briefVisitSeconds, fallback.briefVisitSeconds);
    unique(pins);
    unique(neverShow);
    unique(tabApps);
    normalizeSwitchers(switchers);
    // `*this` is an lvalue even here; without the move the result would be copied.
    return std::move(*this);
}

std::optional<FerrowSettings> FerrowSettings::fromJSONText(std::string_view text) {
    auto json = platform::json_parsing::parse(text);
    if (!json.is_object())
        return std::nullopt;
    FerrowSettings settings;
    from_json(json, settings);
    return settings;
}

std::string FerrowSettings::toJSONText() const {
    nlohmann::json json = *this;
    // Compact output with non-ASCII text left unescaped. The replace handler matters because the
    // default one throws on invalid UTF-8.
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void to_json(nlohmann::json& json, const FerrowSettings& settings) {
    json = nlohmann::json::object();
    visitFields(settings, [&json](const char* key, const auto& field) { json[key] = field; });
}

void from_json(const nlohmann::json& json, FerrowSettings& settings) {
    if (!json.is_object())
        throw std::invalid_argument("the settings are no JSON object");
    // Reading goes into a fresh object, so a missing key yields the default and not the target's
    // earlier value.
    FerrowSettings read;
    visitFields(read, TolerantReader{json});
    settings = std::move(read).normalized();
}

} // namespace ferrow
