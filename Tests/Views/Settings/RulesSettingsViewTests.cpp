// The Rules pane and its rule sheet over the real settings store and the real learning service
// with crafted habits, the installed apps handed out by a fake listing, driven by mouse and keys.
#include "Views/Settings/RulesSettingsView.h"

#include "Engine/Learning/LearningService.h"
#include "Engine/Settings/RulesSettingsModel.h"
#include "Foundation/MainQueue.h"
#include "Helpers/InMemory/InMemoryHabitStore.h"
#include "PalemDesign/Components/PalemToggle.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Settings/PalemAppPickerSheet.h"
#include "PalemDesign/Settings/PalemSettingsNote.h"
#include "Store/SettingsStore.h"
#include "Tests/Support/Backdrop.h"
#include "Tests/Support/FakeAppListing.h"
#include "Tests/Support/QueueDriver.h"
#include "Tests/Support/TestDateProvider.h"
#include "Tests/Support/ViewModelHarness.h"
#include "Tests/Support/ViewTesting.h"
#include "Views/Settings/AddAppChip.h"
#include "Views/Settings/AppChip.h"
#include "Views/Settings/AppChipFlow.h"
#include "Views/Settings/ChoicePicker.h"
#include "Views/Settings/RulesAppChips.h"
#include "Views/Settings/RulesAppChooser.h"
#include "Views/Settings/RulesPreviewBox.h"
#include "Views/Settings/RulesRuleRow.h"
#include "Views/Settings/RulesRuleSheet.h"
#include "Views/Settings/RulesSuggestionRow.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace ferrow {
namespace {

using testing::Backdrop;

// The width the settings window leaves its panes beside the sidebar.
constexpr int paneWidth = 520;

// In byte order the capitalised identifiers come before com.apple.mail, while by name the order is
// Mail, Music, Notes, Safari. Some expectations below depend on one order or the other, so a
// renamed app can change which result is right.
const AppRef mail{"com.apple.mail", "Mail"};
const AppRef safari{"com.apple.Safari", "Safari"};
const AppRef notes{"com.apple.Notes", "Notes"};
const AppRef music{"com.apple.Music", "Music"};

// Each call draws a fresh random id, so two rules built from the same arguments are not the same
// rule. Tests keep the returned value and compare the stored one with it. Fields not set here keep
// AppRule's defaults, and several tests count on a rule being enabled that way.
AppRule ruleFor(AppRef app, std::vector<AppRef> alwaysNext = {}, std::vector<AppRef> hidden = {}) {
    AppRule rule;
    rule.id = platform::UUID::random();
    rule.app = std::move(app);
    rule.alwaysNext = std::move(alwaysNext);
    rule.hidden = std::move(hidden);
    return rule;
}

} // namespace

// GoogleTest finds PrintTo by argument-dependent lookup, which does not look into an unnamed
// namespace nested in the type's own. That is why the unnamed namespace is closed before this
// function and opened again after it.
void PrintTo(const AppRef& app, std::ostream* out) {
    *out << app.bundleID << " (" << app.name << ")";
}

namespace {

// The same text the pane puts into the object names of a rule's widgets, as in
// settings.rules.rule.<id>.
QString idText(const AppRule& rule) {
    return QString::fromStdString(rule.id.uuidString());
}

// Switches from `from` to each target, as often as given: enough evidence to suggest the first.
HabitData habits(const std::vector<std::pair<AppPair, double>>& counts) {
    // The same instant the fixture's date provider starts from, so the crafted habits have no age
    // when the learning service loads them.
    auto data = HabitData::fresh(Date::fromSecondsSince1970(1'700'000'000));
    // Counts are assigned, not added up: a pair listed twice keeps its last count.
    for (const auto& [pair, count] : counts)
        data.transitions[pair.from][pair.to] = count;
    return data;
}

// Builds the pane on its real model and services, with the store, app listing, dates and main
// queue under the test's control. A test calls open() once, acts through the helpers, which pump
// afterwards, and then reads the widgets, the model's draft or the stored rules.
class RulesPane : public ::testing::Test {
protected:
    // The apps are deliberately usable as an unsorted list: Safari comes before Music here, so a
    // test that expects Music first proves that the picker sorts by name.
    RulesPane() { listing.apps = {{mail, true}, {notes, false}, {safari, true}, {music, false}}; }
    // The widgets hold a reference to the model, and the model to the services, so they are torn
    // down in that order. Deletions still posted are then delivered while the settings, queue and
    // listing members are alive.
    ~RulesPane() override {
        window.reset();
        model.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Rules and habits have to be in place before the model is built, so that the pane starts out
    // from them. Without habits the store is handed an empty optional.
    void open(std::vector<AppRule> rules = {}, std::optional<HabitData> learned = std::nullopt) {
        settings.update([&](FerrowSettings& stored) { stored.rules = std::move(rules); });
        learning = std::make_unique<LearningService>(
            std::make_unique<InMemoryHabitStore>(std::move(learned)), settings, dates,
            platform::Calendar("UTC"));
        // The model gets references and a raw pointer to fixture members and owns none of them, so
        // they must outlive it.
        model = std::make_unique<RulesSettingsModel>(
            RulesSettingsModel::Dependencies{.settings = settings,
                                             .learning = *learning,
                                             .appList = listing,
                                             .mainQueue = queue,
                                             .refresh = &learningChanges});
        window = std::make_unique<Backdrop>();
        pane = new RulesSettingsView(*model);
        // Adding the pane to the layout makes it a child of the window, which from then on deletes
        // it.
        window->layout()->addWidget(pane);
        window->resize(paneWidth, window->sizeHint().height());
        window->show();
        pump();
        // Taken last, so that writes() leaves out the write that stored the starting rules and
        // whatever opening the pane caused.
        writesBefore = defaults.writes;
    }

    // Lets queued work, deferred deletions and Qt events settle. One kind can post another, such
    // as a queue job that rebuilds rows and leaves the old ones to deleteLater(), so the sequence
    // runs three times. The deferred deletions are sent explicitly because processEvents() alone
    // does not deliver them outside a running event loop.
    void pump() {
        for (int i = 0; i < 3; ++i) {
            testing::runUntilIdle(queue);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    // Returns a copy, so a test can keep it as a snapshot while the settings go on changing.
    std::vector<AppRule> stored() const { return settings.current().rules; }
    int writes() const { return defaults.writes - writesBefore; }

    // Null while no sheet is open. Tests ask again after each step that may close or replace the
    // sheet instead of keeping the pointer.
    RulesRuleSheet* sheet() const { return pane->ruleSheet(); }
    const std::vector<RulesRuleRow*>& ruleRows() const { return pane->ruleRows(); }
    const std::vector<RulesSuggestionRow*>& suggestionRows() const {
        return pane->suggestionRows();
    }
    // Searches all descendants by object name. A miss records a failure but still returns null, so
    // a caller that dereferences the result needs its own ASSERT_NE.
    template <typename T> T* find(const QString& name) const {
        auto* found = pane->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QWidget* suggestionsSection() const {
        return find<QWidget>(QStringLiteral("settings.rules.suggestions"));
    }

    // The ASSERT macros return from this helper only. After a failed check the test itself runs
    // on, which is why tests assert the sheet or picker again before they use it.
    void click(QAbstractButton* button) {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible()) << button->objectName();
        QTest::mouseClick(button, Qt::LeftButton);
        pump();
    }
    void flip(palem::PalemToggle* toggle) {
        ASSERT_NE(toggle, nullptr);
        // Aims at the drawn switch, not at the middle of the widget, because the widget's area
        // also covers its label.
        QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->switchRect().center().toPoint());
        pump();
    }
    void key(QWidget* target, Qt::Key pressed) {
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, pressed);
        pump();
    }
    // Answers every catalogue scan still waiting (the pane's and the sheet's).
    void answerCatalogue() {
        // Fails when nothing waits, which would mean the listing answered at once and the test
        // never saw the state before the catalogue.
        ASSERT_GT(listing.pendingCount(), 0u);
        // Always answers the scan at index 0; the loop ends because an answered scan leaves the
        // pending list and the next one moves up.
        while (listing.pendingCount() > 0)
            listing.answer(0, listing.apps);
        pump();
    }
    void addRule() { click(find<QPushButton>(QStringLiteral("settings.rules.add"))); }

    // Clicks the picker's row of each app in turn, then Done.
    void pick(palem::PalemAppPickerSheet* picker, const std::vector<AppRef>& apps,
              bool done = true) {
        // Each click toggles its row's tick, so naming an app that is already ticked unticks it.
        // With done set to false the picker stays open and its selection can be read between
        // clicks.
        ASSERT_NE(picker, nullptr) << "no picker open";
        auto* list = picker->list();
        for (const auto& app : apps) {
            // Read anew for every app, since the previous click may have changed what the list
            // shows.
            const auto rows = picker->visibleItems();
            const auto at = std::find_if(rows.begin(), rows.end(), [&](const auto& row) {
                return row.id == QString::fromStdString(app.bundleID);
            });
            ASSERT_NE(at, rows.end()) << app.bundleID;
            // The position in visibleItems() serves as the row in the list's model, so the two
            // must keep the same order.
            const auto index = list->model()->index(int(at - rows.begin()), 0);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(index).center());
            pump();
        }
        if (done)
            click(picker->doneButton());
    }
    // Goes the whole way through the chooser: open its picker, tick one app, press Done. The
    // picker is fetched after the click because it exists only once the chooser has opened it.
    void choose(const AppRef& app) {
        ASSERT_NE(sheet(), nullptr);
        click(sheet()->chooser());
        pick(sheet()->chooser()->picker(), {app});
    }

    // Members are declared so that each comes after what it refers to: the settings need the
    // defaults, the queue its clock, the model the service. C++ destroys them in reverse, which
    // keeps every reference valid to the end.
    testing::CountingUserDefaults defaults;
    SettingsStore settings{defaults};
    testing::FakeAppListing listing;
    platform::TestClock clock;
    platform::MainQueue queue{clock};
    testing::TestDateProvider dates{Date::fromSecondsSince1970(1'700'000'000)};
    platform::PassthroughSubject<void> learningChanges;
    std::unique_ptr<LearningService> learning;
    std::unique_ptr<RulesSettingsModel> model;
    std::unique_ptr<Backdrop> window;
    // Owned by the window once it is in the layout. A test that deletes the pane must set this
    // again before it calls sheet(), ruleRows() or find(), which all go through it.
    RulesSettingsView* pane = nullptr;
    int writesBefore = 0;
};

TEST_F(RulesPane, WithoutRulesTheFirstSectionHoldsOnlyTheAddButton) {
    open();
    EXPECT_TRUE(ruleRows().empty());
    auto* add = find<QPushButton>(QStringLiteral("settings.rules.add"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->text(), "Add Rule\u2026");
    // The explanation of rules is expected to be the first note in the pane, so a note placed
    // before it in the widget tree breaks this check.
    auto notes = pane->findChildren<palem::PalemSettingsNote*>();
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.front()->text(), "A rule changes the order only while you are in that app. "
                                     "Everywhere else your usual order applies.");
    EXPECT_FALSE(suggestionsSection()->isVisible()) << "nothing learned, nothing suggested";
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_EQ(writes(), 0) << "showing the pane writes nothing";
}

TEST_F(RulesPane, AddOpensABlankRuleThatCannotBeSavedUntilAnAppIsChosen) {
    open();
    addRule();
    ASSERT_NE(sheet(), nullptr);
    EXPECT_TRUE(sheet()->isVisible());
    EXPECT_TRUE(sheet()->isModal());
    EXPECT_EQ(sheet()->width(), RulesRuleSheet::sheetWidth);
    EXPECT_EQ(sheet()->chooser()->app(), std::nullopt);
    EXPECT_EQ(sheet()->chooser()->accessibleValue(), "No app chosen");
    EXPECT_EQ(sheet()->arrangePicker()->currentText(), "As usual");
    EXPECT_TRUE(sheet()->alwaysNextChips()->apps().empty());
    EXPECT_TRUE(sheet()->hiddenChips()->apps().empty());
    EXPECT_FALSE(sheet()->tabsFirstSwitch()->isChecked());
    EXPECT_EQ(sheet()->preview()->caption(), "Alt+Tab from this app");
    EXPECT_FALSE(sheet()->saveButton()->isEnabled());
    EXPECT_FALSE(sheet()->deleteButton()->isVisible()) << "a new rule has nothing to delete";

    // Sent to the sheet itself, the way a user would press Return without having focused any
    // field.
    key(sheet(), Qt::Key_Return);
    ASSERT_NE(sheet(), nullptr) << "Return with Save disabled keeps the sheet";
    EXPECT_TRUE(stored().empty());

    choose(safari);
    EXPECT_EQ(sheet()->chooser()->app(), safari);
    EXPECT_EQ(sheet()->chooser()->accessibleValue(), "Safari");
    EXPECT_TRUE(sheet()->saveButton()->isEnabled());
    EXPECT_EQ(sheet()->preview()->caption(), "Alt+Tab from Safari");
    EXPECT_TRUE(stored().empty()) << "the sheet edits a draft until Save";
}

TEST_F(RulesPane, ReturnSavesTheRuleAndItsRowShowsTheSummary) {
    open();
    addRule();
    choose(mail);
    click(sheet()->alwaysNextChips()->flow()->addChip());
    pick(sheet()->alwaysNextChips()->picker(), {safari});
    // Return takes the same path as the Save button, now that an app is chosen and the button is
    // enabled.
    key(sheet(), Qt::Key_Return);

    EXPECT_EQ(sheet(), nullptr) << "saving closes the sheet";
    ASSERT_EQ(stored().size(), 1u);
    const AppRule saved = stored().front();
    EXPECT_EQ(saved.app, mail);
    EXPECT_EQ(saved.alwaysNext, std::vector<AppRef>{safari});
    const auto rows = ruleRows();
    ASSERT_EQ(rows.size(), 1u);
    // Within this test the name now means the row's button and hides the fixture's open(). The
    // button and the switch are separate widgets whose names differ only by the .enabled suffix.
    auto* open = find<QAbstractButton>(QStringLiteral("settings.rules.rule.") + idText(saved));
    ASSERT_NE(open, nullptr);
    // The accessible name joins the app and the summary, so a screen reader gets the whole row
    // from one button.
    EXPECT_EQ(open->accessibleName(), "Mail, " + QString::fromStdString(saved.summary()));
    auto* enabled = find<palem::PalemToggle>(QStringLiteral("settings.rules.rule.") +
                                             idText(saved) + ".enabled");
    ASSERT_NE(enabled, nullptr);
    EXPECT_TRUE(enabled->isChecked());
    EXPECT_EQ(enabled->accessibleName(), "Rule for Mail");
}

TEST_F(RulesPane, EscapeCancelsAndWritesNothing) {
    const auto rule = ruleFor(mail, {safari});
    open({rule});
    click(find<QAbstractButton>(QStringLiteral("settings.rules.rule.") + idText(rule)));
    ASSERT_NE(sheet(), nullptr);
    flip(sheet()->tabsFirstSwitch());
    // Shows that the edit did reach the draft. Without this check, the unchanged store below could
    // just mean that the flip had missed.
    EXPECT_TRUE(model->draft()->tabsFirst);
    key(sheet(), Qt::Key_Escape);
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_EQ(model->draft(), std::nullopt);
    EXPECT_EQ(stored(), std::vector<AppRule>{rule});
    EXPECT_EQ(writes(), 0);

    // The cancelled draft was a rule for Mail, so a chooser without an app proves that nothing of
    // it was carried over.
    addRule();
    ASSERT_NE(sheet(), nullptr) << "a dismissed sheet opens again on a fresh draft";
    EXPECT_EQ(sheet()->chooser()->app(), std::nullopt);
}

TEST_F(RulesPane, ARowOpensItsRuleWithDeleteAndDeleteRemovesIt) {
    const auto first = ruleFor(mail, {safari});
    const auto second = ruleFor(notes, {}, {music});
    open({first, second});
    auto* row = ruleRows().at(1);
    // Anywhere in the label area, also the empty space before the switch.
    auto* button = row->openButton();
    // Two pixels inside the right edge at half height: a button 300 wide and 40 high is hit at
    // (298, 20), well past the end of a short label.
    QTest::mouseClick(button, Qt::LeftButton, {},
                      QPoint(button->width() - 2, button->height() / 2));
    pump();
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(model->draft()->id, second.id);
    EXPECT_EQ(sheet()->chooser()->app(), notes);
    EXPECT_EQ(sheet()->hiddenChips()->apps(), std::vector<AppRef>{music});
    EXPECT_TRUE(sheet()->deleteButton()->isVisible());
    EXPECT_LT(sheet()->deleteButton()->x(), sheet()->cancelButton()->x())
        << "Delete Rule at the leading edge";
    // If Delete were the default button, Return would delete the rule instead of saving it.
    EXPECT_FALSE(sheet()->deleteButton()->isDefault());

    click(sheet()->deleteButton());
    EXPECT_EQ(sheet(), nullptr);
    // The other rule is compared whole, so a delete that also touched its neighbour fails here.
    EXPECT_EQ(stored(), std::vector<AppRule>{first});
    ASSERT_EQ(ruleRows().size(), 1u);
    EXPECT_EQ(ruleRows().front()->rule(), first);
}

TEST_F(RulesPane, TheSwitchWritesOnlyIsEnabledAndOpensNothing) {
    const auto first = ruleFor(mail, {safari});
    const auto second = ruleFor(notes);
    open({first, second});
    auto* row = ruleRows().at(0);
    flip(row->enableSwitch());

    // A copy of the rule with a single field changed. Comparing complete rules shows that the
    // switch altered nothing else and left the second rule alone.
    auto expected = first;
    expected.isEnabled = false;
    EXPECT_EQ(stored(), (std::vector<AppRule>{expected, second}));
    EXPECT_EQ(sheet(), nullptr) << "the switch is not the rule button";
    // The same pointer as before the flip: the refresh after the write updates the existing row
    // and does not build a new one under the user's mouse.
    EXPECT_EQ(ruleRows().at(0), row) << "the row stays in place";
    EXPECT_FALSE(row->enableSwitch()->isChecked());
}

// An '&' in an app name is shown as written: it gives the switch no Alt shortcut.
TEST_F(RulesPane, AnAmpersandInTheAppNameMakesNoMnemonic) {
    const auto rule = ruleFor(AppRef{"org.example.cartoon", "Tom & Jerry"});
    open({rule});
    auto* toggle = ruleRows().at(0)->enableSwitch();
    EXPECT_TRUE(QKeySequence::mnemonic(toggle->text()).isEmpty()) << toggle->text().toStdString();
    EXPECT_EQ(toggle->accessibleName(), "Rule for Tom & Jerry");
    // Qt delivers shortcuts only to the active window, so without this the key press below could
    // pass without testing anything.
    window->activateWindow();
    QTest::keyClick(window.get(), Qt::Key_J, Qt::AltModifier);
    pump();
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(stored(), std::vector<AppRule>{rule}) << "Alt+J flips nothing";
}

TEST_F(RulesPane, ASwitchOfARuleDeletedElsewhereWritesNothing) {
    const auto first = ruleFor(mail);
    open({first});
    auto* row = ruleRows().at(0);
    // Another window removes it; the row is still shown until the queued refresh.
    settings.update([](FerrowSettings& stored) { stored.rules.clear(); });
    // Counted after the removal above, whose own write must not be mistaken for one made by the
    // click.
    const int before = defaults.writes;
    // Clicked directly because flip() pumps before it returns, and the count has to be read while
    // the stale row is still on screen.
    QTest::mouseClick(row->enableSwitch(), Qt::LeftButton, {},
                      row->enableSwitch()->switchRect().center().toPoint());
    EXPECT_EQ(defaults.writes, before);
    pump();
    EXPECT_TRUE(stored().empty());
    EXPECT_TRUE(ruleRows().empty());
}

// Stored as another version or a hand edit left them: taken as they are, one row each.
TEST_F(RulesPane, RulesThatRepeatAnAppOrAnIdEachShowARowAndSaveKeepsOnePerApp) {
    auto first = ruleFor(mail, {safari});
    // Odd in three ways at once: it shares its app with the first rule, lists its own app as
    // always next, and has Notes in both lists.
    auto sameApp = ruleFor(mail, {mail, notes}, {notes});
    auto sameID = ruleFor(music);
    // Two rules with one id. A row looked up by id alone would show the Mail rule in place of this
    // one, which the check of the third row would catch.
    sameID.id = first.id;
    open({first, sameApp, sameID});
    ASSERT_EQ(ruleRows().size(), 3u);
    EXPECT_EQ(ruleRows().at(1)->rule(), sameApp);
    EXPECT_EQ(ruleRows().at(2)->rule(), sameID);
    EXPECT_EQ(writes(), 0) << "showing them repairs nothing";

    // Opens the second of the two Mail rules; its chips prove that the sheet took the clicked rule
    // and not the first one for that app.
    click(ruleRows().at(1)->openButton());
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(sheet()->alwaysNextChips()->apps(), (std::vector<AppRef>{mail, notes}));
    click(sheet()->saveButton());
    const auto rules = stored();
    EXPECT_EQ(std::count_if(rules.begin(), rules.end(),
                            [](const AppRule& rule) { return rule.app == mail; }),
              1)
        << "one rule per app once saved";
    // Compared with the store instead of a fixed number, because what matters is that the rows
    // follow whatever saving left there.
    EXPECT_EQ(ruleRows().size(), rules.size());
}

// The preview as the sheet shows it for a rule, read the way the box reads it aloud.
struct PreviewCase {
    const char* name;
    // Empty stands for "As usual": the mode then comes from the global setting.
    std::optional<ArrangeMode> arrange;
    std::vector<AppRef> alwaysNext;
    bool tabsFirst;
    // Wherever a case sets its own mode, this one differs from it, so a preview that read the
    // wrong source would give another row.
    ArrangeMode global;
    QString row;
};

// Can stay in the unnamed namespace, unlike the AppRef one, because PreviewCase is declared there
// too.
void PrintTo(const PreviewCase& row, std::ostream* out) {
    *out << row.name;
}

class RulesPreview : public RulesPane, public ::testing::WithParamInterface<PreviewCase> {};

TEST_P(RulesPreview, ShowsTheTagsInSwitcherOrder) {
    const auto& row = GetParam();
    auto rule = ruleFor(mail, row.alwaysNext);
    rule.arrange = row.arrange;
    rule.tabsFirst = row.tabsFirst;
    open({rule});
    // Changed after the pane is up, so the preview must follow a global mode that arrives later.
    // The click below pumps the queue.
    settings.update([&](FerrowSettings& stored) { stored.arrange = row.global; });
    click(ruleRows().at(0)->openButton());
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(sheet()->preview()->caption(), "Alt+Tab from Mail");
    EXPECT_EQ(sheet()->preview()->spokenRow(), row.row);
    // The spoken row checks the wording; this checks that the box holds exactly the tags the model
    // worked out.
    EXPECT_EQ(sheet()->preview()->tags(), model->previewTags());
}

// The rows show how tags combine. Adaptive gives Previous, Likely next, Recent. Always-next apps
// go in right after Previous and share one place, as in "Safari Notes". A recent order without
// such apps has no Previous tag, so RecentWithTabs reads "Mail tabs then Recent", while one app
// brings it back: "Previous then Safari then Recent". The last argument turns the case name into
// the test name, so names must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Rules, RulesPreview,
    ::testing::Values(PreviewCase{"AsUsualAdaptive",
                                  std::nullopt,
                                  {},
                                  false,
                                  ArrangeMode::adaptive,
                                  "Previous then Likely next then Recent"},
                      PreviewCase{"TwoAppsSideBySide",
                                  ArrangeMode::adaptive,
                                  {safari, notes},
                                  false,
                                  ArrangeMode::recent,
                                  "Previous then Safari Notes then Likely next then Recent"},
                      PreviewCase{"RecentWithTabs",
                                  ArrangeMode::recent,
                                  {},
                                  true,
                                  ArrangeMode::adaptive,
                                  "Mail tabs then Recent"},
                      PreviewCase{"RecentWithAnApp",
                                  ArrangeMode::recent,
                                  {safari},
                                  false,
                                  ArrangeMode::adaptive,
                                  "Previous then Safari then Recent"},
                      PreviewCase{"AsUsualMostUsed",
                                  std::nullopt,
                                  {notes},
                                  false,
                                  ArrangeMode::mostUsed,
                                  "Previous then Notes then Most used"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RulesPane, TheArrangePickerAndTheTabsSwitchEditTheDraft) {
    open();
    addRule();
    choose(mail);
    auto* picker = sheet()->arrangePicker();
    picker->setFocus();
    // Home jumps to the first choice, which is adaptive. The blank rule started at "As usual", so
    // the draft's mode really changes from empty to a set value.
    QTest::keyClick(picker, Qt::Key_Home);
    pump();
    EXPECT_EQ(model->draft()->arrange, ArrangeMode::adaptive);
    flip(sheet()->tabsFirstSwitch());
    EXPECT_TRUE(model->draft()->tabsFirst);
    // Adaptive keeps its Previous tag behind the tabs, unlike the recent order in the cases above.
    EXPECT_EQ(sheet()->preview()->spokenRow(),
              "Mail tabs then Previous then Likely next then Recent");
    click(sheet()->saveButton());
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored().front().arrange, ArrangeMode::adaptive);
    EXPECT_TRUE(stored().front().tabsFirst);
}

TEST_F(RulesPane, TheTwoChipListsEditAndAnAppMovesBetweenThem) {
    open({ruleFor(mail, {}, {safari, notes})});
    click(ruleRows().at(0)->openButton());
    ASSERT_NE(sheet(), nullptr);
    // Both pointers are used across several edits, so the sheet has to update its chip lists in
    // place.
    auto* always = sheet()->alwaysNextChips();
    auto* hidden = sheet()->hiddenChips();
    EXPECT_NE(hidden->flow()->chip(safari.bundleID), nullptr);
    EXPECT_EQ(hidden->flow()->chip(safari.bundleID)->objectName(),
              "settings.rules.sheet.hidden.chip.com.apple.Safari");
    EXPECT_EQ(always->flow()->addChip()->objectName(), "settings.rules.sheet.alwaysNext.add");

    click(always->flow()->addChip());
    ASSERT_NE(always->picker(), nullptr);
    EXPECT_EQ(always->picker()->selection(), QSet<QString>{}) << "ticked: the list's apps";
    // Clicked as Safari, then Music, yet stored as Music, Safari: the order comes from the picker
    // and not from the clicks.
    pick(always->picker(), {safari, music});
    EXPECT_EQ(model->draft()->alwaysNext, (std::vector<AppRef>{music, safari}))
        << "new apps in the picker's name order";
    // An app may be in one of the two lists only, so adding Safari to always-next took it away
    // here without a click in this list.
    EXPECT_EQ(model->draft()->hidden, std::vector<AppRef>{notes}) << "Safari left never-show";
    EXPECT_EQ(always->apps(), model->draft()->alwaysNext);
    EXPECT_EQ(hidden->apps(), model->draft()->hidden);

    auto* mark = always->flow()->chip(music.bundleID)->removeButton();
    ASSERT_NE(mark, nullptr);
    QTest::mouseClick(mark, Qt::LeftButton);
    pump();
    EXPECT_EQ(model->draft()->alwaysNext, std::vector<AppRef>{safari});
    EXPECT_EQ(always->flow()->chip(music.bundleID), nullptr);
    EXPECT_TRUE(stored().front().alwaysNext.empty()) << "nothing stored before Save";
}

TEST_F(RulesPane, TheChooserHoldsItsPickerToOneApp) {
    open();
    addRule();
    auto* chooser = sheet()->chooser();
    click(chooser);
    auto* picker = chooser->picker();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->selection().isEmpty()) << "no app yet, nothing ticked";
    // Left open after both clicks so that the ticks can be read before Done takes them.
    pick(picker, {safari, notes}, false);
    EXPECT_EQ(picker->selection(), QSet<QString>{"com.apple.Notes"}) << "a second app replaces";
    pick(picker, {notes}, false);
    EXPECT_TRUE(picker->selection().isEmpty()) << "the chosen app again clears";
    // The click on Notes cleared the last tick, so Done is pressed on an empty selection and must
    // leave the draft without an app.
    click(picker->doneButton());
    EXPECT_EQ(model->draft()->app, std::nullopt) << "Done with nothing ticked chooses nothing";

    click(chooser);
    pick(chooser->picker(), {music});
    EXPECT_EQ(model->draft()->app, music);
}

TEST_F(RulesPane, ChoosingAnAppThatIsNeverShownTakesItOutOfThatList) {
    auto rule = ruleFor(mail, {}, {safari, notes});
    open({rule});
    click(ruleRows().at(0)->openButton());
    // Mail is already ticked in the picker, so a single click on Safari replaces it. As the rule's
    // own app, Safari may then no longer be among those it hides.
    choose(safari);
    EXPECT_EQ(model->draft()->app, safari);
    EXPECT_EQ(sheet()->hiddenChips()->apps(), std::vector<AppRef>{notes});
}

// A picker opened before the catalogue answered: its apps show in it, the ticks stay, and Done
// takes an app that came with it.
TEST_F(RulesPane, ACatalogueThatArrivesWhileTheChooserIsOpenShowsInIt) {
    // Has to be set before open(), since a scan the listing had already answered would leave
    // nothing waiting for answerCatalogue().
    listing.answersAtOnce = false;
    open({ruleFor(mail)});
    click(ruleRows().at(0)->openButton());
    click(sheet()->chooser());
    auto* picker = sheet()->chooser()->picker();
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->items().size(), 1u) << "only the rule's own app before the catalogue";
    answerCatalogue();
    // It must be the very same picker: one opened anew would lose what the user had typed or
    // ticked.
    ASSERT_EQ(sheet()->chooser()->picker(), picker);
    // Four and not five: Mail, already there from the rule, is merged with its catalogue entry.
    EXPECT_EQ(picker->items().size(), 4u);
    EXPECT_EQ(picker->selection(), QSet<QString>{"com.apple.mail"});
    pick(picker, {safari});
    EXPECT_EQ(model->draft()->app, safari);
}

TEST_F(RulesPane, ACatalogueThatArrivesWhileAListsPickerIsOpenShowsInIt) {
    listing.answersAtOnce = false;
    open({ruleFor(mail, {notes})});
    click(ruleRows().at(0)->openButton());
    click(sheet()->alwaysNextChips()->flow()->addChip());
    auto* picker = sheet()->alwaysNextChips()->picker();
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->items().size(), 1u) << "only the list's apps before the catalogue";
    answerCatalogue();
    // Notes was offered before the scan and is also in the catalogue, so it still counts once
    // among the four.
    EXPECT_EQ(picker->items().size(), 4u);
    EXPECT_EQ(picker->selection(), QSet<QString>{"com.apple.Notes"});
    pick(picker, {safari});
    // The app already in the list keeps its place and the newly ticked one follows it.
    EXPECT_EQ(model->draft()->alwaysNext, (std::vector<AppRef>{notes, safari}));
}

// Done takes what the picker shows then, held to one app, however the ticks got there.
TEST_F(RulesPane, TheChooserTakesThePickersTicksAtDone) {
    open({ruleFor(mail)});
    click(ruleRows().at(0)->openButton());
    click(sheet()->chooser());
    auto* picker = sheet()->chooser()->picker();
    ASSERT_NE(picker, nullptr);
    // Sets three ticks past the click handling that normally holds the picker to one. Mail was the
    // app before, so Notes and Safari are the added ones, and com.apple.Notes sorts before
    // com.apple.Safari.
    picker->setSelection({"com.apple.mail", "com.apple.Safari", "com.apple.Notes"});
    click(picker->doneButton());
    EXPECT_EQ(model->draft()->app, notes) << "the smallest identifier added";
}

TEST_F(RulesPane, AnEmptyCatalogueOffersOnlyTheRulesOwnApps) {
    listing.apps.clear();
    open({ruleFor(mail, {safari})});
    click(ruleRows().at(0)->openButton());
    click(sheet()->chooser());
    auto* picker = sheet()->chooser()->picker();
    ASSERT_NE(picker, nullptr);
    // Safari, which the rule lists as always next, is not offered here: the chooser falls back on
    // the rule's app alone.
    ASSERT_EQ(picker->items().size(), 1u);
    EXPECT_EQ(picker->items().front().id, "com.apple.mail");
    EXPECT_FALSE(picker->items().front().isRunning);
    EXPECT_EQ(picker->selection(), QSet<QString>{"com.apple.mail"});
}

TEST_F(RulesPane, HabitsShowSuggestionsAndAddingOneAddsTheRule) {
    // Eight of nine switches from Mail go to Safari, about 0.89, which the reason below words as 9
    // times out of 10. The single switch to Notes yields no suggestion.
    open({}, habits({{{mail.bundleID, safari.bundleID}, 8}, {{mail.bundleID, notes.bundleID}, 1}}));
    ASSERT_TRUE(suggestionsSection()->isVisible());
    const auto labels = suggestionsSection()->findChildren<palem::PanelLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](auto* label) {
        return label->text() == "Suggested From Your Habits";
    }));
    const auto rows = suggestionRows();
    ASSERT_EQ(rows.size(), 1u);
    // The visible text carries markup for the bold app name; the accessible name must be free of
    // it, or a screen reader would read out the tags.
    EXPECT_EQ(rows.front()->sentenceLabel()->text(), "In <b>Mail</b>: Safari always second");
    EXPECT_EQ(rows.front()->sentenceLabel()->accessibleName(), "In Mail: Safari always second");
    EXPECT_EQ(rows.front()->suggestion().why, "You go there 9 times out of 10");
    auto* add = find<QPushButton>(QStringLiteral("settings.rules.suggestion.com.apple.mail.add"));

    click(add);
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored().front().app, mail);
    EXPECT_EQ(stored().front().alwaysNext, std::vector<AppRef>{safari});
    // Asked for again, because the rows copied above were those from before the click. Mail now
    // has a rule of its own, so its suggestion is gone.
    EXPECT_TRUE(suggestionRows().empty());
    EXPECT_FALSE(suggestionsSection()->isVisible()) << "the last one takes the section with it";
    EXPECT_EQ(ruleRows().size(), 1u);
    EXPECT_EQ(sheet(), nullptr) << "adding opens no sheet";
}

TEST_F(RulesPane, SuggestionNamesArePlainTextAndUnknownAppsShowTheirBundleID) {
    const AppRef odd{"org.example.odd", "<i>Tom & Jerry</i>"};
    // Only the source app is in the listing. The target has no known name, so its bundle
    // identifier has to stand in.
    listing.apps.push_back({odd, false});
    open({}, habits({{{odd.bundleID, "org.example.gone"}, 9}}));
    const auto rows = suggestionRows();
    ASSERT_EQ(rows.size(), 1u);
    // Renders the label's text as rich text, as the label does. Had the name not been escaped, the
    // <i> tags would be taken as markup and be missing from the plain text.
    QTextDocument shown;
    shown.setHtml(rows.front()->sentenceLabel()->text());
    EXPECT_EQ(shown.toPlainText(), "In <i>Tom & Jerry</i>: org.example.gone always second");
}

TEST_F(RulesPane, ADraftSurvivesASettingsChangeAndAPaneBuiltAgain) {
    open({ruleFor(notes)});
    addRule();
    choose(mail);
    auto* first = sheet();
    settings.update([](FerrowSettings& stored) { stored.showMenuBarIcon = false; });
    pump();
    // Compares pointers: a rebuilt sheet could show the same app but would lose focus and any open
    // picker.
    EXPECT_EQ(sheet(), first) << "a settings change keeps the sheet";
    EXPECT_EQ(sheet()->chooser()->app(), mail);

    // Takes its sheet down with it, so the pointer kept in first is dead from here on. The draft
    // lives in the model, which stays, and the new pane opens its sheet from that.
    delete pane;
    pump();
    pane = new RulesSettingsView(*model);
    window->layout()->addWidget(pane);
    pump();
    ASSERT_NE(sheet(), nullptr) << "the pane shown again opens the sheet on the same draft";
    // Guards against a second sheet being opened for the one draft.
    EXPECT_EQ(pane->findChildren<RulesRuleSheet*>().size(), 1);
    EXPECT_EQ(sheet()->chooser()->app(), mail);
}

TEST_F(RulesPane, Screenshots) {
    // The three rules cover a disabled one, one with its own order and both lists filled, and one
    // that only hides an app. Safari has no rule, so its habits can still show as a suggestion in
    // the same picture.
    auto quiet = ruleFor(music);
    quiet.isEnabled = false;
    auto recent = ruleFor(mail, {safari, notes}, {music});
    recent.arrange = ArrangeMode::recent;
    open({recent, ruleFor(notes, {}, {safari}), quiet},
         habits({{{safari.bundleID, notes.bundleID}, 8}, {{safari.bundleID, mail.bundleID}, 1}}));
    // The rows and the suggestion may have changed the height the pane asks for since open() sized
    // the window.
    window->resize(paneWidth, window->sizeHint().height());
    EXPECT_TRUE(testing::saveLightAndDark(*window, QStringLiteral("RulesSettingsView"),
                                          QStringLiteral("rules-and-suggestions"),
                                          [&](palem::AppearanceKind) { pump(); }));

    click(ruleRows().at(0)->openButton());
    ASSERT_NE(sheet(), nullptr);
    flip(sheet()->tabsFirstSwitch());
    // The switch's thumb has slid home.
    QTest::qWait(500);
    EXPECT_TRUE(testing::saveLightAndDark(*sheet(), QStringLiteral("RulesRuleSheet"),
                                          QStringLiteral("preview"),
                                          [&](palem::AppearanceKind) { pump(); }));

    // Drops the flipped draft first, so that the next picture shows a truly blank rule.
    key(sheet(), Qt::Key_Escape);
    addRule();
    ASSERT_NE(sheet(), nullptr);
    EXPECT_TRUE(testing::saveLightAndDark(*sheet(), QStringLiteral("RulesRuleSheet"),
                                          QStringLiteral("blank"),
                                          [&](palem::AppearanceKind) { pump(); }));
}

} // namespace
} // namespace ferrow
