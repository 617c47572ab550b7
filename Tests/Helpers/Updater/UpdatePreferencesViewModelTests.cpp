/*
 * Exercises the preferences model from three sides. Over the in-memory stub, with a fixed clock,
 * it checks how the last check's date is formatted; over the real service with a fake engine, it
 * checks that settings go to storage and engine in order and that results come back as text and
 * announcements. The last table checks the user messages on their own. In the engine tests control
 * goes from the model through the service into a journal, and back only when a row makes the fake
 * engine report.
 */
#include "Helpers/Updater/StubUpdaterService.h"
#include "Helpers/Updater/UpdatePreferencesViewModel.h"
#include "Helpers/Updater/UpdaterErrorMessage.h"
#include "Tests/Support/FakeUpdateController.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace palem {
namespace {

using ferrow::platform::Date;
using ferrow::testing::FakeUpdateController;
using ferrow::testing::JournalUserDefaults;
using Err = UpdaterError;
using Journal = std::vector<std::string>;
using O = UpdateCheckOrigin;

const Date t0 = Date::fromSecondsSince1970(1'700'000'000); // 2023-11-14 22:13:20 UTC

struct DateCase {
    const char* locale;
    const char* timeZone;
    // Computed from 22:13:20 UTC: Berlin in November is one hour ahead and gives 23:13, Tokyo is
    // nine ahead and gives 07:13 on the next day.
    std::string expected;
};

void PrintTo(const DateCase& c, std::ostream* out) {
    *out << c.locale << " " << c.timeZone;
}

class LastCheckedDate : public ::testing::TestWithParam<DateCase> {};

TEST_P(LastCheckedDate, IsTheMediumDateAndShortTimeOfTheLocaleAndZone) {
    StubUpdaterService stub([] { return t0; });
    UpdatePreferencesViewModel model(stub, {GetParam().locale, GetParam().timeZone});
    // The same model is asked before and after the check, so it must read the service anew each
    // time rather than keep its first answer.
    EXPECT_EQ(model.lastCheckedDescription(), "Never");
    stub.checkForUpdates();
    EXPECT_EQ(model.lastCheckedDescription(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, LastCheckedDate,
                         ::testing::Values(DateCase{"en_US", "UTC", "Nov 14, 2023, 10:13\u202fPM"},
                                           DateCase{"de_DE", "UTC", "14.11.2023, 22:13"},
                                           DateCase{"en_GB", "Europe/Berlin", "14 Nov 2023, 23:13"},
                                           DateCase{"en_GB", "Asia/Tokyo", "15 Nov 2023, 07:13"},
                                           // An unknown zone reads as GMT.
                                           DateCase{"en_GB", "Not/AZone", "14 Nov 2023, 22:13"}));

TEST(LastCheckedDate, ALocaleThatCannotBeReadIsTheCurrentOne) {
    StubUpdaterService stub([] { return t0; });
    stub.checkForUpdates();
    // This text depends on the machine's own locale, so the unreadable names are compared with it
    // rather than with a literal.
    const auto current = UpdatePreferencesViewModel(stub, {"", "UTC"}).lastCheckedDescription();
    EXPECT_NE(current, "Never");
    for (const char* locale : {"not a locale", "@@@"})
        EXPECT_EQ(UpdatePreferencesViewModel(stub, {locale, "UTC"}).lastCheckedDescription(),
                  current)
            << locale;
    // Names ICU reads but has no data for get its root formats.
    for (const char* locale : {"\xff\xfe", "zz_ZZ"})
        EXPECT_EQ(UpdatePreferencesViewModel(stub, {locale, "UTC"}).lastCheckedDescription(),
                  "Nov 14, 2023, 22:13")
            << locale;
}

// The model over the real service and a fake engine, as the Updates pane has it.
struct Rig {
    // Subscribes before starting, so announcements during start() would count, and clears only the
    // journal afterwards: a test sees just the entries it causes itself.
    Rig() : model(service, {"en_GB", "UTC"}) {
        changes = model.objectWillChange.sink([this] { ++announced; });
        service.start();
        journal.clear();
    }

    // Members are built in this order. The service is handed the journal, the defaults and the
    // controller pointer and reads `now` through its clock, so these stand above it, and the
    // model, which needs the service, below.
    Journal journal;
    JournalUserDefaults defaults{journal};
    Date now = t0;
    // Null at first and handed to the factory; the tests dereference it only after the constructor
    // has started the service.
    FakeUpdateController* controller = nullptr;
    FrameworkUpdaterService service{{.appcastURL = "https://updates.example/ferrow.xml",
                                     .publicEdDSAKey = "",
                                     .checkInterval = 3600,
                                     .automaticDownload = true,
                                     .userAgent = "",
                                     .minimumMacOSVersion = std::nullopt},
                                    defaults,
                                    ferrow::testing::fakeControllerFactory(journal, controller),
                                    [this] { return now; }};
    UpdatePreferencesViewModel model;
    int announced = 0;
    ferrow::platform::AnyCancellable changes;
};

TEST(UpdatePreferencesViewModel, TheSwitchIsTheStoredKeyWrittenBeforeTheEngine) {
    Rig rig;
    EXPECT_FALSE(rig.model.automaticallyChecks());
    // True comes first because the model starts at false, so both passes are real changes and
    // `announced` ends at exactly 2.
    for (const bool checks : {true, false}) {
        rig.journal.clear();
        rig.model.setAutomaticallyChecks(checks);
        const std::string value = checks ? "true" : "false";
        // Vectors compare in order, so the entry for the stored key must precede the one for the
        // engine.
        EXPECT_EQ(rig.journal, (Journal{"defaults PalemUpdater.automaticallyChecks=" + value,
                                        "checksAutomatically=" + value}));
        EXPECT_EQ(rig.model.automaticallyChecks(), checks);
    }
    EXPECT_EQ(rig.announced, 2);
}

TEST(UpdatePreferencesViewModel, ReadingWritesNothing) {
    Rig rig;
    (void)rig.model.automaticallyChecks();
    (void)rig.model.lastCheckedDescription();
    (void)rig.model.errorDescription();
    EXPECT_TRUE(rig.journal.empty());
}

struct CheckNowCase {
    const char* what;
    // Plays the engine's answer; it gets the clock as well, so a row can let time pass before
    // reporting.
    std::function<void(FakeUpdateController&, Date&)> engine;
    std::string lastChecked;
    std::optional<std::string> error;
};

void PrintTo(const CheckNowCase& c, std::ostream* out) {
    *out << c.what;
}

class CheckNow : public ::testing::TestWithParam<CheckNowCase> {};

TEST_P(CheckNow, LastCheckedReadsTheEndOfASuccessfulCheckOnly) {
    const auto& c = GetParam();
    Rig rig;
    rig.model.checkNow();
    EXPECT_EQ(rig.journal, (Journal{"checkForUpdates"}));
    // Nothing moves while the check is only asked for.
    EXPECT_EQ(rig.model.lastCheckedDescription(), "Never");
    // Counted after checkNow(), so its own announcements cannot satisfy the last assertion. A row
    // may report more than once, hence greater than rather than an exact number.
    const int before = rig.announced;
    c.engine(*rig.controller, rig.now);
    EXPECT_EQ(rig.model.lastCheckedDescription(), c.lastChecked);
    EXPECT_EQ(rig.model.errorDescription(), c.error);
    EXPECT_GT(rig.announced, before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CheckNow,
    ::testing::Values(
        CheckNowCase{"nothing new",
                     [](FakeUpdateController& engine, Date& now) {
                         // 22:13:20 plus 90 seconds is 22:14:50, shown as 22:14. Had the date been
                         // taken when the check was asked for, it would read 22:13.
                         now = now.addingSeconds(90);
                         engine.noUpdate(O::user);
                     },
                     "14 Nov 2023, 22:14", std::nullopt},
        CheckNowCase{"unreachable",
                     [](FakeUpdateController& engine, Date&) {
                         engine.networkFailure(O::user, "Could not resolve host");
                     },
                     "Never", "The update server could not be reached: Could not resolve host"},
        CheckNowCase{"under way", [](FakeUpdateController& engine, Date&) { engine.begin(); },
                     "Never", std::nullopt},
        CheckNowCase{"found, then its download failed",
                     [](FakeUpdateController& engine, Date&) {
                         // Finding an update already ends the check successfully, so the date is
                         // set; the failure that follows touches only the error text.
                         engine.found(O::user, "2.0");
                         engine.bridge->fail(updateEngineErrorDomain,
                                             UpdateEngineErrorCode::signatureInvalid, "");
                     },
                     "14 Nov 2023, 22:13", userMessage({Err::SignatureInvalid{}})}));

TEST(UpdatePreferencesViewModel, OverTheInMemoryUpdaterCheckNowRecordsAtOnce) {
    StubUpdaterService stub([] { return t0; });
    UpdatePreferencesViewModel model(stub, {"en_GB", "UTC"});
    model.checkNow();
    EXPECT_EQ(model.lastCheckedDescription(), "14 Nov 2023, 22:13");
    EXPECT_EQ(model.errorDescription(), std::nullopt);
}

struct MessageCase {
    Err error;
    std::string expected;
};

class ErrorMessage : public ::testing::TestWithParam<MessageCase> {};

TEST_P(ErrorMessage, SaysWhatFailedWithTheEnginesWords) {
    // Network and unknown errors carry the engine's text after a colon, as in "The update failed:
    // feed is not XML"; the other four have a fixed sentence.
    EXPECT_EQ(userMessage(GetParam().error), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ErrorMessage,
    ::testing::Values(
        MessageCase{{Err::Network{"timed out"}},
                    "The update server could not be reached: timed out"},
        MessageCase{{Err::Network{""}}, "The update server could not be reached."},
        MessageCase{{Err::Unknown{"feed is not XML"}}, "The update failed: feed is not XML"},
        MessageCase{{Err::Unknown{""}}, "The update failed."},
        MessageCase{{Err::SignatureInvalid{}},
                    "The update's signature is not valid, so it was not installed."},
        MessageCase{{Err::GatekeeperRejection{}},
                    "The downloaded update is not a complete build of this app, so it was not "
                    "installed."},
        MessageCase{{Err::InsufficientPrivileges{}},
                    "The app's folder cannot be written, so the update cannot be installed."},
        MessageCase{{Err::MinimumOSNotMet{}}, "The update needs a newer system than this one."}));

} // namespace
} // namespace palem
