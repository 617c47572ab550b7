// Xfwm4's switching bindings against the real xfwm4 under Xvfb, with xfconfd on a private
// session bus in a temporary home.
#include "Platform/X11/XfconfBindings.h"
#include "Tests/Support/ManagerSessionEnvironment.h"
#include "Tests/Support/SwitcherBindingsRounds.h"

#include <gtest/gtest.h>

#include <csignal>
#include <future>
#include <memory>

namespace {

using ferrow::platform::x11::makeXfconfBindings;
using ferrow::platform::x11::SwitcherBindings;
using ferrow::testing::grabbed;
using ferrow::testing::KeyCombination;
using ferrow::testing::ManagerSession;
namespace keys = ferrow::testing;

// A snapshot of the whole channel as text. Sorting makes two snapshots comparable whatever order
// the properties are listed in.
std::string channel() {
    return ManagerSession::output("xfconf-query -c xfce4-keyboard-shortcuts -l -v | sort");
}

// Gives an empty string for a property that does not exist, since the error text is discarded; a
// property with an empty value looks the same. The quotes keep the shell from taking the angle
// brackets in names as redirections.
std::string property(const std::string& name) {
    auto text = ManagerSession::output("xfconf-query -c xfce4-keyboard-shortcuts -p '" + name +
                                       "' 2>/dev/null");
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// Creates the property if it is not there, with the given type. A failed assertion leaves only
// this helper: the failure is recorded, but the calling test goes on.
void setProperty(const std::string& name, const std::string& value,
                 const std::string& type = "string") {
    ASSERT_EQ(std::system(("xfconf-query -c xfce4-keyboard-shortcuts -n -t " + type + " -p '" +
                           name + "' -s '" + value + "'")
                              .c_str()),
              0)
        << name;
}

// The exit status is ignored, so resetting a property that is not there is no failure.
void resetProperty(const std::string& name) {
    std::system(("xfconf-query -c xfce4-keyboard-shortcuts -r -p '" + name + "'").c_str());
}

// The variable exists only to make the call during static initialisation, before the tests run.
// GoogleTest takes ownership of the environment and deletes it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(
    new ferrow::testing::ManagerSessionEnvironment({.schemas = {}, .settingsBackend = {}}));

class XfconfBindingsTest : public ::testing::Test {
protected:
    // Every test starts from xfwm4's own defaults, whatever the one before left in the channel.
    // The tree must be cleared before the manager starts, because seeding happens at its start.
    // The trailing "true" lets the command succeed when there is no tree to clear.
    void SetUp() override {
        ferrow::testing::ManagerSessionEnvironment::expectReady();
        // Xfwm4 seeds its bindings from the defaults when it starts without them.
        ASSERT_EQ(std::system("xfconf-query -c xfce4-keyboard-shortcuts -r -R -p /xfwm4/custom "
                              "2>/dev/null; true"),
                  0);
        ASSERT_TRUE(session_->startManager(ManagerSession::Manager::xfwm4));
        // Confirms that the seeding took place; the tests below count on this binding.
        ASSERT_EQ(property("/xfwm4/custom/<Alt>Tab"), "cycle_windows_key");
    }
    void TearDown() override { session_->stopManager(); }

    // Not owned: one session serves all tests, so what is stored in it outlives each fixture.
    ManagerSession* session_ = &ferrow::testing::ManagerSessionEnvironment::session();
};

struct Binding {
    const char* name;
    const char* value;
};

// One case of taking hot keys and giving them back: what the user has bound, which hot keys are
// taken, and what must change or stay in both the store and xfwm4's key grabs.
struct RoundTrip {
    const char* name;
    std::vector<Binding> seeded;
    // In the cases below, 1 goes with Alt+Tab and 2 with its Shift form.
    std::vector<int> hotKeys;
    // Gone while taken.
    std::vector<const char*> removed;
    // Untouched throughout.
    std::vector<Binding> kept;
    // Grabbed before and after, released while the hot keys are taken.
    std::vector<KeyCombination> freed;
    // Checked while the hot keys are taken and again once they are back.
    std::vector<KeyCombination> grabbedThroughout;
};

void PrintTo(const RoundTrip& trip, std::ostream* out) {
    *out << trip.name;
}

class XfconfRoundTripTest : public XfconfBindingsTest,
                            public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(XfconfRoundTripTest, TakesExactlyTheHotKeysAndGivesBackValueForValue) {
    const RoundTrip& trip = GetParam();
    for (const auto& binding : trip.seeded)
        setProperty(binding.name, binding.value);
    // Xfwm4 hears of the new properties from another process, so it gets time to act on them
    // before the grabs and the channel are recorded.
    std::this_thread::sleep_for(ManagerSession::kSettleTime);
    // Without this, a combination that was never grabbed would pass as released later.
    ferrow::testing::expectGrabsSettle(trip.freed, true, "before");
    // Taken after the seeding, so the comparison at the end covers the user's own bindings too.
    const std::string before = channel();
    auto subject = makeXfconfBindings();
    ASSERT_NE(subject, nullptr);
    EXPECT_EQ(subject->manager(), "Xfwm4");

    // The answer has three states: true, false, and no value when the store can't be read
    // properly. Comparing with true rules out the other two.
    for (int hotKey : trip.hotKeys)
        EXPECT_EQ(subject->binds(hotKey), true) << hotKey;
    ferrow::testing::TakenHotKeys taken;
    // Fills taken with what giveBackHotKeys needs to undo the removal.
    ASSERT_TRUE(ferrow::testing::takeHotKeys(*subject, trip.hotKeys, taken));
    for (int hotKey : trip.hotKeys)
        EXPECT_EQ(subject->binds(hotKey), false) << hotKey;
    // An empty string stands for a property that is gone.
    for (const char* name : trip.removed)
        EXPECT_EQ(property(name), "") << name;
    for (const auto& binding : trip.kept)
        EXPECT_EQ(property(binding.name), binding.value) << binding.name;
    // The store and the grabs are checked separately: a removed property helps only once xfwm4 has
    // let go of the key.
    ferrow::testing::expectGrabsSettle(trip.freed, false, "taken");
    ferrow::testing::expectGrabbedThroughout(trip.grabbedThroughout, "taken");

    EXPECT_TRUE(ferrow::testing::giveBackHotKeys(*subject, taken));
    for (int hotKey : trip.hotKeys)
        EXPECT_EQ(subject->binds(hotKey), true) << hotKey;
    // Comparing the full text finds a changed value as well as a property lost or added on the
    // way.
    EXPECT_EQ(channel(), before);
    ferrow::testing::expectGrabsSettle(trip.freed, true, "back");
    ferrow::testing::expectGrabbedThroughout(trip.grabbedThroughout, "back");
}

// The cases show that both action and keys decide. With switch_window_key, <Alt>grave is taken but
// <Super>Tab is kept; <Super>Tab is kept with maximize_window_key too. The entry under
// /xfwm4/default is never removed, and taking hot key 2 alone leaves Alt+Tab grabbed.
INSTANTIATE_TEST_SUITE_P(
    Bindings, XfconfRoundTripTest,
    ::testing::Values(
        RoundTrip{"Defaults",
                  {},
                  {1, 2},
                  {"/xfwm4/custom/<Alt>Tab", "/xfwm4/custom/<Alt><Shift>Tab"},
                  {{"/xfwm4/custom/<Super>Tab", "switch_window_key"},
                   {"/xfwm4/custom/<Alt>F4", "close_window_key"},
                   {"/xfwm4/default/<Alt>Tab", "cycle_windows_key"}},
                  {keys::kAltTab, keys::kShiftAltTab},
                  {keys::kSuperTab, keys::kAltF4}},
        // Xfwm4 binds one combination to each action: the user's own move actions about.
        RoundTrip{
            "UserBindingsAndNeighbours",
            {{"/xfwm4/custom/<Alt>grave", "switch_window_key"},
             {"/xfwm4/custom/<Super>Tab", "maximize_window_key"},
             {"/xfwm4/custom/<Alt>F10", "stick_window_key"}},
            {1, 2},
            {"/xfwm4/custom/<Alt>Tab", "/xfwm4/custom/<Alt><Shift>Tab", "/xfwm4/custom/<Alt>grave"},
            {{"/xfwm4/custom/<Super>Tab", "maximize_window_key"},
             {"/xfwm4/custom/<Alt>F10", "stick_window_key"},
             {"/xfwm4/custom/<Alt>F4", "close_window_key"}},
            {keys::kAltTab, keys::kShiftAltTab, keys::kAltGrave},
            {keys::kSuperTab, keys::kAltF4}},
        RoundTrip{"ShiftFormsAlone",
                  {},
                  {2},
                  {"/xfwm4/custom/<Alt><Shift>Tab"},
                  {{"/xfwm4/custom/<Alt>Tab", "cycle_windows_key"}},
                  {keys::kShiftAltTab},
                  {keys::kAltTab}}),
    [](const auto& info) { return std::string(info.param.name); });

// Alt+Tab bound to something else than switching is the user's, not the system switcher.
TEST_F(XfconfBindingsTest, AnotherActionOnTheKeysIsNotTaken) {
    setProperty("/xfwm4/custom/<Alt>Tab", "maximize_window_key");
    // Otherwise the seeded Shift form would still give hot key 2 a switching binding.
    resetProperty("/xfwm4/custom/<Alt><Shift>Tab");
    const std::string before = channel();
    auto subject = makeXfconfBindings();
    ASSERT_NE(subject, nullptr);
    // False and not an empty answer: the store was read, and it holds no switching binding for
    // this key.
    EXPECT_EQ(subject->binds(1), false);
    EXPECT_EQ(subject->binds(2), false);
    // Having nothing to take gives no record, as a failure does; only binds() tells the two apart.
    EXPECT_EQ(subject->remove(1), std::nullopt);
    EXPECT_EQ(channel(), before);
}

TEST_F(XfconfBindingsTest, AHotKeyPropertyOfAnotherTypeIsAFailureThatChangesNothing) {
    // Drops the seeded string first, so that the property is created afresh as an integer.
    resetProperty("/xfwm4/custom/<Alt><Shift>Tab");
    setProperty("/xfwm4/custom/<Alt><Shift>Tab", "7", "int");
    const std::string before = channel();
    auto subject = makeXfconfBindings();
    ASSERT_NE(subject, nullptr);
    // A value of an unexpected type counts as unreadable, not as unbound.
    EXPECT_EQ(subject->binds(2), std::nullopt);
    EXPECT_EQ(subject->remove(2), std::nullopt);
    EXPECT_EQ(channel(), before);
    // Hot key 1 does not stand on that property.
    EXPECT_EQ(subject->binds(1), true);
}

TEST_F(XfconfBindingsTest, RestoreKeepsACombinationTheUserBoundAgain) {
    auto subject = makeXfconfBindings();
    ASSERT_NE(subject, nullptr);
    // The record holds the removed cycle_windows_key binding, which differs from the action the
    // user sets next.
    auto record = subject->remove(1);
    ASSERT_TRUE(record.has_value());
    setProperty("/xfwm4/custom/<Alt>Tab", "switch_window_key");
    // Leaving the user's newer binding in place counts as success, so a caller need not try again.
    EXPECT_TRUE(subject->restore(1, *record));
    EXPECT_EQ(property("/xfwm4/custom/<Alt>Tab"), "switch_window_key");
    // Back already: a second attempt changes nothing.
    const std::string back = channel();
    EXPECT_TRUE(subject->restore(1, *record));
    EXPECT_EQ(channel(), back);
}

TEST_F(XfconfBindingsTest, ADamagedRecordIsRefusedAndChangesNothing) {
    auto subject = makeXfconfBindings();
    ASSERT_NE(subject, nullptr);
    // With the binding really gone, a bad record that was applied even in part would show in the
    // channel.
    auto record = subject->remove(1);
    ASSERT_TRUE(record.has_value());
    const std::string removed = channel();
    // Copies the good record and makes one change, so each refusal comes from that change alone.
    auto damaged = [&](auto change) {
        nlohmann::json copy = *record;
        change(copy);
        return copy;
    };
    // Besides wrong shapes and types, the list has names outside /xfwm4/custom, which a record
    // must not be able to write. The last one keeps its valid entries and adds a bad one behind
    // them, so a restore that wrote entries as it read them would be caught: the whole record has
    // to be checked before the first write.
    const std::vector<nlohmann::json> records{
        nlohmann::json(),
        nlohmann::json::array(),
        damaged([](auto& r) { r["channel"] = "xfwm4"; }),
        damaged([](auto& r) { r.erase("channel"); }),
        damaged([](auto& r) { r["channel"] = 3; }),
        damaged([](auto& r) { r["properties"] = "<Alt>Tab"; }),
        damaged([](auto& r) { r["properties"][0]["name"] = "/xfwm4/default/<Alt>Tab"; }),
        damaged([](auto& r) { r["properties"][0]["name"] = "/commands/custom/<Alt>Tab"; }),
        damaged([](auto& r) { r["properties"][0]["value"] = 1; }),
        damaged([](auto& r) { r["properties"][0].erase("name"); }),
        damaged([](auto& r) { r["properties"].push_back("x"); }),
    };
    for (const auto& bad : records) {
        EXPECT_FALSE(subject->restore(1, bad)) << bad.dump();
        EXPECT_EQ(channel(), removed) << bad.dump();
    }
    // The unchanged record still works, so the refusals neither used it up nor blocked a later
    // restore.
    EXPECT_TRUE(subject->restore(1, *record));
}

// Without the custom tree there is nothing of the user's to take, so the channel is left alone;
// at its next start xfwm4 copies the defaults in again.
TEST_F(XfconfBindingsTest, AChannelWithoutTheCustomTreeHasNothingToTake) {
    ASSERT_EQ(std::system("xfconf-query -c xfce4-keyboard-shortcuts -r -R -p /xfwm4/custom "
                          "2>/dev/null; true"),
              0);
    // Alt+F4 is included because it is no switching key: its release shows that xfwm4 has dropped
    // the whole tree.
    ferrow::testing::expectGrabsSettle({keys::kAltTab, keys::kShiftAltTab, keys::kAltF4}, false,
                                       "without the tree");
    // The default binding is still there, so the answers below show that it does not count as the
    // user's.
    ASSERT_EQ(property("/xfwm4/default/<Alt>Tab"), "cycle_windows_key");
    const std::string before = channel();
    auto subject = makeXfconfBindings();
    ASSERT_NE(subject, nullptr);
    for (int hotKey : {1, 2}) {
        EXPECT_EQ(subject->binds(hotKey), false) << hotKey;
        EXPECT_EQ(subject->remove(hotKey), std::nullopt) << hotKey;
    }
    EXPECT_EQ(channel(), before);
    // Whether xfwm4 later grabs its built-in keys again on its own varies from run to run, so
    // only the channel is checked here.

    ASSERT_TRUE(session_->startManager(ManagerSession::Manager::xfwm4));
    // The same subject, made while the tree was gone, now sees the binding, so its answer must
    // come from the store at the time of the call.
    EXPECT_EQ(subject->binds(1), true);
}

// xfwm4 keeps the custom tree it finds marked as overriding the defaults, so one started again
// while the keys are taken leaves them taken.
TEST_F(XfconfBindingsTest, AManagerStartedAgainWhileTakenLeavesThemTaken) {
    const std::string before = channel();
    auto subject = makeXfconfBindings();
    ASSERT_NE(subject, nullptr);
    ferrow::testing::TakenHotKeys taken;
    ASSERT_TRUE(ferrow::testing::takeHotKeys(*subject, {1, 2}, taken));
    // Started, but without its Alt+Tab grab.
    ASSERT_FALSE(session_->startManager(ManagerSession::Manager::xfwm4));
    // Waiting for Alt+F4 shows that the new xfwm4 has set up its grabs. Only then does an absent
    // Alt+Tab grab mean something, and not just that it was too early to look.
    ASSERT_TRUE(ManagerSession::grabSettles(keys::kAltF4, true));
    EXPECT_FALSE(grabbed(keys::kAltTab));
    EXPECT_FALSE(grabbed(keys::kShiftAltTab));
    EXPECT_EQ(subject->binds(1), false);

    // The records were made before the restart and must work with the new process as well.
    EXPECT_TRUE(ferrow::testing::giveBackHotKeys(*subject, taken));
    ferrow::testing::expectGrabsSettle({keys::kAltTab, keys::kShiftAltTab}, true, "back");
    EXPECT_EQ(channel(), before);
}

// One way for the store to stop answering, and the call that is under way when it does.
struct Stall {
    const char* name;
    // Stops the session bus itself; otherwise only xfconfd.
    bool wholeBus;
    // Takes the key first and stalls giving it back; otherwise taking it is what stalls.
    bool duringRestore;
};

void PrintTo(const Stall& stall, std::ostream* out) {
    *out << stall.name;
}

class XfconfStallTest : public XfconfBindingsTest, public ::testing::WithParamInterface<Stall> {};

// xfconfd or the bus stopped: the call gives up within about a second, and once they wake
// nothing is left half-written.
TEST_P(XfconfStallTest, AStoreThatDoesNotAnswerIsAFailureThatChangesNothing) {
    // Made before the stall, since making one needs a store that answers.
    auto subject = makeXfconfBindings();
    ASSERT_NE(subject, nullptr);
    const std::string original = channel();
    // Stays empty when the removal is what stalls; the end of the test uses that to tell whether
    // there is something to give back.
    std::optional<nlohmann::json> record;
    if (GetParam().duringRestore) {
        record = subject->remove(1);
        ASSERT_TRUE(record.has_value());
    }
    // The state the failed call must leave behind: the same as original when removing, without the
    // Alt+Tab binding when restoring.
    const std::string expected = channel();
    const pid_t stalled =
        GetParam().wholeBus ? session_->busPid() : session_->ownerOf("org.xfce.Xfconf");
    // Guards the signal below: kill() takes 0 as the caller's own process group and -1 as every
    // process it may signal.
    ASSERT_GT(stalled, 0);
    // A stopped process keeps its connections open, so the call meets silence and not a broken
    // connection, and only its own time limit can end it.
    ASSERT_EQ(::kill(stalled, SIGSTOP), 0);
    // Runs on another thread so that a call that hangs can be noticed from here.
    auto call = std::async(std::launch::async, [&] {
        return GetParam().duringRestore ? subject->restore(1, *record)
                                        : subject->remove(1).has_value();
    });
    // Only noted here and asserted after the process is woken. Returning earlier would leave it
    // stopped for later tests, and the future's destructor would wait for a call that might not
    // end.
    const bool answered = call.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    // Nor does a new one come up against a store that does not answer.
    const bool madeAnother = makeXfconfBindings() != nullptr;
    ::kill(stalled, SIGCONT);
    ASSERT_TRUE(answered);
    EXPECT_FALSE(call.get());
    EXPECT_FALSE(madeAnother);
    // Requests queued during the stall may be handled on waking. Without the pause, the channel
    // could be compared before such a late write arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(ManagerSession::waitFor([&] { return channel() == expected; })) << channel();
    // Xfwm4 must agree with the store: still grabbing after a failed removal, still not grabbing
    // after a failed restore.
    EXPECT_TRUE(ManagerSession::grabSettles(keys::kAltTab, !GetParam().duringRestore));
    if (record) {
        // A restore that failed leaves the record usable, so the same one can be tried again.
        EXPECT_TRUE(subject->restore(1, *record));
        EXPECT_EQ(channel(), original);
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, XfconfStallTest,
                         ::testing::Values(Stall{"DaemonDuringRemove", false, false},
                                           Stall{"BusDuringRemove", true, false},
                                           Stall{"DaemonDuringRestore", false, true},
                                           Stall{"BusDuringRestore", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
