/*
 * Fixes the text stored for each settings enum and how it is read back, both as plain text and
 * through JSON. One template compares the listed cases with a handwritten list of strings, and the
 * other sends each case through JSON and back. The lists are the reference, so renaming, adding or
 * reordering a case fails until they are updated. Unknown text gives no value from fromRawValue
 * but throws when read from JSON.
 */
#include "Models/SettingsEnums.h"
#include "Models/SwitcherScope.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

using namespace ferrow;
using nlohmann::json;

namespace {

// The stored strings, in declaration order, exactly as the settings JSON holds them.
template <typename E> void expectStrings(const std::vector<std::string>& expected) {
    auto cases = allCases<E>();
    // A fatal check, because the loop indexes expected by the number of cases and would run past
    // its end if the list were shorter.
    ASSERT_EQ(cases.size(), expected.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(rawValue(cases[i]), expected[i]);
        EXPECT_EQ(fromRawValue<E>(expected[i]), cases[i]) << expected[i];
        // Needs enumerators numbered from 0 without gaps, in the same order as allCases.
        EXPECT_EQ(static_cast<std::size_t>(cases[i]), i) << "listed in declaration order";
    }
}

template <typename E> void expectJSONRoundTrip() {
    for (auto value : allCases<E>()) {
        json written = value;
        // Checks the written form itself, since an enum stored as a number could also survive the
        // round trip.
        EXPECT_EQ(written, json(std::string(rawValue(value))));
        EXPECT_EQ(written.get<E>(), value);
    }
}

} // namespace

// Strings need to be unique only within one enum: "pointerDisplay" and "allDisplays" belong to
// both DisplaysScope and PanelDisplay. SettingsSection is the one whose strings start with a
// capital.
TEST(SettingsEnums, EveryCaseHasItsStoredStringInDeclarationOrder) {
    expectStrings<ShowDelay>({"immediately", "shortHold", "longerHold"});
    expectStrings<ArrangeMode>({"adaptive", "recent", "mostUsed"});
    expectStrings<FirstStop>({"previousWindow", "mostLikelyWindow"});
    expectStrings<SpacesScope>({"allSpaces", "currentSpace"});
    expectStrings<DisplaysScope>({"allDisplays", "pointerDisplay"});
    expectStrings<PanelDisplay>({"pointerDisplay", "mainDisplay", "allDisplays"});
    expectStrings<SwitcherStyle>({"previews", "list", "icons"});
    expectStrings<SwitcherSize>({"small", "medium", "large"});
    expectStrings<AppearanceMode>({"system", "light", "dark"});
    expectStrings<HighlightColor>({"accent", "system", "white"});
    expectStrings<TabPlacement>({"afterPrevious", "searchOnly"});
    expectStrings<SettingsSection>({"General", "Order", "Windows", "Appearance", "Rules", "Tabs",
                                    "Learning", "Updates", "About"});
    expectStrings<SwitcherScope>({"allWindows", "currentApp", "currentSpace"});
}

TEST(SettingsEnums, RawValueLookupIsExactAndCaseSensitive) {
    struct Row {
        std::string text;
        bool found;
    };
    // The last row passes its length, 7, to keep the null character after the six letters of
    // "recent". The lookup must compare the full length, not stop at the null.
    const std::vector<Row> arrangeRows{
        {"mostUsed", true},   {"MostUsed", false}, {" mostUsed", false},
        {"mostUsed ", false}, {"mostused", false}, {"Recent", false},
        {"most", false},      {"", false},         {std::string("recent\0", 7), false},
    };
    for (const auto& row : arrangeRows)
        EXPECT_EQ(fromRawValue<ArrangeMode>(row.text).has_value(), row.found) << row.text;

    EXPECT_EQ(fromRawValue<SettingsSection>("About"), SettingsSection::about);
    // The enumerator is spelled about but its stored string is "About", so the lower-case form
    // finds nothing.
    EXPECT_EQ(fromRawValue<SettingsSection>("about"), std::nullopt);
    EXPECT_EQ(fromRawValue<SettingsSection>("general"), std::nullopt);
    EXPECT_EQ(allCases<SettingsSection>().front(), SettingsSection::general);
    EXPECT_EQ(allCases<SettingsSection>().back(), SettingsSection::about);
}

TEST(SettingsEnums, EveryStoredCaseReadsBackFromJSON) {
    expectJSONRoundTrip<ShowDelay>();
    expectJSONRoundTrip<ArrangeMode>();
    expectJSONRoundTrip<FirstStop>();
    expectJSONRoundTrip<SpacesScope>();
    expectJSONRoundTrip<DisplaysScope>();
    expectJSONRoundTrip<PanelDisplay>();
    expectJSONRoundTrip<SwitcherStyle>();
    expectJSONRoundTrip<SwitcherSize>();
    expectJSONRoundTrip<AppearanceMode>();
    expectJSONRoundTrip<HighlightColor>();
    expectJSONRoundTrip<TabPlacement>();
    expectJSONRoundTrip<SwitcherScope>();
}

// The numbers 0 and 1 would be valid positions in the enum, yet only strings are accepted. Unknown
// text must throw as well, not fall back to a default case.
TEST(SettingsEnums, JSONReadingRejectsUnknownStringsAndOtherTypes) {
    for (const char* text : {R"("MostUsed")", R"(" mostUsed")", R"("")", "0", "1", "true", "null",
                             R"(["mostUsed"])", R"({"mostUsed":true})"}) {
        EXPECT_ANY_THROW(json::parse(text).get<ArrangeMode>()) << text;
    }
    // Shows that the correct spelling is accepted, so the failures above come from the input and
    // not from a reader that always throws.
    EXPECT_EQ(json::parse(R"("mostUsed")").get<ArrangeMode>(), ArrangeMode::mostUsed);
    EXPECT_ANY_THROW(json::parse(R"("everything")").get<SwitcherScope>());
}
