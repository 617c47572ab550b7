/*
 * Checks the value types behind the switcher: layouts that join their sections into one list,
 * targets of several kinds used in one hash set, and enums that convert to and from text. Items
 * and tabs have an id that stays the same while their other fields change, so the tests compare id
 * and full equality separately.
 */
#include "Models/SwitcherLayout.h"
#include "Models/WindowAction.h"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace ferrow;

namespace {

// Sets only the target and title, so two items with the same number can differ in nothing but the
// title.
SwitcherItem windowItem(WindowNumber number, std::string title = "") {
    SwitcherItem item;
    item.target = WindowTarget{number};
    item.title = std::move(title);
    return item;
}

} // namespace

TEST(SwitcherLayout, ItemsJoinSectionsInOrderAndEmptinessIgnoresSections) {
    EXPECT_TRUE(SwitcherLayout::empty().items().empty());
    EXPECT_TRUE(SwitcherLayout::empty().isEmpty());
    EXPECT_EQ(SwitcherLayout::empty().mode, OrderMode(ArrangeMode::adaptive));

    SwitcherLayout layout;
    // The empty middle section must add nothing: sections of 2, 0 and 1 items give three items,
    // with window 3 at index 2.
    layout.sections = {{Lane::previous, "", {windowItem(1), windowItem(2)}},
                       {Lane::pinned, "", {}},
                       {Lane::recent, "", {windowItem(3)}}};
    auto items = layout.items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].target, SwitcherTarget(WindowTarget{1}));
    EXPECT_EQ(items[2].target, SwitcherTarget(WindowTarget{3}));
    EXPECT_FALSE(layout.isEmpty());

    SwitcherLayout hollow;
    // Two sections but no items, so emptiness can't be judged by counting sections.
    hollow.sections = {{Lane::previous, "", {}}, {Lane::recent, "", {}}};
    EXPECT_TRUE(hollow.isEmpty());
}

TEST(SwitcherTarget, CasesNeverEqualAndHashApart) {
    SwitcherTarget window = WindowTarget{5};
    SwitcherTarget app = AppTarget{5};
    EXPECT_NE(window, app);
    // All three targets carry a 5, the tab as text, so the kind must take part in equality or the
    // set would hold fewer than three.
    std::unordered_set<SwitcherTarget> set{window, app, TabTarget{{"com.apple.Safari", "5"}}};
    EXPECT_EQ(set.size(), 3u);
    EXPECT_EQ(set.count(WindowTarget{5}), 1u);
}

// The id ignores the title while equality includes it, so a retitled window is still the same
// entry yet can be seen to have changed.
TEST(SwitcherItem, SameTargetIsSameEntryButDifferentValue) {
    auto a = windowItem(7, "One");
    auto b = windowItem(7, "Two");
    EXPECT_NE(a, b);
    EXPECT_EQ(a.id(), b.id());
}

TEST(SuggestionReason, LongTextsKeepTheirTrailingBlank) {
    struct Row {
        SuggestionReason reason;
        std::string name;
        std::string text;
    };
    // An empty name leaves the blank after "after" untrimmed, and the hour text ignores the name.
    for (const auto& row : std::vector<Row>{
             {SuggestionReason::usuallyNext, "Mail", "Usually after Mail"},
             {SuggestionReason::oftenNext, "Mail", "Often after Mail"},
             {SuggestionReason::usuallyNext, "", "Usually after "},
             {SuggestionReason::oftenNext, "", "Often after "},
             {SuggestionReason::oftenAtThisHour, "Mail", "Often at this hour"},
             {SuggestionReason::oftenAtThisHour, "", "Often at this hour"},
         })
        EXPECT_EQ(longReason(row.reason, row.name), row.text);
}

TEST(TextValues, ConvertBothWaysExactly) {
    EXPECT_EQ(fromRawValue<Lane>("previous"), Lane::previous);
    EXPECT_FALSE(fromRawValue<Lane>("Previous"));
    EXPECT_EQ(fromRawValue<SuggestionReason>("oftenAtThisHour"), SuggestionReason::oftenAtThisHour);
    EXPECT_FALSE(fromRawValue<WindowAction>("minimise"));
    // Runs over allCases, so a newly listed action is covered without an edit here.
    for (auto action : allCases<WindowAction>())
        EXPECT_EQ(fromRawValue<WindowAction>(rawValue(action)), action);
    EXPECT_EQ(allCases<Lane>().front(), Lane::previous);
    EXPECT_EQ(allCases<Lane>().back(), Lane::results);
}

TEST(TabModel, KeysDifferByAppAndValuesByField) {
    TabKey safari{"com.apple.Safari", "1"};
    TabKey chrome{"com.google.Chrome", "1"};
    EXPECT_NE(safari, chrome);
    // Hashes of unequal keys may collide in general; this asks that the app part makes a
    // difference for these two, which share the tab id "1".
    EXPECT_NE(std::hash<TabKey>{}(safari), std::hash<TabKey>{}(chrome));
    TabInfo tab{safari, 10, "Title", std::nullopt, 0, 0, true};
    TabInfo retitled = tab;
    retitled.title = "Other";
    EXPECT_NE(tab, retitled);
    EXPECT_EQ(tab.id(), retitled.id());
    // A host that is absent and one that is empty text are different values.
    TabInfo emptyHost = tab;
    emptyHost.host = "";
    EXPECT_NE(tab, emptyHost);
}
