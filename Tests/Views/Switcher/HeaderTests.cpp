/*
 * Drives a real SwitcherHeader over the view model harness and checks what it shows while browsing
 * and while a sticky search is open. The tests change the session or its layout, let the header
 * refresh either at once through refreshNow or on the next event loop turn, and then read the
 * visible labels, chip, icon and search field. Tests about typing follow the text in both
 * directions: from the field to the session's query, and from the session back to the field. The
 * harness journal records which searches ran.
 */
#include "Views/Switcher/SwitcherHeader.h"

#include "PalemDesign/Components/ModeChip.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Environment/Appearance.h"
#include "Tests/Support/ViewModelHarness.h"
#include "Tests/Support/ViewTesting.h"
#include "Tests/Views/Switcher/PanelSamples.h"
#include "Views/Shared/AppIconView.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gmock/gmock.h>

namespace ferrow::testing {
namespace {

using ::testing::ElementsAre;

// The window is declared after the harness, so it is destroyed first and takes its child header
// with it while the model still exists. The raw header pointer owns nothing.
class HeaderTest : public ::testing::Test {
protected:
    ViewModelHarness vm;
    QWidget window;
    SwitcherHeader* header = nullptr;

    HeaderTest() {
        window.resize(640, SwitcherHeader::barHeight);
        header = new SwitcherHeader(*vm.model, &window);
        header->resize(640, SwitcherHeader::barHeight);
    }

    // The layout has to be in place before the session shows, because the session reads it then.
    // refreshNow skips the wait for the queued refresh, and processEvents lets the shown window
    // lay itself out so that positions and visibility can be read.
    void showBrowsing(SwitcherLayout layout = panelLayout()) {
        vm.h.normal = std::move(layout);
        vm.show();
        header->refreshNow();
        window.show();
        QApplication::processEvents();
    }
    // Opens the search form of the session. The window is not shown here, so tests that need focus
    // show it and wait for it to become active first.
    void openSticky() {
        vm.h.session->openSticky(SwitcherConfig::allWindows());
        header->refreshNow();
    }
    // The visible labels' texts, left to right.
    std::vector<std::string> shownTexts() const {
        // Each text is paired with its x position in the header, so a plain sort of the pairs
        // gives the left-to-right order whatever order the children were created in. Labels at the
        // same x would be ordered by their text.
        std::vector<std::pair<int, std::string>> found;
        for (const auto* label : header->findChildren<palem::PanelLabel*>())
            if (label->isVisibleTo(header))
                found.emplace_back(label->mapTo(header, QPoint()).x(), label->text().toStdString());
        std::sort(found.begin(), found.end());
        std::vector<std::string> texts;
        for (auto& [x, text] : found)
            texts.push_back(text);
        return texts;
    }
    // Null when the header has no chip, which is why the mode tests assert on it before reading
    // it.
    const palem::ChipLabel* chip() const { return header->findChild<palem::ModeChip*>(); }
    // The icon view has no meta-object of its own: find it by its C++ type.
    AppIconView* icon() const {
        // Returns the first match, or null when there is none. A hidden icon is still found, so
        // callers check its visibility separately.
        for (auto* child : header->findChildren<QWidget*>())
            if (auto* view = dynamic_cast<AppIconView*>(child))
                return view;
        return nullptr;
    }
};

struct ModeRow {
    std::string name;
    OrderMode mode;
    std::string symbol;
    std::string text;
};

class HeaderModes : public HeaderTest, public ::testing::WithParamInterface<ModeRow> {};

TEST_P(HeaderModes, ChipNamesHowTheListIsOrdered) {
    SwitcherLayout layout = panelLayout();
    layout.mode = GetParam().mode;
    showBrowsing(layout);
    ASSERT_NE(chip(), nullptr);
    EXPECT_EQ(chip()->systemImage(), GetParam().symbol);
    EXPECT_EQ(chip()->text().toStdString(), GetParam().text);
    EXPECT_EQ(chip()->size(), chip()->sizeHint()) << "the chip keeps its ideal size";
    EXPECT_EQ(chip()->height(), 20);
}

// The fixed modes have fixed names, while a rule order shows the text it carries. The first field
// only names the test case.
INSTANTIATE_TEST_SUITE_P(
    , HeaderModes,
    ::testing::Values(ModeRow{"Adaptive", ArrangeMode::adaptive, "sparkles", "Adaptive"},
                      ModeRow{"Recent", ArrangeMode::recent, "clock", "Recent"},
                      ModeRow{"MostUsed", ArrangeMode::mostUsed, "chart.bar", "Most used"},
                      ModeRow{"Rule", RuleOrder{"Rule for Mail"}, "list.bullet.indent",
                              "Rule for Mail"}),
    [](const auto& info) { return info.param.name; });

TEST_F(HeaderTest, BrowsingNamesWhereTheSwitchStarted) {
    showBrowsing();
    EXPECT_FALSE(header->showsSearch());
    EXPECT_THAT(shownTexts(), ElementsAre("From", "Mail", "Inbox - 3 unread"));
    ASSERT_NE(icon(), nullptr);
    EXPECT_TRUE(icon()->isVisibleTo(header));
    EXPECT_EQ(icon()->app(), mail);
    EXPECT_EQ(icon()->size(), QSize(16, 16));
    EXPECT_EQ(header->height(), 38);
}

TEST_F(HeaderTest, WithoutAFromAppOnlyFromAndTheChipShow) {
    // Without an app to come from, the icon widget still exists but is hidden, so icon() can be
    // used below without a null check of its own.
    SwitcherLayout layout = panelLayout();
    layout.fromApp.reset();
    showBrowsing(layout);
    EXPECT_THAT(shownTexts(), ElementsAre("From"));
    EXPECT_FALSE(icon()->isVisibleTo(header));
    EXPECT_TRUE(chip()->isVisibleTo(header));
}

TEST_F(HeaderTest, ALongTitleIsShortenedInItsMiddleOnOneLine) {
    SwitcherLayout layout = panelLayout();
    // The line break sits near the end, so the test covers two things at once: the break must not
    // survive in the label's text, and the words after it must still be visible once the middle is
    // cut out.
    layout.fromTitle =
        "Beginning of a very long window title " + std::string(300, 'x') + "\nthe end of it";
    showBrowsing(layout);
    window.show();
    QApplication::processEvents();
    const palem::PanelLabel* title = nullptr;
    for (const auto* label : header->findChildren<palem::PanelLabel*>())
        if (label->text().startsWith(QStringLiteral("Beginning")))
            title = label;
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(title->text().contains(QLatin1Char('\n')));
    // text() holds the whole title and shownText() what fits. Both ends must remain with an
    // ellipsis between them.
    const QString shown = title->shownText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Beginning"))) << shown;
    EXPECT_TRUE(shown.endsWith(QStringLiteral("end of it"))) << shown;
    EXPECT_TRUE(shown.contains(QStringLiteral("\u2026"))) << shown;
    // The chip's right edge, mapped into the header, must leave 14 free at the end: in a header
    // 640 wide it may reach 626 at most. A title that refused to shrink would push it further.
    EXPECT_LE(chip()->mapTo(header, QPoint(chip()->width(), 0)).x(), header->width() - 14)
        << "the chip stays inside the header";
}

TEST_F(HeaderTest, StickyShowsAFocusedSearchField) {
    showBrowsing();
    EXPECT_EQ(header->searchField(), nullptr);
    // The browsing session has to end before a sticky one is opened.
    vm.h.session->cancel();
    window.show();
    // A widget reports focus only while its window is active, so the hasFocus check below would
    // fail without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    openSticky();
    ASSERT_TRUE(header->showsSearch());
    QLineEdit* field = header->findChild<QLineEdit*>("switcher.search");
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->isVisibleTo(header));
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(field->placeholderText(), "Search windows and tabs");
    EXPECT_THAT(shownTexts(), ElementsAre()) << "no count before anything is typed";

    // Ending the session must also take the focus away; a hidden field that kept it would go on
    // receiving keys.
    vm.h.session->cancel();
    header->refreshNow();
    EXPECT_FALSE(header->showsSearch());
    EXPECT_FALSE(field->isVisibleTo(header));
    EXPECT_FALSE(field->hasFocus());
}

TEST_F(HeaderTest, EachKeystrokeSetsTheQueryAndTheCountFollows) {
    // Canned results for each prefix of the typed word. The counts 3, 1 and 0 cover the plural,
    // the singular and the empty result.
    vm.h.results["n"] = layoutOf({{Lane::results, 3}});
    vm.h.results["no"] = layoutOf({{Lane::results, 1}});
    vm.h.results["nox"] = SwitcherLayout{};
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    openSticky();
    QLineEdit* field = header->searchField();
    ASSERT_NE(field, nullptr);
    // Drops what opening the session recorded, so the search entries checked below come from the
    // keystrokes.
    vm.h.journal.clear();

    struct Step {
        const char* key;
        const char* query;
        const char* count;
    };
    for (const Step& step :
         {Step{"n", "n", "3 matches"}, Step{"o", "no", "1 match"}, Step{"x", "nox", "0 matches"}}) {
        // The key changes the session's query at once, but the label follows on the next turn.
        // That is why the query is checked before processEvents and the count after it.
        QTest::keyClicks(field, QString::fromLatin1(step.key));
        EXPECT_EQ(vm.h.session->query(), step.query);
        QApplication::processEvents();
        EXPECT_EQ(field->text().toStdString(), step.query) << "the refresh keeps the text";
        EXPECT_THAT(shownTexts(), ElementsAre(step.count));
    }
    // A superset check, since the journal may hold other entries besides the three searches.
    EXPECT_THAT(vm.h.journal, ::testing::IsSupersetOf({"search:n", "search:no", "search:nox"}));

    // Three deletions take "nox" back to an empty query.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Backspace);
    QApplication::processEvents();
    EXPECT_EQ(vm.h.session->query(), "");
    EXPECT_THAT(shownTexts(), ElementsAre()) << "an empty query shows no count";
}

TEST_F(HeaderTest, ARefreshKeepsTheCursorWhereThePersonPutIt) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    openSticky();
    QLineEdit* field = header->searchField();
    QTest::keyClicks(field, QStringLiteral("abc"));
    // After "abc" the cursor is at 3; two steps left put it at 1, and typing X there gives "aXbc"
    // with the cursor at 2. A refresh that set the text again would move the cursor to the end, at
    // 4.
    QTest::keyClick(field, Qt::Key_Left);
    QTest::keyClick(field, Qt::Key_Left);
    QTest::keyClicks(field, QStringLiteral("X"));
    QApplication::processEvents();
    EXPECT_EQ(vm.h.session->query(), "aXbc");
    EXPECT_EQ(field->cursorPosition(), 2);
}

TEST_F(HeaderTest, AQueryChangedElsewhereReachesTheFieldWithoutWritingBack) {
    openSticky();
    QLineEdit* field = header->searchField();
    vm.h.session->setQuery("mail");
    // Cleared after setQuery, so the entry that call made is gone. What remains would come from
    // the queued refresh writing the query back.
    vm.h.journal.clear();
    QApplication::processEvents();
    EXPECT_EQ(field->text(), "mail");
    EXPECT_THAT(vm.h.journal, ElementsAre()) << "showing the query does not set it again";
}

TEST_F(HeaderTest, ManyAnnouncementsFoldIntoOneRefresh) {
    showBrowsing();
    SwitcherLayout other = panelLayout();
    other.fromApp = notes;
    vm.h.normal = other;
    // Two rebuilds in one turn leave the labels as they were; the single turn that follows must
    // bring in the new app's name.
    vm.h.session->rebuildLayout();
    vm.h.session->rebuildLayout();
    EXPECT_THAT(shownTexts(), ::testing::Contains("Mail")) << "nothing changes before the turn";
    QApplication::processEvents();
    EXPECT_THAT(shownTexts(), ::testing::Contains("Notes"));
}

// For a person to look at: the header browsing and searching, light and dark.
TEST_F(HeaderTest, Screenshots) {
    vm.h.results["br"] = layoutOf({{Lane::results, 2}});
    for (const auto kind : {palem::AppearanceKind::light, palem::AppearanceKind::dark}) {
        const std::string suffix = kind == palem::AppearanceKind::dark ? "-dark" : "-light";
        palem::Appearance::force(window, kind);
        window.setAutoFillBackground(true);
        showBrowsing();
        window.show();
        QApplication::processEvents();
        EXPECT_FALSE(
            saveScreenshot(window, QString::fromStdString("Header-from" + suffix)).isEmpty());
        vm.h.session->cancel();
        openSticky();
        QTest::keyClicks(header->searchField(), QStringLiteral("br"));
        QApplication::processEvents();
        EXPECT_FALSE(
            saveScreenshot(window, QString::fromStdString("Header-search" + suffix)).isEmpty());
        // Ends the search and refreshes at once, so the next appearance starts again from the
        // browsing header.
        vm.h.session->cancel();
        header->refreshNow();
    }
}

} // namespace
} // namespace ferrow::testing
