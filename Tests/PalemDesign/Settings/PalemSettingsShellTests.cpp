// The settings shell as a window shows it: sections of its own, a pane per selection, and the
// sidebar search typed into.
#include "PalemDesign/Settings/PalemSettingsShell.h"

#include "PalemDesign/Components/PalemSettingsSearchField.h"
#include "PalemDesign/Settings/PalemSettingsNote.h"
#include "PalemDesign/Settings/PalemSettingsSectionFilter.h"
#include "PalemDesign/Settings/PalemSettingsSidebarRow.h"
#include "Tests/Support/ViewTesting.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

using palem::PalemSettingsSection;
using palem::PalemSettingsSectionFilter;
using palem::PalemSettingsShell;

namespace {

// Four sections; the fourth alone answers to "tone", and "gen" is in a title and a keyword.
const std::vector<PalemSettingsSection> sections{
    {"General", "gearshape", {"launch", "login"}},
    {"Order", "slider.horizontal.3", {"arrange", "pinned"}},
    {"Windows", "macwindow.on.rectangle", {"hidden", "genuine"}},
    {"Colours", "eye", {"dark", "Tone"}},
};

// The order of the input is carried over, so comparing two results checks sequence as well as
// membership.
std::vector<QString> titles(const std::vector<PalemSettingsSection>& kept) {
    std::vector<QString> result;
    for (const auto& section : kept)
        result.push_back(section.title);
    return result;
}

// One query with the titles expected to survive it, listed in section order. The name ends up in
// the generated test name, where GoogleTest accepts only letters, digits and underscores and needs
// each one to be unique.
struct FilterCase {
    const char* name;
    QString query;
    std::vector<QString> kept;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the same namespace
// as FilterCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const FilterCase& row, std::ostream* out) {
    *out << row.name;
}

class SectionFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(SectionFilter, KeepsTitleOrKeywordMatchesInTheGivenOrder) {
    const auto& row = GetParam();
    EXPECT_EQ(titles(PalemSettingsSectionFilter::filter(sections, row.query)), row.kept);
    // The single-section check has to agree with the list filter for the same query. For "rang"
    // the row keeps Order alone, so keeps() must be true for Order and false for the other three.
    for (const auto& section : sections) {
        const bool kept =
            std::find(row.kept.begin(), row.kept.end(), section.title) != row.kept.end();
        EXPECT_EQ(PalemSettingsSectionFilter::keeps(section, row.query), kept) << section.title;
    }
}

// Worked rows: "  GEN \n" is trimmed and lower-cased to "gen", which is found in the title General
// and in the keyword "genuine" of Windows. "o" reaches General through its keyword "login", and
// the others through their titles. "gen eral" keeps its inner space and so matches nothing, while
// a query of blanks alone counts as empty and keeps all four.
INSTANTIATE_TEST_SUITE_P(
    Shell, SectionFilter,
    ::testing::Values(
        FilterCase{"Empty", "", {"General", "Order", "Windows", "Colours"}},
        FilterCase{"SpacesOnly", "   \t ", {"General", "Order", "Windows", "Colours"}},
        FilterCase{"TrimmedAndLowerCased", "  GEN \n", {"General", "Windows"}},
        FilterCase{"KeywordOfTheFourthAlone", "tone", {"Colours"}},
        FilterCase{"KeywordLowerCasedToo", "TONE", {"Colours"}},
        FilterCase{"InsideAWord", "rang", {"Order"}},
        FilterCase{"TitleOrAnyKeyword", "o", {"General", "Order", "Windows", "Colours"}},
        FilterCase{"InnerSpacesCount", "gen eral", {}}, FilterCase{"NothingMatches", "zebra", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Holds a real, shown shell whose pane builder is the fixture's own makePane(), so the tests can
// count builds and recognise panes by object name. The helpers read state back from the row
// widgets instead of asking the shell what it filtered.
class ShellTest : public ::testing::Test {
protected:
    // The shell must be on show before anything is asserted, because isVisible() is false for a
    // child of a hidden window. Running the event loop once lets pending show and layout events
    // arrive before geometry is read.
    ShellTest() {
        shell.show();
        QCoreApplication::processEvents();
    }

    // The label is handed over without a parent, and the row-picking test expects it to be
    // destroyed once another pane replaces it. The index goes into the object name, so section 2
    // gives "pane.2". It is used on the vector unchecked, so it has to be between 0 and 3.
    QWidget* makePane(int section) {
        ++built;
        auto* pane = new QLabel(QStringLiteral("pane ") + sections[section].title);
        pane->setObjectName(QStringLiteral("pane.%1").arg(section));
        return pane;
    }
    // Selecting everything first makes the new text replace the previous query instead of
    // extending it. An empty text has no keys to click, so the selection is removed with
    // Backspace, which is how type(QString()) clears the search.
    void type(const QString& text) {
        auto* field = shell.searchField()->field();
        field->selectAll();
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            QTest::keyClicks(field, text);
        QCoreApplication::processEvents();
    }
    std::vector<QString> visibleRows() const {
        std::vector<QString> names;
        for (int index = 0; index < static_cast<int>(sections.size()); ++index) {
            if (shell.row(index)->isVisible())
                names.push_back(shell.row(index)->objectName());
        }
        return names;
    }
    // A row counts when it is both selected and visible. A selected row hidden by a search
    // therefore reads as false, although shell.selection() still names it.
    std::vector<bool> selectedRows() const {
        std::vector<bool> selected;
        for (int index = 0; index < static_cast<int>(sections.size()); ++index)
            selected.push_back(shell.row(index)->isSelected() && shell.row(index)->isVisible());
        return selected;
    }

    // Declared before the shell on purpose: members are initialised in this order, and a pane
    // built while the shell is constructed increments the counter. The other way round, that
    // increment would be lost when the counter is set to 0.
    int built = 0;
    // The callback captures this fixture. As the last member, the shell is destroyed first, while
    // the counter used by the callback still exists.
    PalemSettingsShell shell{sections, 0, [this](int section) { return makePane(section); }};
};

TEST_F(ShellTest, IsAFixedFrameOfSidebarAndDetail) {
    EXPECT_EQ(shell.size(), QSize(700, 550));
    auto* sidebar = shell.findChild<QWidget*>(QStringLiteral("settings.sidebar"));
    ASSERT_NE(sidebar, nullptr);
    EXPECT_EQ(sidebar->width(), 180);
    EXPECT_EQ(shell.detail()->objectName(), "settings.detail");
    // The detail starts at the x position where the 180 pixel sidebar ends, leaving neither gap
    // nor overlap.
    EXPECT_EQ(shell.detail()->geometry().left(), 180);
    EXPECT_EQ(shell.searchField()->field()->placeholderText(), "Search settings…");
    EXPECT_EQ(visibleRows(),
              (std::vector<QString>{"settings.sidebar.General", "settings.sidebar.Order",
                                    "settings.sidebar.Windows", "settings.sidebar.Colours"}));
    for (int index = 0; index < 4; ++index)
        EXPECT_EQ(shell.row(index)->height(), palem::PalemSettingsSidebarRow::rowHeight);
    EXPECT_EQ(shell.header()->text(), "General");
    EXPECT_GE(shell.header()->height(), 38);
    EXPECT_EQ(shell.pane()->objectName(), "pane.0");
    EXPECT_EQ(selectedRows(), (std::vector<bool>{true, false, false, false}));
}

TEST_F(ShellTest, PickingARowReplacesThePaneAndReportsIt) {
    QSignalSpy picked(&shell, &PalemSettingsShell::selectionChanged);
    // A QPointer turns null when its widget is destroyed, so the later check proves that the old
    // pane was deleted and not merely hidden.
    QPointer<QWidget> first = shell.pane();
    // The point is in the row's own coordinates, far from its left end, so the click has to work
    // there as well as over the start of the row.
    QTest::mouseClick(shell.row(2), Qt::LeftButton, {}, QPoint(150, 14));
    QCoreApplication::processEvents();
    EXPECT_EQ(shell.selection(), 2);
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked.front().front().toInt(), 2);
    EXPECT_TRUE(first.isNull()) << "the old pane is released";
    EXPECT_EQ(shell.pane()->objectName(), "pane.2");
    EXPECT_EQ(shell.header()->text(), "Windows");
    EXPECT_EQ(selectedRows(), (std::vector<bool>{false, false, true, false}));
    // One pane from the start and one from the click.
    EXPECT_EQ(built, 2);
}

TEST_F(ShellTest, TheHeaderIsReadAsAHeadingNamedAfterTheSection) {
    QTest::mouseClick(shell.row(2), Qt::LeftButton, {}, QPoint(150, 14));
    auto* header = QAccessible::queryAccessibleInterface(shell.header());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->role(), QAccessible::Heading);
    EXPECT_EQ(header->text(QAccessible::Name), "Windows");
    // An unselected row acts as the counterexample, so the heading role cannot simply be given to
    // everything in the shell.
    auto* row = QAccessible::queryAccessibleInterface(shell.row(1));
    ASSERT_NE(row, nullptr);
    EXPECT_NE(row->role(), QAccessible::Heading) << "only the header";
}

// A click on the current row still emits selectionChanged, so receivers have to cope with an
// unchanged value. The pane pointer and the build count show that no new pane is made for it.
TEST_F(ShellTest, PickingTheSelectedRowAgainChangesNothing) {
    QPointer<QWidget> first = shell.pane();
    QSignalSpy picked(&shell, &PalemSettingsShell::selectionChanged);
    QTest::mouseClick(shell.row(0), Qt::LeftButton);
    EXPECT_EQ(picked.count(), 1) << "the same value is written again";
    EXPECT_EQ(first.data(), shell.pane()) << "and the pane stays as it is";
    EXPECT_EQ(built, 1);
    EXPECT_EQ(selectedRows(), (std::vector<bool>{true, false, false, false}));
}

TEST_F(ShellTest, ASearchHidesRowsButNeverTheSelectedPane) {
    type(QStringLiteral("tone"));
    EXPECT_EQ(shell.searchText(), "tone");
    EXPECT_EQ(visibleRows(), std::vector<QString>{"settings.sidebar.Colours"});
    EXPECT_EQ(shell.selection(), 0);
    EXPECT_EQ(shell.header()->text(), "General") << "the hidden selection keeps its pane";
    EXPECT_EQ(shell.pane()->objectName(), "pane.0");
    EXPECT_EQ(selectedRows(), (std::vector<bool>{false, false, false, false}));

    // Clearing the query brings the rows back with General still marked, which shows that the
    // selection outlived the time its row was hidden.
    type(QString());
    EXPECT_EQ(visibleRows().size(), sections.size());
    EXPECT_EQ(selectedRows(), (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(built, 1) << "searching builds no pane";
}

TEST_F(ShellTest, ASearchThatKeepsNothingLeavesOnlyTheField) {
    type(QStringLiteral("zebra"));
    EXPECT_TRUE(visibleRows().empty());
    EXPECT_TRUE(shell.searchField()->isVisible());
}

// The valid indices are 0 to 3, so 7 lies past the end and -1 before the start. Both must be
// dropped before the pane builder runs, since makePane() indexes the sections directly.
TEST_F(ShellTest, SelectingOutsideTheSectionsDoesNothing) {
    shell.setSelection(7);
    shell.setSelection(-1);
    EXPECT_EQ(shell.selection(), 0);
    EXPECT_EQ(built, 1);
}

TEST(SettingsNote, WrapsItsWholeTextAcrossTheWidth) {
    QWidget host;
    host.resize(200, 200);
    auto* note = new palem::PalemSettingsNote(
        QStringLiteral("A note long enough to need more than one line at this width."), &host);
    note->setGeometry(0, 0, 200, note->heightForWidth(200));
    auto* label = note->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->wordWrap());
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    // One and a half line heights is more than a single line of text needs. With a font height of
    // 16 the limit is 16 * 3 / 2 = 24, so the wrapped note has to be taller than 24.
    EXPECT_GT(note->heightForWidth(200), label->fontMetrics().height() * 3 / 2);
    // Markup has to come back unchanged, and the plain text format checked above is what makes the
    // label draw the tags as characters.
    note->setText(QStringLiteral("<b>shown as typed</b>"));
    EXPECT_EQ(note->text(), "<b>shown as typed</b>");
}

} // namespace
