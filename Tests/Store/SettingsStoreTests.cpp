/*
 * Checks the settings store over defaults held in memory, where each write can be counted and
 * timed. Tests seed the defaults with setObject, build a store, subscribe to its notices, then
 * call update() or resetToDefaults() and compare the notices received, the store's current value
 * and the bytes written. Seeding also counts as a write, so tests that seed and then count set
 * writes back to zero in between. The parameterised suite covers changes made from inside an
 * observer; the last tests cover records that cannot be used as they stand.
 */
#include "Foundation/UserDefaults.h"
#include "Store/SettingsStore.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace ferrow;
using platform::Bytes;
using platform::DefaultsValue;

namespace {

// Copies by length, so a text with a NUL byte inside arrives whole.
Bytes bytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

std::string text(const Bytes& data) {
    return std::string(data.begin(), data.end());
}

// Logs every write, so that a test sees when, and whether, the store wrote, and what the store
// held at that moment.
class RecordingDefaults : public platform::InMemoryUserDefaults {
public:
    std::vector<std::string>* events = nullptr;
    // When set, it is called in the middle of a logged write, and its answer is added to the
    // entry.
    std::function<std::string()> probe;
    int writes = 0;

    // Counts and logs before handing the value on, so the probe runs while these defaults still
    // hold the old value. An entry that reads "list" therefore shows that the store changed its
    // own value before it wrote.
    void setObject(const std::string& key, DefaultsValue value) override {
        ++writes;
        if (events)
            events->push_back("write " + key + (probe ? ", reads " + probe() : ""));
        InMemoryUserDefaults::setObject(key, std::move(value));
    }
};

// Reads the record without going through the store. Absent or unparsable data gives default
// settings, which is why a test can see "stored previews" before anything was written.
FerrowSettings storedSettings(const platform::UserDefaults& defaults) {
    auto data = defaults.data(SettingsStore::settingsKey);
    if (!data)
        return {};
    return FerrowSettings::fromJSONText(text(*data)).value_or(FerrowSettings{});
}

class SettingsStoreTest : public ::testing::Test {
protected:
    // Counts announcements and publications after the store was made.
    void follow(SettingsStore& store) {
        subscriptions_.push_back(store.objectWillChange().sink([this] { ++announced; }));
        // A new subscriber to the publisher gets the current value at once. Dropping that first
        // one leaves this counter with changes only, like the other.
        subscriptions_.push_back(
            store.publisher().sinkDroppingFirst([this](const FerrowSettings&) { ++published; }));
    }

    // The counts are not reset here, so a row that does cause a notice or a write also fails the
    // rows after it.
    void expectNothingHappened(const char* what) {
        EXPECT_EQ(announced, 0) << what;
        EXPECT_EQ(published, 0) << what;
        EXPECT_EQ(defaults.writes, 0) << what;
    }

    RecordingDefaults defaults;
    int announced = 0;
    int published = 0;

private:
    std::vector<platform::AnyCancellable> subscriptions_;
};

} // namespace

TEST_F(SettingsStoreTest, EmptyDomainGivesTheDefaultsAndWritesNothing) {
    SettingsStore store(defaults);
    EXPECT_EQ(store.current(), FerrowSettings::defaults());
    std::vector<FerrowSettings> received;
    auto subscription =
        store.publisher().sink([&](const FerrowSettings& s) { received.push_back(s); });
    // One element without any update: subscribing alone delivers the current value.
    EXPECT_EQ(received, std::vector<FerrowSettings>{FerrowSettings::defaults()});
    EXPECT_EQ(defaults.writes, 0);
}

TEST_F(SettingsStoreTest, ObserversSeeTheOldValueThenTheNewOneStoredAndWritten) {
    std::vector<std::string> events;
    SettingsStore store(defaults);
    defaults.events = &events;
    auto styleOf = [](const FerrowSettings& s) { return std::string(rawValue(s.style)); };
    defaults.probe = [&] { return styleOf(store.current()); };
    auto willChange = store.objectWillChange().sink([&] {
        events.push_back("will change, reads " + styleOf(store.current()) + ", stored " +
                         styleOf(storedSettings(defaults)));
    });
    auto published = store.publisher().sinkDroppingFirst([&](const FerrowSettings& value) {
        events.push_back("published " + styleOf(value) + ", reads " + styleOf(store.current()) +
                         ", stored " + styleOf(storedSettings(defaults)));
    });

    store.update([](FerrowSettings& s) { s.style = SwitcherStyle::list; });

    // One update gives three steps. The announcement comes while both the store and the defaults
    // still say previews, the write comes when the store already says list, and the publication
    // comes when both do. An observer can thus still read the old value, and a subscriber can rely
    // on the stored record.
    EXPECT_EQ(events, (std::vector<std::string>{
                          "will change, reads previews, stored previews",
                          "write ferrow.settings.v1, reads list",
                          "published list, reads list, stored list",
                      }));
    EXPECT_EQ(store.current().style, SwitcherStyle::list);
    EXPECT_EQ(storedSettings(defaults), store.current());
}

TEST_F(SettingsStoreTest, ChangeThatNormalisesToTheStoredValueDoesNothing) {
    const AppRef safari{"com.apple.Safari", "Safari"};
    auto pinned = FerrowSettings::defaults();
    pinned.pins = {safari};
    defaults.setObject(SettingsStore::settingsKey, bytes(pinned.toJSONText()));
    defaults.writes = 0;
    SettingsStore store(defaults);
    follow(store);

    struct Row {
        const char* what;
        std::function<void(FerrowSettings&)> change;
    };
    // Normalising undoes the edits that differ: 4 tabs go back to 5 and a count of 9 to 1, the
    // second pin with the same bundleID is dropped, the missing switcher returns and the repeated
    // one goes.
    const std::vector<Row> rows{
        {"no edit", [](FerrowSettings&) {}},
        {"showTabs to its current value", [](FerrowSettings& s) { s.showTabs = true; }},
        {"tabsPerApp 4", [](FerrowSettings& s) { s.tabsPerApp = 4; }},
        {"likelyNextCount 9", [](FerrowSettings& s) { s.likelyNextCount = 9; }},
        {"pin again under another name",
         [](FerrowSettings& s) {
             s.pins.push_back({"com.apple.Safari", "Safari Preview"});
         }},
        {"all-windows switcher removed",
         [](FerrowSettings& s) { s.switchers.erase(s.switchers.begin()); }},
        {"switcher repeated", [](FerrowSettings& s) { s.switchers.push_back(s.switchers[1]); }},
    };
    for (const auto& row : rows) {
        store.update(row.change);
        expectNothingHappened(row.what);
    }
    EXPECT_EQ(store.current(), pinned);
}

TEST_F(SettingsStoreTest, EachRealChangeAnnouncesWritesAndPublishesOnce) {
    SettingsStore store(defaults);
    follow(store);
    store.update([](FerrowSettings& s) { s.tabsPerApp = 8; });
    store.update([](FerrowSettings& s) { s.tabsPerApp = 3; });
    EXPECT_EQ(announced, 2);
    EXPECT_EQ(published, 2);
    EXPECT_EQ(defaults.writes, 2);
    EXPECT_EQ(storedSettings(defaults).tabsPerApp, 3);
}

TEST_F(SettingsStoreTest, ChangeMadeInsideAnObserverIsNotLost) {
    SettingsStore store(defaults);
    auto subscription = store.publisher().sinkDroppingFirst([&](const FerrowSettings& value) {
        // The inner update is published with the list style too, so this runs again; that time the
        // size is already small, nothing changes, and the chain ends.
        if (value.style == SwitcherStyle::list)
            store.update([](FerrowSettings& s) { s.size = SwitcherSize::small; });
    });
    store.update([](FerrowSettings& s) { s.style = SwitcherStyle::list; });
    EXPECT_EQ(store.current().size, SwitcherSize::small);
    EXPECT_EQ(store.current().style, SwitcherStyle::list);
    EXPECT_EQ(storedSettings(defaults), store.current());
}

namespace {

// Style, size and tabs per app: the fields the nested changes below touch.
std::string described(const FerrowSettings& s) {
    return std::string(rawValue(s.style)) + "/" + std::string(rawValue(s.size)) + "/" +
           std::to_string(s.tabsPerApp);
}

using NestedCall = std::function<void(SettingsStore&)>;

// Holds the change by value, because the returned call is kept in the table and runs long after
// this function returns.
NestedCall setting(std::function<void(FerrowSettings&)> change) {
    return [change](SettingsStore& store) { store.update(change); };
}

const NestedCall smaller = setting([](FerrowSettings& s) { s.size = SwitcherSize::small; });
const NestedCall fewerTabs = setting([](FerrowSettings& s) { s.tabsPerApp = 3; });
const NestedCall reset = [](SettingsStore& store) { store.resetToDefaults(); };

enum class Place { objectWillChange, firstSubscriber };

// One row: an outer change, the calls made back into the store while it is being announced or
// published, and the values expected. The length of seen is also the expected number of
// announcements and of writes.
struct NestedCase {
    const char* name;
    Place place;
    std::function<void(FerrowSettings&)> outer;
    // The n-th notice the observer at `place` receives makes the n-th call.
    std::vector<NestedCall> calls;
    // What each of the two subscribers receives after subscribing; the last one is stored.
    std::vector<std::string> seen;
};

void PrintTo(const NestedCase& c, std::ostream* os) {
    *os << c.name;
}

class SettingsStoreNestedChange : public ::testing::TestWithParam<NestedCase> {};

const auto toList = [](FerrowSettings& s) { s.style = SwitcherStyle::list; };

} // namespace

TEST_P(SettingsStoreNestedChange, IsAppliedAfterThePublicationAndEverySubscriberEndsOnIt) {
    const auto& row = GetParam();
    RecordingDefaults defaults;
    SettingsStore store(defaults);
    std::size_t notices = 0;
    auto react = [&] {
        // Counted before the call, since the call may bring the next notice while it is still
        // running. With {smaller, fewerTabs}, notice 0 makes the first call, notice 1 the second,
        // and notice 2 finds none left, which ends the chain.
        auto n = notices++;
        if (n < row.calls.size())
            row.calls[n](store);
    };
    std::vector<std::string> first;
    std::vector<std::string> later;
    int announced = 0;
    auto willChange = store.objectWillChange().sink([&] {
        ++announced;
        if (row.place == Place::objectWillChange)
            react();
    });
    auto firstSubscriber = store.publisher().sinkDroppingFirst([&](const FerrowSettings& value) {
        first.push_back(described(value));
        if (row.place == Place::firstSubscriber)
            react();
    });
    // Subscribed second: a change asked for by the first subscriber must not reach this one ahead
    // of the outer value.
    auto laterSubscriber = store.publisher().sinkDroppingFirst(
        [&](const FerrowSettings& value) { later.push_back(described(value)); });

    store.update(row.outer);

    EXPECT_EQ(first, row.seen);
    EXPECT_EQ(later, row.seen);
    EXPECT_EQ(described(store.current()), row.seen.back());
    EXPECT_EQ(storedSettings(defaults), store.current());
    EXPECT_EQ(announced, int(row.seen.size()));
    EXPECT_EQ(defaults.writes, int(row.seen.size()));
}

// The rows start from the defaults, previews/medium/5. Their names become part of the test names,
// so they must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsStoreNestedChange,
    ::testing::Values(NestedCase{"FromObjectWillChange",
                                 Place::objectWillChange,
                                 toList,
                                 {smaller},
                                 {"list/medium/5", "list/small/5"}},
                      NestedCase{"FromASubscriberBeforeALaterOne",
                                 Place::firstSubscriber,
                                 toList,
                                 {smaller},
                                 {"list/medium/5", "list/small/5"}},
                      NestedCase{"ChainedFromObjectWillChange",
                                 Place::objectWillChange,
                                 toList,
                                 {smaller, fewerTabs},
                                 {"list/medium/5", "list/small/5", "list/small/3"}},
                      NestedCase{"ChainedFromASubscriber",
                                 Place::firstSubscriber,
                                 toList,
                                 {smaller, fewerTabs},
                                 {"list/medium/5", "list/small/5", "list/small/3"}},
                      NestedCase{"TwoFromOneNotice",
                                 Place::firstSubscriber,
                                 toList,
                                 {[](SettingsStore& store) {
                                     // Two changes from one notice: each needs its own
                                     // publication, so the second must not replace the first while
                                     // both wait.
                                     smaller(store);
                                     fewerTabs(store);
                                 }},
                                 {"list/medium/5", "list/small/5", "list/small/3"}},
                      NestedCase{"ResetFromObjectWillChange",
                                 Place::objectWillChange,
                                 toList,
                                 {reset},
                                 {"list/medium/5", "previews/medium/5"}},
                      NestedCase{"ResetFromASubscriber",
                                 Place::firstSubscriber,
                                 toList,
                                 {reset},
                                 {"list/medium/5", "previews/medium/5"}},
                      NestedCase{"NestedChangeThatNormalisesAwayDoesNothing",
                                 Place::firstSubscriber,
                                 toList,
                                 {setting([](FerrowSettings& s) { s.tabsPerApp = 4; })},
                                 {"list/medium/5"}}),
    [](const ::testing::TestParamInfo<NestedCase>& info) { return info.param.name; });

TEST_F(SettingsStoreTest, ResetKeepsOnboardingAndASecondResetChangesNothing) {
    SettingsStore store(defaults);
    store.update([](FerrowSettings& s) {
        s.hasCompletedOnboarding = true;
        s.style = SwitcherStyle::icons;
        s.pins = {{"com.apple.Safari", "Safari"}};
        s.likelyNextCount = 3;
    });
    store.resetToDefaults();
    // Of the four fields set above, a reset carries over only onboarding; style, pins and count
    // return to the defaults.
    auto expected = FerrowSettings::defaults();
    expected.hasCompletedOnboarding = true;
    EXPECT_EQ(store.current(), expected);
    EXPECT_EQ(storedSettings(defaults), expected);

    defaults.writes = 0;
    follow(store);
    store.resetToDefaults();
    expectNothingHappened("second reset");
}

TEST_F(SettingsStoreTest, RecordThatNeedsNormalisingIsNotRewrittenUntilARealChange) {
    // Normalising does not keep a count of 9 and gives 1 instead. The stored bytes stay as they
    // were, since reading alone is no change.
    const auto stored = bytes(R"({"likelyNextCount":9,"style":"list"})");
    defaults.setObject(SettingsStore::settingsKey, stored);
    defaults.writes = 0;
    SettingsStore store(defaults);
    EXPECT_EQ(store.current().likelyNextCount, 1);
    EXPECT_EQ(store.current().style, SwitcherStyle::list);
    EXPECT_EQ(defaults.data(SettingsStore::settingsKey), stored);
    EXPECT_FALSE(defaults.object(SettingsStore::backupKey));
    EXPECT_EQ(defaults.writes, 0);

    // A real change writes the whole normalised value, so the 1 replaces the stored 9 although
    // this edit does not touch it.
    store.update([](FerrowSettings& s) { s.showTabs = false; });
    EXPECT_EQ(storedSettings(defaults), store.current());
    EXPECT_EQ(storedSettings(defaults).likelyNextCount, 1);
}

TEST_F(SettingsStoreTest, UnreadableBytesAreBackedUpExactlyAndTheMainKeyIsKept) {
    // The texts "[]", "42" and "null" are valid JSON but not an object. Where a text holds a NUL
    // byte its length is given, since a plain literal would end there: "{}", the NUL and "tail"
    // make 7.
    const std::vector<std::string> unreadable{
        "not json",
        "[]",
        R"("settings")",
        "42",
        "null",
        std::string("\xFF\xFE\x00{", 4),
        R"({"pins":[{"bundleID":"\xC3\x28","name":"x"}]})",
        std::string(100000, '['),
        std::string(100000, '[') + std::string(100000, ']'),
        std::string("{}\0tail", 7),
    };
    for (const auto& damage : unreadable) {
        RecordingDefaults domain;
        domain.setObject(SettingsStore::backupKey, bytes("an older backup"));
        domain.setObject(SettingsStore::settingsKey, bytes(damage));
        SettingsStore store(domain);
        EXPECT_EQ(store.current(), FerrowSettings::defaults()) << damage.substr(0, 40);
        EXPECT_EQ(domain.data(SettingsStore::backupKey), bytes(damage)) << damage.substr(0, 40);
        EXPECT_EQ(domain.data(SettingsStore::settingsKey), bytes(damage)) << damage.substr(0, 40);
    }
}

TEST_F(SettingsStoreTest, EmptyOrReadableBytesMakeNoBackup) {
    // A wrong type costs only its own field: "oops" is no list of pins, and the text "2" is not
    // taken as the number 2. 1e400 is beyond a double, which ends near 1.8e308, and is dropped
    // too.
    for (const std::string stored :
         {"", "{}", R"({"pins":"oops","likelyNextCount":"2"})", R"({"likelyNextCount":1e400})"}) {
        RecordingDefaults domain;
        domain.setObject(SettingsStore::settingsKey, bytes(stored));
        domain.writes = 0;
        SettingsStore store(domain);
        EXPECT_EQ(store.current(), FerrowSettings::defaults()) << stored;
        EXPECT_FALSE(domain.object(SettingsStore::backupKey)) << stored;
        EXPECT_EQ(domain.writes, 0) << stored;
    }
}

TEST_F(SettingsStoreTest, ValueOfAnotherKindUnderTheMainKeyIsKeptAside) {
    // The first value would be readable settings as bytes, but as a string it is another kind, so
    // its list style must not be used.
    const std::vector<DefaultsValue> others{std::string(R"({"style":"list"})"), true,
                                            std::int64_t{7}, 1.5};
    for (const auto& other : others) {
        RecordingDefaults domain;
        domain.setObject(SettingsStore::settingsKey, other);
        SettingsStore store(domain);
        EXPECT_EQ(store.current(), FerrowSettings::defaults());
        EXPECT_EQ(domain.object(SettingsStore::backupKey), other);
        // This overwrites the main key, after which the backup is the only place that holds the
        // old value.
        store.update([](FerrowSettings& s) { s.showTabs = false; });
        EXPECT_EQ(domain.object(SettingsStore::backupKey), other) << "a change keeps the copy";
    }
}
