// The in-memory stand-ins answer from their fields and nothing else.

#include "Helpers/InMemory/HeldModifierKeySource.h"
#include "Helpers/InMemory/InMemoryHabitStore.h"
#include "Helpers/InMemory/InMemoryNativeSwitcher.h"
#include "Helpers/InMemory/ManualTriggerSource.h"
#include "Helpers/InMemory/StaticWindowEventSource.h"
#include "Tests/Support/SettingsSamples.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace ferrow;
using namespace ferrow::testing;

namespace {

// The answer of registerSwitchers stays empty even when two entries share a shortcut, so a clash
// is not reported here.
TEST(ManualTriggerSource, RegistersEveryListAsAllRegistered) {
    ManualTriggerSource source;
    const Shortcut commandTab{48, ModifierSet::command};
    const std::vector<std::vector<SwitcherConfig>> lists = {
        {},
        SwitcherConfig::defaults(),
        {{sampleUUID(1), SwitcherScope::allWindows, commandTab},
         {sampleUUID(2), SwitcherScope::currentApp, commandTab}}, // clashing shortcuts
    };
    for (const auto& list : lists)
        EXPECT_TRUE(source.registerSwitchers(list).empty());

    std::vector<platform::UUID> pressed;
    source.setOnTrigger([&](const platform::UUID& id) { pressed.push_back(id); });
    source.onTrigger()(sampleUUID(2));
    EXPECT_EQ(pressed, std::vector{sampleUUID(2)});
}

// The modifiers are a plain stored value: stop leaves them as they were, and start answers true
// even when the source is already started.
TEST(HeldModifierKeySource, StartsEveryTimeAndKeepsTheModifiersSet) {
    HeldModifierKeySource keys;
    EXPECT_EQ(keys.currentModifiers(), ModifierSet());
    EXPECT_TRUE(keys.start());
    EXPECT_TRUE(keys.start());
    keys.setCurrentModifiers(ModifierSet::command);
    keys.stop();
    EXPECT_EQ(keys.currentModifiers(), ModifierSet::command);
    EXPECT_TRUE(keys.start());

    int seen = 0;
    // Answers true for the first input and false for the second, so the two expectations show that
    // the callback's own answer comes back to the caller.
    keys.setOnInput([&](const SessionInput&) { return ++seen == 1; });
    EXPECT_TRUE(keys.onInput()(KeyStroke{48, ModifierSet::command, false}));
    EXPECT_FALSE(keys.onInput()(ModifierSet()));
}

// canControl is information for the caller and blocks nothing: the flag starts as true and follows
// each set in both rounds.
TEST(InMemoryNativeSwitcher, StoresTheFlagWhateverCanControlSays) {
    for (bool canControl : {true, false}) {
        SCOPED_TRACE(canControl);
        InMemoryNativeSwitcher native(canControl);
        EXPECT_EQ(native.canControl(), canControl);
        EXPECT_TRUE(native.isNativeSwitcherEnabled());
        native.setNativeSwitcherEnabled(false);
        EXPECT_FALSE(native.isNativeSwitcherEnabled());
        native.setNativeSwitcherEnabled(true);
        EXPECT_TRUE(native.isNativeSwitcherEnabled());
    }
}

// Builds a new value on each call, so the test can alter its own copy and still compare with the
// original content.
HabitData sampleHabits() {
    HabitData data;
    data.version = 2;
    data.transitions["com.example.a"]["com.example.b"] = 3.5;
    return data;
}

TEST(InMemoryHabitStore, LoadsWhatWasSavedLastAndNothingAfterErase) {
    InMemoryHabitStore store;
    EXPECT_EQ(store.load(), StoredHabits{});

    auto data = sampleHabits();
    // A false answer means that the save went well: the load below finds the value.
    EXPECT_FALSE(store.save(data));
    data.version = 99; // the store keeps its own copy
    EXPECT_EQ(store.load(), (StoredHabits{sampleHabits(), false}));

    store.erase();
    EXPECT_EQ(store.load(), StoredHabits{});
    store.erase();
    EXPECT_EQ(store.load(), StoredHabits{});
}

TEST(StaticWindowEventSource, AnswersItsFieldsStartedOrNot) {
    StaticWindowEventSource source;
    // The ids are out of order and the flag is set on 10 while 20 is made frontmost, so a source
    // that sorted the list or took the frontmost id from that flag would fail.
    source.apps = {{30, {"com.example.c", "C"}, false},
                   {10, {"com.example.a", "A"}, true},
                   {20, {"com.example.b", "B"}, false}};
    source.setFrontmostPID(20);
    const auto apps = source.apps;

    EXPECT_EQ(source.runningApps(), apps);
    source.start();
    source.watch(10);
    EXPECT_EQ(source.runningApps(), apps);
    EXPECT_EQ(source.frontmostPID(), 20);
    source.stop();
    EXPECT_EQ(source.runningApps(), apps);
    source.setFrontmostPID(std::nullopt);
    EXPECT_EQ(source.frontmostPID(), std::nullopt);

    int events = 0;
    source.setOnEvent([&](const WindowEvent&) { ++events; });
    // Started again with the callback in place, since the first start ran before there was one to
    // count events.
    source.start();
    EXPECT_EQ(events, 0); // it never makes an event of its own
}

} // namespace
