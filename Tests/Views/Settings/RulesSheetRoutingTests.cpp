// The rule sheet as the routing opens it: the delegate over the simulated desktop with its own
// routing, settings store and learning service, and the settings window built for a rule request.
#include "Views/Settings/RulesRuleSheet.h"

#include "Engine/Settings/RulesSettingsModel.h"
#include "PalemDesign/Settings/PalemSettingsShell.h"
#include "Store/JSONHabitStore.h"
#include "Tests/Support/ViewTesting.h"
#include "Tests/Views/App/AppDelegateScene.h"
#include "Views/Settings/RulesAppChips.h"
#include "Views/Settings/RulesAppChooser.h"
#include "Views/Settings/RulesPreviewBox.h"
#include "Views/Settings/RulesRuleRow.h"
#include "Views/Settings/RulesSettingsView.h"
#include "Views/Settings/RulesSuggestionRow.h"
#include "Views/Settings/SettingsModels.h"
#include "Views/Settings/SettingsWindow.h"
#include "Views/Settings/SettingsWindowSections.h"
#include "Views/Shared/AppRouter.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <vector>

namespace ferrow {
namespace {

const AppRef mail{"com.apple.mail", "Mail"};
const AppRef notes{"com.apple.Notes", "Notes"};

class RulesSheetRouting : public testing::AppDelegateScene {
protected:
    // The delegate is a member of the base scene, so it is let go here, while the rest of the
    // scene still exists. Deferred deletes are then delivered by hand, so widgets released with
    // deleteLater do not linger into the next test.
    ~RulesSheetRouting() override {
        delegate.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Onboarding and the routing choice are set before launch(), so the delegate starts with them.
    // Tests that need stored habits must write them before calling this.
    void start() {
        storeOnboarded(true);
        usesOwnRouting = true;
        launch();
        settle();
        pump();
    }

    // The cast is unchecked. It relies on usesOwnRouting having been set before the launch, so
    // that the delegate's router really is an AppRouter.
    AppRouter& appRouter() { return static_cast<AppRouter&>(delegate->router()); }
    SettingsWindow* window() { return appRouter().settingsView(); }
    // Null while no settings window is open, and also while another section's pane is showing.
    RulesSettingsView* pane() {
        return window() ? qobject_cast<RulesSettingsView*>(window()->shell().pane()) : nullptr;
    }
    // Searches the whole tree below the window, not just the pane's own pointer, so a duplicate or
    // left-over sheet is counted too. The window must be open.
    std::vector<RulesRuleSheet*> sheets() {
        auto found = window()->findChildren<RulesRuleSheet*>();
        return {found.begin(), found.end()};
    }
    void select(SettingsSection section) {
        window()->shell().setSelection(sidebarIndex(section));
        pump();
    }
    // processEvents() does not deliver these deferred deletes by itself, so they are sent
    // explicitly. Three rounds let work posted by one round run in the next.
    void pump() {
        for (int i = 0; i < 3; ++i) {
            settle();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }
};

TEST_F(RulesSheetRouting, ARuleRequestShowsItsDraftOnceAndTheDraftOutlivesTheWindowsChanges) {
    start();
    AppRule request;
    // This id is followed from the request to the sheet, the model's draft and finally the stored
    // rule, which shows that one draft is carried through.
    request.id = platform::UUID::random();
    request.app = mail;
    request.alwaysNext = {notes};
    delegate->router().editRule(request);
    pump();

    ASSERT_NE(pane(), nullptr) << "the window opens on Rules";
    ASSERT_EQ(sheets().size(), 1u) << "one sheet for the request";
    // The pointer is kept so that the later checks compare identity: a rebuilt sheet with the same
    // contents would fail them.
    auto* sheet = pane()->ruleSheet();
    ASSERT_EQ(sheets().front(), sheet);
    EXPECT_EQ(sheet->draftID(), request.id);
    EXPECT_EQ(sheet->chooser()->app(), mail);
    EXPECT_EQ(sheet->alwaysNextChips()->apps(), std::vector<AppRef>{notes});
    EXPECT_FALSE(sheet->deleteButton()->isVisible()) << "a prefilled rule is not stored yet";
    ASSERT_NE(sheet->windowHandle(), nullptr);
    EXPECT_EQ(sheet->windowHandle()->transientParent(), window()->window()->windowHandle());

    // The change has nothing to do with rules, yet it reaches every observer of the settings. The
    // open sheet must not be rebuilt for it.
    settings().update([](FerrowSettings& stored) { stored.showMenuBarIcon = false; });
    pump();
    EXPECT_EQ(sheets(), std::vector<RulesRuleSheet*>{sheet}) << "a settings change keeps it";

    window()->window()->showMinimized();
    pump();
    window()->window()->showNormal();
    pump();
    EXPECT_EQ(sheets(), std::vector<RulesRuleSheet*>{sheet}) << "a minimise keeps it";
    // The draft is held by the window's rules model and not by the pane, which is why it can
    // outlast the pane below.
    EXPECT_EQ(window()->models().rules().draft()->id, request.id);

    // Leaving the section destroys the pane and its sheet, so the old sheet pointer must not be
    // used after this. Coming back builds a new sheet from the model's draft, and the pointer is
    // read again.
    select(SettingsSection::general);
    EXPECT_TRUE(sheets().empty()) << "the sheet goes with its pane";
    select(SettingsSection::rules);
    ASSERT_EQ(sheets().size(), 1u) << "the draft is shown again, once";
    sheet = pane()->ruleSheet();
    EXPECT_EQ(sheet->draftID(), request.id);
    ASSERT_NE(sheet->windowHandle(), nullptr);
    EXPECT_EQ(sheet->windowHandle()->transientParent(), window()->window()->windowHandle())
        << "a sheet of the settings window, also when its pane was built with the draft";

    // Return accepts the sheet: it closes, and the rule is stored under the request's own id with
    // its chips intact.
    QTest::keyClick(sheet, Qt::Key_Return);
    pump();
    EXPECT_TRUE(sheets().empty());
    ASSERT_EQ(settings().current().rules.size(), 1u);
    EXPECT_EQ(settings().current().rules.front().id, request.id);
    EXPECT_EQ(settings().current().rules.front().alwaysNext, std::vector<AppRef>{notes});
    ASSERT_EQ(pane()->ruleRows().size(), 1u);
}

TEST_F(RulesSheetRouting, ASecondShowingOfTheWindowOpensNoSecondSheet) {
    start();
    // An empty optional still asks for a sheet, but for a new rule with nothing filled in.
    delegate->router().editRule(std::nullopt);
    pump();
    ASSERT_EQ(sheets().size(), 1u);
    auto* sheet = sheets().front();
    sheet->reject();
    pump();
    EXPECT_TRUE(sheets().empty());

    // Hiding and showing delivers a second show to the same window. If the request were taken at
    // each show, the dismissed sheet would come back here.
    window()->window()->hide();
    pump();
    window()->window()->show();
    pump();
    EXPECT_TRUE(sheets().empty()) << "a request is taken once for the window's life";
    EXPECT_EQ(window()->models().rules().draft(), std::nullopt);
}

// Habits learned in an earlier run, read by the application's own learning service.
TEST_F(RulesSheetRouting, LearnedHabitsAreSuggestedInThePane) {
    // The store is written before start(), because the learning service has to find the habits
    // when it comes up. Nine switches from Mail to Notes are enough for one suggestion.
    auto data = HabitData::fresh(dates.now());
    data.transitions[mail.bundleID][notes.bundleID] = 9;
    JSONHabitStore(directory / "data").save(data);
    start();
    delegate->router().openSettings(SettingsSection::rules);
    pump();
    ASSERT_NE(pane(), nullptr);
    ASSERT_EQ(pane()->suggestionRows().size(), 1u);
    auto* row = pane()->suggestionRows().front();
    // Not installed here: the apps are named by their bundle identifiers.
    EXPECT_EQ(row->sentenceLabel()->accessibleName(),
              "In com.apple.mail: com.apple.Notes always second");
    // Adding the suggestion turns it into a stored rule, and the same habit is then no longer
    // offered.
    QTest::mouseClick(row->addButton(), Qt::LeftButton);
    pump();
    ASSERT_EQ(settings().current().rules.size(), 1u);
    EXPECT_TRUE(pane()->suggestionRows().empty());
}

} // namespace
} // namespace ferrow
