/*
 * Checks the view model that asks whether updates may be installed automatically: its wording,
 * what it stores and when it stops asking. An answer becomes two stored keys, and a later model or
 * updater service learns of it through the defaults alone. Where the order of writes or calls
 * counts, the defaults and the fake controller append text lines to one journal, which the tests
 * then compare.
 */
#include "Helpers/Updater/FirstRunConsentViewModel.h"
#include "Helpers/Updater/UpdaterDefaultsKeys.h"
#include "Tests/Support/FakeUpdateController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace palem {
namespace {

using ferrow::testing::JournalUserDefaults;
using Journal = std::vector<std::string>;

TEST(FirstRunConsentViewModel, TextsJoinTheAppNameWithNothingBetween) {
    ferrow::platform::InMemoryUserDefaults defaults;
    // The empty name shows that no space is trimmed: the title then has two spaces between "Keep"
    // and "up".
    for (const std::string name : {"Ferrow", "", "Ä b"}) {
        FirstRunConsentViewModel model(defaults, name);
        EXPECT_EQ(model.title(), "Keep " + name + " up to date automatically?");
        EXPECT_EQ(model.body(), name + " can check for updates in the background and install "
                                       "them the next time you quit the app. You can change this "
                                       "later in Settings.");
    }
    FirstRunConsentViewModel model(defaults, "Ferrow");
    EXPECT_EQ(model.declineLabel(), "No");
    EXPECT_EQ(model.acceptLabel(), "Yes, Automatically");
}

TEST(FirstRunConsentViewModel, EachAnswerIsWrittenThenMarkedAnswered) {
    for (const bool answer : {false, true}) {
        SCOPED_TRACE(answer);
        Journal journal;
        JournalUserDefaults defaults(journal);
        FirstRunConsentViewModel model(defaults, "Ferrow");
        EXPECT_TRUE(model.shouldShow());
        model.acceptOrDecline(answer);
        // The choice has to come first: if the program stopped between the two writes, the
        // question would be asked again, not counted as answered with no choice stored.
        EXPECT_EQ(journal, (Journal{std::string("defaults PalemUpdater.automaticallyChecks=") +
                                        (answer ? "true" : "false"),
                                    "defaults PalemUpdater.firstRunConsentRecorded=true"}));
        EXPECT_FALSE(model.shouldShow());
        // A fresh model over the same defaults does not ask again.
        EXPECT_FALSE(FirstRunConsentViewModel(defaults, "Ferrow").shouldShow());
    }
}

TEST(FirstRunConsentViewModel, OnlyAStoredTrueCountsAsAnswered) {
    struct Row {
        std::optional<ferrow::platform::DefaultsValue> stored;
        bool shows;
    };
    // The number 1 and a text are not converted to true, so the question still shows, just as for
    // a stored false or no entry.
    for (const auto& row : {Row{std::nullopt, true}, Row{true, false}, Row{false, true},
                            Row{std::string("yes"), true}, Row{std::int64_t{1}, true}}) {
        ferrow::platform::InMemoryUserDefaults defaults;
        if (row.stored)
            defaults.setObject(UpdaterDefaultsKey::firstRunConsentRecorded, *row.stored);
        EXPECT_EQ(FirstRunConsentViewModel(defaults, "Ferrow").shouldShow(), row.shows);
    }
}

TEST(FirstRunConsentViewModel, ANoKeepsAServiceStartedLaterFromChecking) {
    Journal journal;
    JournalUserDefaults defaults(journal);
    FirstRunConsentViewModel(defaults, "Ferrow").acceptOrDecline(false);
    ferrow::testing::FakeUpdateController* controller = nullptr;
    FrameworkUpdaterService service({}, defaults,
                                    ferrow::testing::fakeControllerFactory(journal, controller));
    // Drops the two writes of the answer, so that front() is the first thing the service tells the
    // controller.
    journal.clear();
    service.start();
    EXPECT_EQ(journal.front(), "checksAutomatically=false");
    EXPECT_FALSE(service.automaticallyChecks());
}

} // namespace
} // namespace palem
