// The symbolic hot keys over a window manager's bindings: the record in the data folder holds
// the originals before anything changes, goes once everything is back, and a damaged record or
// one of another manager is never applied.
#include "X11/X11SystemSwitcher.h"

#include "Tests/Support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace ferrow::platform::x11 {
namespace {

namespace stdfs = std::filesystem;
using nlohmann::json;

// Reads in binary so that comparisons with the written text are byte for byte. A file that cannot
// be opened gives an empty string rather than an error, so a missing record shows up as a parse
// exception in the callers that pass the result to json::parse.
std::string readText(const stdfs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A manager whose two hot keys are bound until removed; each call sees the record as it is.
struct FakeBindings final : SwitcherBindings {
    // Looked up with operator[], so a hot key other than 1 or 2 is added as false: it reads as
    // unbound, not as unknown.
    std::map<int, bool> bound{{1, true}, {2, true}};
    bool removeFails = false;
    bool restoreFails = false;
    bool unreadable = false;
    // Runs before the failure check and before bound changes, so a test can look at the disk at
    // the moment the manager is about to be altered.
    std::function<void(int)> onRemove;
    // Filled before the failure flags are checked, so refused attempts are logged too; binds
    // leaves no entry.
    std::vector<std::string> calls;

    std::string manager() const override { return "openbox"; }
    std::optional<bool> binds(int hotKey) override {
        if (unreadable)
            return std::nullopt;
        return bound[hotKey];
    }
    std::optional<json> remove(int hotKey) override {
        calls.push_back("remove " + std::to_string(hotKey));
        if (onRemove)
            onRemove(hotKey);
        if (removeFails)
            return std::nullopt;
        bound[hotKey] = false;
        // The value the switcher has to keep and hand back. restore logs its dump, so "restore 1
        // {"hotKey":1}" shows that the original came through the record intact.
        return json{{"hotKey", hotKey}};
    }
    bool restore(int hotKey, const json& removed) override {
        calls.push_back("restore " + std::to_string(hotKey) + " " + removed.dump());
        if (restoreFails)
            return false;
        bound[hotKey] = true;
        return true;
    }
};

struct Switcher : ::testing::Test {
    Switcher() {
        auto owned = std::make_unique<FakeBindings>();
        // Taken before the move, as the switcher owns the fake afterwards; the pointer is good
        // only while that switcher lives.
        bindings = owned.get();
        switcher = std::make_unique<X11SystemSwitcher>(std::move(owned), data.path(), "Openbox");
    }
    stdfs::path record() const { return data / "system-switcher-openbox.json"; }

    // Declared before the switcher so that it is destroyed after it, members going in reverse
    // order.
    testing::TemporaryDirectory data;
    FakeBindings* bindings = nullptr;
    std::unique_ptr<X11SystemSwitcher> switcher;
};

TEST_F(Switcher, TheRecordHoldsTheOriginalsBeforeTheChangeAndGoesOnceAllIsBack) {
    // A failed ASSERT in here leaves only the lambda; the test itself carries on.
    bindings->onRemove = [&](int hotKey) {
        // Written before the manager's settings change, readable by the user alone.
        ASSERT_TRUE(stdfs::exists(record()));
        const auto value = json::parse(readText(record()));
        EXPECT_TRUE(value["removed"].contains(std::to_string(hotKey)));
        struct stat status {};
        ASSERT_EQ(::stat(record().c_str(), &status), 0);
        // The mask drops the file type bits, leaving owner read and write alone.
        EXPECT_EQ(status.st_mode & 0777, 0600u);
    };
    EXPECT_TRUE(switcher->isEnabled(1));
    EXPECT_EQ(switcher->setEnabled(1, false), 0);
    EXPECT_EQ(switcher->setEnabled(2, false), 0);
    EXPECT_FALSE(switcher->isEnabled(1));
    // The second removal adds to the record instead of replacing it. Keys are the hot key numbers
    // as text, since JSON object keys are strings.
    EXPECT_EQ(json::parse(readText(record()))["removed"]["2"], (json{{"hotKey", 2}}));

    EXPECT_EQ(switcher->setEnabled(1, true), 0);
    EXPECT_TRUE(stdfs::exists(record())) << "hot key 2 is still off";
    EXPECT_EQ(switcher->setEnabled(2, true), 0);
    EXPECT_FALSE(stdfs::exists(record()));
    EXPECT_EQ(bindings->calls,
              (std::vector<std::string>{"remove 1", "remove 2", "restore 1 {\"hotKey\":1}",
                                        "restore 2 {\"hotKey\":2}"}));
    // On again with nothing recorded: nothing to put back.
    EXPECT_EQ(switcher->setEnabled(1, true), 0);
    EXPECT_EQ(bindings->calls.size(), 4u);
}

TEST_F(Switcher, ARecordLeftByAnEarlierRunIsRestoredByTheNextOne) {
    ASSERT_EQ(switcher->setEnabled(1, false), 0);
    // A new process, as after a kill: the record is all it knows.
    auto owned = std::make_unique<FakeBindings>();
    auto* later = owned.get();
    // A new fake starts with both keys bound, so what the earlier run left behind is set by hand.
    later->bound[1] = false;
    X11SystemSwitcher next(std::move(owned), data.path(), "Openbox");
    EXPECT_EQ(next.setEnabled(1, true), 0);
    EXPECT_EQ(later->calls, std::vector<std::string>{"restore 1 {\"hotKey\":1}"});
    EXPECT_FALSE(stdfs::exists(record()));
}

TEST_F(Switcher, AFailureChangesNothingAndKeepsWhatIsNeededToRestore) {
    bindings->removeFails = true;
    EXPECT_EQ(switcher->setEnabled(1, false), -1);
    EXPECT_FALSE(stdfs::exists(record())) << "nothing was removed, nothing recorded";

    bindings->removeFails = false;
    ASSERT_EQ(switcher->setEnabled(1, false), 0);
    bindings->restoreFails = true;
    EXPECT_EQ(switcher->setEnabled(1, true), -1);
    EXPECT_TRUE(stdfs::exists(record())) << "kept for a later attempt";
    bindings->restoreFails = false;
    EXPECT_EQ(switcher->setEnabled(1, true), 0);
    EXPECT_FALSE(stdfs::exists(record()));

    bindings->unreadable = true;
    // The fake's remove would succeed here, so the -1 comes from the unknown state alone: the
    // setter refuses where the getter answers on.
    EXPECT_EQ(switcher->setEnabled(1, false), -1);
    EXPECT_TRUE(switcher->isEnabled(1)) << "unknown reads as on";
}

TEST_F(Switcher, AnUnwritableRecordMeansNoChange) {
    stdfs::create_directories(data / "blocked");
    X11SystemSwitcher blocked(std::make_unique<FakeBindings>(), data / "blocked" / "file", "O");
    // A plain file where the data folder should be, so no record can be created beneath it. The
    // fake would allow the removal, which makes the missing record the only reason for -1.
    std::ofstream(data / "blocked" / "file") << "not a folder";
    EXPECT_EQ(blocked.setEnabled(1, false), -1);
    EXPECT_TRUE(blocked.isEnabled(1));
}

TEST_F(Switcher, ADamagedRecordIsKeptAsideAndNeverApplied) {
    // In order: cut-off JSON, an array instead of an object, another manager's name under this
    // manager's file name, version 2, and hot key 7, which is not one of the switcher's.
    for (const char* damaged :
         {"{", "[]", "{\"version\":1,\"manager\":\"Metacity\",\"removed\":{}}",
          "{\"version\":2,\"manager\":\"openbox\",\"removed\":{\"1\":{}}}",
          "{\"version\":1,\"manager\":\"openbox\",\"removed\":{\"7\":{}}}"}) {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the switcher looks. One switcher serves all rounds, so it has to read the record at the
        // call, not just once when built.
        std::ofstream(record()) << damaged;
        bindings->calls.clear();
        EXPECT_EQ(switcher->setEnabled(1, true), 0) << damaged;
        EXPECT_TRUE(bindings->calls.empty()) << damaged;
        // Each round replaces the copy set aside by the round before.
        EXPECT_EQ(readText(data / "system-switcher-openbox.json.damaged"), damaged);
        EXPECT_FALSE(stdfs::exists(record()));
    }
}

TEST_F(Switcher, ARecordOfAnotherManagerIsKeptAndNotApplied) {
    const auto other = data / "system-switcher-metacity.json";
    const std::string text =
        "{\"version\":1,\"manager\":\"Metacity\",\"removed\":{\"1\":{\"k\":1}}}";
    std::ofstream(other) << text;
    EXPECT_EQ(switcher->setEnabled(1, false), 0);
    EXPECT_EQ(switcher->setEnabled(1, true), 0);
    EXPECT_EQ(readText(other), text);
    // The restored value is the one just removed, not {"k":1} from the other manager's file.
    EXPECT_EQ(bindings->calls, (std::vector<std::string>{"remove 1", "restore 1 {\"hotKey\":1}"}));
}

TEST(SystemSwitcherWithoutBindings, HasNoFunctionsAndSaysWhatToUnbindByHand) {
    testing::TemporaryDirectory data;
    // The empty optional stands for no manager detected.
    for (const std::optional<std::string>& manager :
         {std::optional<std::string>("KWin"), std::optional<std::string>("Enlightenment"),
          std::optional<std::string>()}) {
        X11SystemSwitcher switcher(nullptr, data.path(), manager);
        EXPECT_FALSE(switcher.canControl());
        EXPECT_FALSE(switcher.lookup("CGSSetSymbolicHotKeyEnabled").has_value());
        EXPECT_FALSE(switcher.lookup("CGSIsSymbolicHotKeyEnabled").has_value());
        EXPECT_NE(switcher.unbindByHand().find("Alt+Tab"), std::string::npos);
        // KWin is the one name that is translated for the user, to KDE; Enlightenment appears as
        // given.
        const std::string named = !manager             ? "No window manager"
                                  : *manager == "KWin" ? "KDE"
                                                       : *manager;
        EXPECT_NE(switcher.unbindByHand().find(named), std::string::npos)
            << switcher.unbindByHand();
    }
    X11SystemSwitcher controlled(std::make_unique<FakeBindings>(), data.path(), "Openbox");
    EXPECT_TRUE(controlled.unbindByHand().empty());
    // any_cast needs the exact function type and throws on an empty value, so these lines also
    // check that both names resolve.
    auto setter = std::any_cast<privatefunctions::CGSSetSymbolicHotKeyEnabled>(
        controlled.lookup("CGSSetSymbolicHotKeyEnabled"));
    auto getter = std::any_cast<privatefunctions::CGSIsSymbolicHotKeyEnabled>(
        controlled.lookup("CGSIsSymbolicHotKeyEnabled"));
    // The functions take no switcher, yet act on the controlled one: turning 1 off is seen by the
    // getter and leaves 2 on.
    EXPECT_EQ(setter(1, false), 0);
    EXPECT_FALSE(getter(1));
    EXPECT_TRUE(getter(2));
    EXPECT_EQ(setter(3, false), -1) << "only the switcher's hot keys";
    EXPECT_EQ(setter(1, true), 0);
}

} // namespace
} // namespace ferrow::platform::x11
