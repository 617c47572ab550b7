// The GSettings managers' switching bindings against real managers (metacity, marco) under
// Xvfb, each on a private session bus with dconf in a temporary home; Cinnamon's, whose manager
// cannot run here, against a compiled schema of the same keys.
#include "Platform/X11/GSettingsBindings.h"
#include "Platform/X11/ManagerConnection.h"
#include "Platform/X11/SwitcherBindingsDispatch.h"
#include "Tests/Support/ManagerSessionEnvironment.h"
#include "Tests/Support/SwitcherBindingsRounds.h"

#include <gtest/gtest.h>

#include <csignal>
#include <future>
#include <memory>

namespace {

using ferrow::platform::x11::GSettingsFamily;
using ferrow::platform::x11::makeGSettingsBindings;
using ferrow::platform::x11::SwitcherBindings;
using ferrow::testing::grabbed;
using ferrow::testing::KeyCombination;
using ferrow::testing::ManagerSession;
using Manager = ManagerSession::Manager;
namespace keys = ferrow::testing;

// Each schema name goes with the dconf directory its keys are stored in. The schema names serve
// gsettings calls, which know defaults and types; the paths serve dconf calls, which work on raw
// stored values and need the closing slash to mean a directory.
constexpr const char* kGnome = "org.gnome.desktop.wm.keybindings";
constexpr const char* kGnomePath = "/org/gnome/desktop/wm/keybindings/";
constexpr const char* kMarco = "org.mate.Marco.global-keybindings";
constexpr const char* kMarcoPath = "/org/mate/marco/global-keybindings/";
constexpr const char* kCinnamon = "org.cinnamon.desktop.keybindings.wm";
constexpr const char* kCinnamonPath = "/org/cinnamon/desktop/keybindings/wm/";
constexpr const char* kMarcoWindowKeys = "org.mate.Marco.window-keybindings";
// A neighbour of Alt+Tab with one more modifier. It must stay grabbed while the hot keys are
// taken, which shows that accelerators are matched whole and not by the part they share.
constexpr KeyCombination kControlAltTab{0xff09, keys::kAlt | XCB_MOD_MASK_CONTROL};

// Makes the text one shell word, so the single quotes, brackets and angle brackets of a value such
// as ['<Alt>Tab'] reach gsettings instead of being read by the shell. Nothing is escaped: the text
// must hold no double quote, dollar sign, backtick or backslash.
std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Lists only values that are stored, not schema defaults. Two equal dumps therefore also show that
// a key the user never set is unset again, and not merely written back with its default value.
std::string dump(const std::string& path) {
    return ManagerSession::output("dconf dump " + path);
}

// Reads the value in force, default included, as gsettings prints it: a string comes with single
// quotes ('disabled') and an empty list as @as []. Expected values have to be spelled the same
// way. The final newline is dropped so they can be compared directly.
std::string get(const std::string& schema, const std::string& key) {
    auto text = ManagerSession::output("gsettings get " + schema + " " + key);
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// The assertion ends only this helper: a failed write marks the test as failed, but the caller
// goes on. For keys of string type gsettings takes the bare text, so <Alt>Tab can be written
// without the inner quotes that get() shows.
void set(const std::string& schema, const std::string& key, const std::string& value) {
    ASSERT_EQ(std::system(("gsettings set " + schema + " " + key + " " + quoted(value)).c_str()), 0)
        << schema << " " << key << " " << value;
}

// Registered while statics are initialised, so that GoogleTest sets the session up before the
// first test. GoogleTest owns the object and deletes it; the pointer is kept only to have a
// declaration that makes the call.
const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ferrow::testing::ManagerSessionEnvironment(
        {.schemas = {FERROW_SOURCE_DIR
                     "/Tests/X11/org.cinnamon.desktop.keybindings.wm.gschema.xml"},
         .settingsBackend = {}}));

// One session serves all tests of the program, so the fixture separates them: stored keys are
// cleared before each test, and a manager a test started is stopped after it.
class GSettingsBindingsTest : public ::testing::Test {
protected:
    // Clears all three families whichever one the test uses, so that every test begins from the
    // schema defaults that many expected values rely on. A failed reset is fatal here, and
    // GoogleTest then skips the test body.
    void SetUp() override {
        ferrow::testing::ManagerSessionEnvironment::expectReady();
        // Through the writer, which this starts for the tests that stop it.
        for (const char* path : {kGnomePath, kMarcoPath, kCinnamonPath})
            ASSERT_EQ(std::system(("dconf reset -f " + std::string(path)).c_str()), 0);
    }
    // Also runs when a fatal assertion has left the test early, so a manager never stays behind to
    // hold grabs in the next test.
    void TearDown() override { session_->stopManager(); }

    // The result can be null, when the family's schema is not installed, so callers assert on it
    // before use. The name given here is the one manager() is expected to return.
    static std::unique_ptr<SwitcherBindings> bindings(GSettingsFamily family) {
        return makeGSettingsBindings(family, "test manager");
    }

    // Not owned: the environment's session outlives each fixture object.
    ManagerSession* session_ = &ferrow::testing::ManagerSessionEnvironment::session();
};

// Used in two directions. As a seed, the value is passed to gsettings set; as an expectation, it
// is compared with the text of get(), so a string then needs its single quotes: <Alt>Tab to write,
// '<Alt>Tab' to compare.
struct Setting {
    const char* schema;
    const char* key;
    const char* value;
};

// One takeover and return, described as data: the state to start from, the hot keys to take, and
// what must then be seen in the stored values and in the X grabs.
struct RoundTrip {
    const char* name;
    GSettingsFamily family;
    // Without a value no manager is started and only stored values can be checked, so freed and
    // kept have to be empty.
    std::optional<Manager> manager;
    const char* path;
    // The user's own values before the takeover.
    std::vector<Setting> seeded;
    // Taken in this order, given back in the reverse.
    std::vector<int> hotKeys;
    // The values expected while the hot keys are taken. Keys that must not change, such as close,
    // are listed as well, to catch a removal that reaches too far.
    std::vector<Setting> removed;
    // Grabbed by the manager before, free while taken, grabbed again once back.
    std::vector<KeyCombination> freed;
    // Grabbed on the root throughout (the window bindings such as Alt+F4 are grabbed on each
    // frame, so their values stand for them).
    std::vector<KeyCombination> kept;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const RoundTrip& trip, std::ostream* out) {
    *out << trip.name;
}

// Adds the parameter through the interface class, because TestWithParam would bring in a second
// ::testing::Test base beside the fixture's own.
class GSettingsRoundTripTest : public GSettingsBindingsTest,
                               public ::testing::WithParamInterface<RoundTrip> {};

// Checks each stage twice, in the settings and on the X server, since a correct stored value does
// not yet prove that the running manager has changed its grabs.
TEST_P(GSettingsRoundTripTest, TakesExactlyTheHotKeysAndGivesBackValueForValue) {
    const RoundTrip& trip = GetParam();
    // Seeded before the manager starts, so it finds the user's values at startup.
    for (const auto& setting : trip.seeded)
        set(setting.schema, setting.key, setting.value);
    if (trip.manager) {
        ASSERT_TRUE(session_->startManager(*trip.manager));
    }
    // The manager grabs its keys some time after it starts. Waiting here makes sure that a key
    // found free later was freed by the removal and was not simply never grabbed.
    ferrow::testing::expectGrabsSettle(trip.freed, true, "before");
    // Taken after the seeding, so the reference for the return is the user's own values, not the
    // bare defaults.
    const std::string before = dump(trip.path);
    auto subject = bindings(trip.family);
    ASSERT_NE(subject, nullptr);
    EXPECT_EQ(subject->manager(), "test manager");

    // All hot keys are asked about before any is taken, because removing one may already change
    // the keys another looks at.
    for (int hotKey : trip.hotKeys)
        EXPECT_EQ(subject->binds(hotKey), true) << hotKey;
    // Collects the record of each removal. Returning them in reverse order matters because a later
    // record was made from the state an earlier removal had left.
    ferrow::testing::TakenHotKeys taken;
    ASSERT_TRUE(ferrow::testing::takeHotKeys(*subject, trip.hotKeys, taken));
    for (int hotKey : trip.hotKeys)
        EXPECT_EQ(subject->binds(hotKey), false) << hotKey;
    // Read before the grabs are checked, so a wrong value is reported as such and not only as a
    // grab that fails to change.
    for (const auto& setting : trip.removed)
        EXPECT_EQ(get(setting.schema, setting.key), setting.value) << setting.key;
    ferrow::testing::expectGrabsSettle(trip.freed, false, "taken");
    ferrow::testing::expectGrabbedThroughout(trip.kept, "taken");

    EXPECT_TRUE(ferrow::testing::giveBackHotKeys(*subject, taken));
    for (int hotKey : trip.hotKeys)
        EXPECT_EQ(subject->binds(hotKey), true) << hotKey;
    // Compares the whole directory, so a key missing from the removed list, or a default left
    // behind as a stored value, would show up too.
    EXPECT_EQ(dump(trip.path), before);
    ferrow::testing::expectGrabsSettle(trip.freed, true, "back");
    ferrow::testing::expectGrabbedThroughout(trip.kept, "back");
}

// In the list families only the matching accelerators go: in MetacityUserBindingsAndNeighbours,
// switch-windows shrinks from ['<Alt>grave', '<Super>w'] to ['<Super>w'], and
// switch-windows-backward, whose only entry matches, becomes the empty list @as []. A Marco key
// holds a single string, so there a taken key reads 'disabled'. In MarcoUserBackwardKey the user's
// <Super>grave on switch-group does not match and stays.
INSTANTIATE_TEST_SUITE_P(
    Managers, GSettingsRoundTripTest,
    ::testing::Values(RoundTrip{"MetacityDefaults",
                                GSettingsFamily::gnome,
                                Manager::metacity,
                                kGnomePath,
                                {},
                                {1, 2},
                                {{kGnome, "switch-applications", "['<Super>Tab']"},
                                 {kGnome, "switch-applications-backward", "['<Shift><Super>Tab']"},
                                 {kGnome, "switch-group", "['<Super>Above_Tab']"},
                                 {kGnome, "switch-group-backward", "['<Shift><Super>Above_Tab']"},
                                 {kGnome, "close", "['<Alt>F4']"}},
                                {keys::kAltTab, keys::kShiftAltTab, keys::kAltGrave},
                                {keys::kSuperTab, kControlAltTab}},
                      // Alt+Tab's reverse stays the manager's while the hot key itself is bound.
                      RoundTrip{"MetacityShiftFormsAlone",
                                GSettingsFamily::gnome,
                                Manager::metacity,
                                kGnomePath,
                                {},
                                {2},
                                {{kGnome, "switch-applications", "['<Super>Tab', '<Alt>Tab']"},
                                 {kGnome, "switch-applications-backward", "['<Shift><Super>Tab']"}},
                                {},
                                {keys::kAltTab, keys::kShiftAltTab, keys::kSuperTab}},
                      RoundTrip{"MetacityUserBindingsAndNeighbours",
                                GSettingsFamily::gnome,
                                Manager::metacity,
                                kGnomePath,
                                {{kGnome, "switch-applications", "['<Super>Tab', '<Alt>Tab']"},
                                 {kGnome, "switch-windows", "['<Alt>grave', '<Super>w']"},
                                 {kGnome, "switch-windows-backward", "['<Alt><Shift>Tab']"},
                                 {kGnome, "close", "['<Alt>F4', '<Super>q']"}},
                                {1, 2},
                                {{kGnome, "switch-applications", "['<Super>Tab']"},
                                 {kGnome, "switch-windows", "['<Super>w']"},
                                 {kGnome, "switch-windows-backward", "@as []"},
                                 {kGnome, "close", "['<Alt>F4', '<Super>q']"}},
                                {keys::kAltTab, keys::kShiftAltTab, keys::kAltGrave},
                                {keys::kSuperTab}},
                      RoundTrip{"MarcoDefaults",
                                GSettingsFamily::mate,
                                Manager::marco,
                                kMarcoPath,
                                {},
                                {1},
                                {{kMarco, "switch-windows", "'disabled'"},
                                 {kMarco, "switch-group", "'disabled'"},
                                 {kMarco, "switch-panels", "'<Control><Alt>Tab'"},
                                 {kMarcoWindowKeys, "close", "'<Alt>F4'"}},
                                {keys::kAltTab, keys::kShiftAltTab, keys::kAltGrave},
                                {kControlAltTab}},
                      RoundTrip{"MarcoUserBackwardKey",
                                GSettingsFamily::mate,
                                Manager::marco,
                                kMarcoPath,
                                {{kMarco, "switch-windows", "<Alt>Tab"},
                                 {kMarco, "switch-windows-backward", "<Shift><Alt>Tab"},
                                 {kMarco, "switch-group", "<Super>grave"}},
                                {1, 2},
                                {{kMarco, "switch-windows", "'disabled'"},
                                 {kMarco, "switch-windows-backward", "'disabled'"},
                                 {kMarco, "switch-group", "'<Super>grave'"}},
                                {keys::kAltTab, keys::kShiftAltTab},
                                {{0x60, keys::kSuper}}},
                      RoundTrip{"CinnamonSchema",
                                GSettingsFamily::cinnamon,
                                std::nullopt,
                                kCinnamonPath,
                                {{kCinnamon, "switch-applications", "['<Super>Tab']"}},
                                {1, 2},
                                {{kCinnamon, "switch-windows", "@as []"},
                                 {kCinnamon, "switch-windows-backward", "@as []"},
                                 {kCinnamon, "switch-group", "@as []"},
                                 {kCinnamon, "switch-applications", "['<Super>Tab']"},
                                 {kCinnamon, "close", "['<Alt>F4']"}},
                                {},
                                {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The running manager, told by the name it announces, gets the bindings of its own family: its
// Alt+Tab goes and comes back.
class GSettingsDispatchTest : public GSettingsBindingsTest,
                              public ::testing::WithParamInterface<Manager> {};

// Goes the way from announced name to bindings without telling the factory which family to expect.
// The grab is the proof: bindings of the wrong family would write keys this manager does not read,
// and its Alt+Tab would stay grabbed.
TEST_P(GSettingsDispatchTest, TheAnnouncedManagerGetsItsOwnFamilysBindings) {
    ASSERT_TRUE(session_->startManager(GetParam()));
    std::shared_ptr<ferrow::platform::x11::ManagerConnection> connection =
        ferrow::platform::x11::ManagerConnection::open();
    ASSERT_TRUE(connection);
    // Read from the running manager rather than derived from the test parameter, so the name is
    // spelled exactly as the manager announces it.
    const auto name = connection->windowManagerName();
    ASSERT_TRUE(name.has_value());
    auto subject = ferrow::platform::x11::makeSwitcherBindings(name, connection);
    ASSERT_NE(subject, nullptr) << *name;
    ferrow::testing::TakenHotKeys taken;
    ASSERT_TRUE(ferrow::testing::takeHotKeys(*subject, {1}, taken)) << *name;
    EXPECT_TRUE(ManagerSession::grabSettles(keys::kAltTab, false)) << *name;
    EXPECT_TRUE(ferrow::testing::giveBackHotKeys(*subject, taken));
    EXPECT_TRUE(ManagerSession::grabSettles(keys::kAltTab, true)) << *name;
}

INSTANTIATE_TEST_SUITE_P(Managers, GSettingsDispatchTest,
                         ::testing::Values(Manager::metacity, Manager::marco),
                         [](const auto& info) {
                             // Anything other than marco is named Metacity. A further manager in
                             // the list needs its own name here, as GoogleTest requires the names
                             // within a suite to be unique.
                             return info.param == Manager::marco ? "Marco" : "Metacity";
                         });

// Both keys that hot key 1 would otherwise be taken from are seeded with Super accelerators only.
// No manager is started, as the answers come from the stored settings.
TEST_F(GSettingsBindingsTest, NothingBoundIsNothingToRemove) {
    set(kGnome, "switch-applications", "['<Super>Tab']");
    set(kGnome, "switch-group", "['<Super>Above_Tab']");
    const std::string before = dump(kGnomePath);
    auto subject = bindings(GSettingsFamily::gnome);
    ASSERT_NE(subject, nullptr);
    // A definite false, which differs from the empty answer that stands for a failure to read the
    // keys.
    EXPECT_EQ(subject->binds(1), false);
    // No record is made when nothing was removed, so there is nothing to give back later. The dump
    // below shows that no key was rewritten either.
    EXPECT_EQ(subject->remove(1), std::nullopt);
    EXPECT_EQ(dump(kGnomePath), before);
}

// The user's own changes made while the keys were taken stay; the removed accelerators go back
// where they were.
TEST_F(GSettingsBindingsTest, RestoreKeepsTheUsersChangesMadeMeanwhile) {
    // Needed for the grab check at the end; the merging itself concerns stored values only.
    ASSERT_TRUE(session_->startManager(Manager::metacity));
    set(kGnome, "switch-applications", "['<Super>Tab', '<Alt>Tab', '<Super>s']");
    auto subject = bindings(GSettingsFamily::gnome);
    ASSERT_NE(subject, nullptr);
    // Takes <Alt>Tab out from between <Super>Tab and <Super>s. The record keeps the list before
    // and after, from which the restore can tell its own removal apart from what the user changes
    // next.
    auto record = subject->remove(1);
    ASSERT_TRUE(record.has_value());
    set(kGnome, "switch-applications", "['<Super>Tab', '<Super>a']");
    set(kGnome, "switch-group", "['<Super>g', '<Alt>Above_Tab']");
    EXPECT_TRUE(subject->restore(1, *record));
    // <Alt>Tab returns to its place behind <Super>Tab. <Super>a, added meanwhile, stays, and
    // <Super>s does not come back, because the user dropped it and the removal did not.
    EXPECT_EQ(get(kGnome, "switch-applications"), "['<Super>Tab', '<Alt>Tab', '<Super>a']");
    // The user had already bound <Alt>Above_Tab again, so it must appear once and not be added a
    // second time.
    EXPECT_EQ(get(kGnome, "switch-group"), "['<Super>g', '<Alt>Above_Tab']");
    EXPECT_TRUE(ManagerSession::grabSettles(keys::kAltTab, true));
    // Back already: a second attempt changes nothing.
    const std::string back = dump(kGnomePath);
    // Repeating a restore with the same record has to succeed, since the wanted state is already
    // there.
    EXPECT_TRUE(subject->restore(1, *record));
    EXPECT_EQ(dump(kGnomePath), back);
}

// A key that holds one accelerator cannot be merged like a list: either the user's new value or
// the old one stands, and the user's wins.
TEST_F(GSettingsBindingsTest, RestoreKeepsAOneAcceleratorKeyTheUserBoundAgain) {
    auto subject = bindings(GSettingsFamily::mate);
    ASSERT_NE(subject, nullptr);
    auto record = subject->remove(1);
    ASSERT_TRUE(record.has_value());
    set(kMarco, "switch-windows", "<Super>Tab");
    // Leaving the user's value in place counts as success. Each key is decided separately:
    // switch-windows keeps <Super>Tab, while switch-group, untouched since the removal, gets
    // <Alt>grave back.
    EXPECT_TRUE(subject->restore(1, *record));
    EXPECT_EQ(get(kMarco, "switch-windows"), "'<Super>Tab'");
    EXPECT_EQ(get(kMarco, "switch-group"), "'<Alt>grave'");
}

// A record that does not describe this family's keys is never applied.
TEST_F(GSettingsBindingsTest, ADamagedRecordIsRefusedAndChangesNothing) {
    auto subject = bindings(GSettingsFamily::gnome);
    ASSERT_NE(subject, nullptr);
    auto record = subject->remove(1);
    ASSERT_TRUE(record.has_value());
    const std::string removed = dump(kGnomePath);
    // Each damaged record starts as a copy of the valid one with a single thing broken, so a
    // refusal can be put down to that change alone.
    auto damaged = [&](auto change) {
        nlohmann::json copy = *record;
        change(copy);
        return copy;
    };
    // Covers the wrong kind of document, then a wrong or missing schema, then faults inside the
    // key entries. The last one appends a bad entry behind valid ones: the whole record must be
    // checked before the first write, or the valid entries would already have been applied.
    const std::vector<nlohmann::json> records{
        nlohmann::json(),
        nlohmann::json::array(),
        "text",
        damaged([](auto& r) { r["schema"] = kMarco; }),
        damaged([](auto& r) { r.erase("schema"); }),
        damaged([](auto& r) { r["schema"] = 3; }),
        damaged([](auto& r) { r["keys"] = "switch-applications"; }),
        damaged([](auto& r) { r["keys"][0]["key"] = "close"; }),
        damaged([](auto& r) { r["keys"][0]["key"] = 3; }),
        damaged([](auto& r) { r["keys"][0]["before"] = "<Alt>Tab"; }),
        damaged([](auto& r) {
            // The JSON library makes an array of this list, as its elements are not name and value
            // pairs. The key thus has the right outer type and only its second element is wrong.
            r["keys"][0]["before"] = {"<Alt>Tab", 3};
        }),
        damaged([](auto& r) { r["keys"][0]["after"] = nullptr; }),
        damaged([](auto& r) { r["keys"][0].erase("userSet"); }),
        damaged([](auto& r) { r["keys"][0]["userSet"] = "no"; }),
        damaged([](auto& r) { r["keys"].push_back(1); }),
    };
    for (const auto& bad : records) {
        EXPECT_FALSE(subject->restore(1, bad)) << bad.dump();
        // Compared after every record, so a partial write is reported with the record that caused
        // it and cannot be hidden by a later one.
        EXPECT_EQ(dump(kGnomePath), removed) << bad.dump();
    }
    // The undamaged record is still accepted by the same object, so the refusals above came from
    // the content and not from the takeover being unable to restore at all.
    EXPECT_TRUE(subject->restore(1, *record));
}

// A store that does not answer: its writer stopped, or the whole bus. The call gives up within
// about a second, and once the store wakes nothing is left half-written.
struct Stall {
    const char* name;
    // Stops the message bus itself; otherwise only the process that writes for dconf is stopped
    // and the bus goes on working.
    bool wholeBus;
    // Stalled during the restore instead of the removal.
    bool duringRestore;
};

void PrintTo(const Stall& stall, std::ostream* out) {
    *out << stall.name;
}

class GSettingsStallTest : public GSettingsBindingsTest,
                           public ::testing::WithParamInterface<Stall> {};

// Stops a process in the middle of the exchange, expects the call to give up, then wakes the
// process and checks that the late request leaves no trace.
TEST_P(GSettingsStallTest, AStoreThatDoesNotAnswerIsAFailureThatChangesNothing) {
    ASSERT_TRUE(session_->startManager(Manager::metacity));
    set(kGnome, "switch-applications", "['<Super>Tab', '<Alt>Tab']");
    auto subject = bindings(GSettingsFamily::gnome);
    ASSERT_NE(subject, nullptr);
    const std::string original = dump(kGnomePath);
    std::optional<nlohmann::json> record;
    if (GetParam().duringRestore) {
        record = subject->remove(1);
        ASSERT_TRUE(record.has_value());
    }
    // The state just before the stall, to which everything must return: the seeded values when the
    // removal is stalled, the values with Alt+Tab taken out when the restore is.
    const std::string expected = dump(kGnomePath);
    const pid_t stalled =
        GetParam().wholeBus ? session_->busPid() : session_->ownerOf("ca.desrt.dconf");
    // Guards the kill below: kill with 0 or a negative number would signal a process group, the
    // test's own among them.
    ASSERT_GT(stalled, 0);
    // A stopped process keeps its connections and its bus name, so the caller gets no error, only
    // silence. Killing it would test a different failure.
    ASSERT_EQ(::kill(stalled, SIGSTOP), 0);
    // Runs on a thread of its own so that this one can stop waiting and wake the stopped process
    // even if the call hangs.
    auto call = std::async(std::launch::async, [&] {
        return GetParam().duringRestore ? subject->restore(1, *record)
                                        : subject->remove(1).has_value();
    });
    // Five seconds leave ample room above the expected second or so. The process is continued
    // before the result is asserted, because the future's destructor waits for the call to end and
    // an early return could otherwise block for good.
    const bool answered = call.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    ::kill(stalled, SIGCONT);
    ASSERT_TRUE(answered);
    EXPECT_FALSE(call.get());
    // Whatever the store carries out late is undone right behind it.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(ManagerSession::waitFor([&] { return dump(kGnomePath) == expected; }))
        << dump(kGnomePath);
    // A failed removal leaves Alt+Tab with the manager, a failed restore leaves it free, so the
    // expected grab is the opposite of duringRestore.
    EXPECT_TRUE(ManagerSession::grabSettles(keys::kAltTab, !GetParam().duringRestore));
    EXPECT_EQ(grabbed(keys::kSuperTab), true);
    if (record) {
        // A failed restore must not use up the record: the same one still brings back the original
        // values once the store answers.
        EXPECT_TRUE(subject->restore(1, *record));
        EXPECT_EQ(dump(kGnomePath), original);
    }
}

// The four combinations of which process is stopped and which call it hits.
INSTANTIATE_TEST_SUITE_P(Stores, GSettingsStallTest,
                         ::testing::Values(Stall{"WriterDuringRemove", false, false},
                                           Stall{"BusDuringRemove", true, false},
                                           Stall{"WriterDuringRestore", false, true},
                                           Stall{"BusDuringRestore", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
