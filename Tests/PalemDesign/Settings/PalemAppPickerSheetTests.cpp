// The app picker: its pure selection rules as tables, and the sheet as a user drives it, typing
// into its search, clicking rows and bulk buttons, and leaving by Done or Escape.
#include "PalemDesign/Settings/PalemAppPickerSheet.h"

#include "PalemDesign/Components/PalemSettingsSearchField.h"
#include "PalemDesign/Settings/PalemAppPickerLogic.h"
#include "Tests/Support/ViewTesting.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

namespace {

using palem::PalemAppPickerItem;
using palem::PalemAppPickerSheet;
namespace Logic = palem::PalemAppPickerLogic;
using Selection = QSet<QString>;

// The order matters, as tests address rows by index: Calculator is 0, Calendar 1 and Kate 4. The
// detail repeats the id, so a search can match an id whose name differs, and "cal" finds exactly
// the first two.
std::vector<PalemAppPickerItem> sampleItems() {
    auto item = [](const char* id, const char* name, bool running = false) {
        return PalemAppPickerItem{.id = QString::fromLatin1(id),
                                  .name = QString::fromUtf8(name),
                                  .detail = QString::fromLatin1(id),
                                  .icon = {},
                                  .isRunning = running};
    };
    return {item("org.gnome.Calculator", "Calculator"),
            item("org.gnome.Calendar", "Calendar", true),
            item("org.mozilla.firefox", "Firefox", true),
            item("org.gnome.Nautilus", "Files"),
            item("org.kde.kate", "Kate"),
            item("org.example.markup", "<b>Bold</b> & Co"),
            item("org.gnome.TextEditor", "Text Editor")};
}

// Reduces items to their ids in the same order, so comparing two lists checks the order as well as
// the members.
std::vector<QString> ids(const std::vector<PalemAppPickerItem>& items) {
    std::vector<QString> result;
    for (const auto& item : items)
        result.push_back(item.id);
    return result;
}

struct FilterRow {
    const char* name;
    QString query;
    std::vector<QString> shown;
};

void PrintTo(const FilterRow& row, std::ostream* out) {
    *out << row.name;
}

// Runs the filter alone, without a sheet, so a failing row points to the rule and not to the
// widgets.
class PickerFilter : public ::testing::TestWithParam<FilterRow> {};

TEST_P(PickerFilter, KeepsNameOrDetailMatchesInOrder) {
    const auto& row = GetParam();
    EXPECT_EQ(ids(Logic::filter(sampleItems(), row.query)), row.shown);
}

// Some rows can match in one place only: "nautilus" is found in the detail, since the name is
// Files, and "text editor" in the name, since the id has no space. "<b>" has to match the
// characters themselves, not be read as formatting.
INSTANTIATE_TEST_SUITE_P(
    Table, PickerFilter,
    ::testing::Values(
        FilterRow{"EmptyShowsAll", "", ids(sampleItems())},
        FilterRow{"SpacesShowAll", "  \t ", ids(sampleItems())},
        FilterRow{"NameWithoutRegardToCase", "CAL", {"org.gnome.Calculator", "org.gnome.Calendar"}},
        FilterRow{"TrimmedBothEnds", "  kate\n", {"org.kde.kate"}},
        FilterRow{"DetailOnly", "nautilus", {"org.gnome.Nautilus"}},
        FilterRow{"InnerSpaceKept", "text editor", {"org.gnome.TextEditor"}},
        FilterRow{"MarkupIsPlainText", "<b>", {"org.example.markup"}},
        FilterRow{"NoMatch", "zzz", {}}));

// Both results start from the same selection; Deselect All is not applied on top of Select All.
struct BulkRow {
    const char* name;
    Selection selection;
    QString query;
    Selection afterSelectAll;
    Selection afterDeselectAll;
};

void PrintTo(const BulkRow& row, std::ostream* out) {
    *out << row.name;
}

class PickerBulk : public ::testing::TestWithParam<BulkRow> {};

// The bulk actions touch only what the query shows; hidden ids stay as they are.
TEST_P(PickerBulk, ActsOnTheVisibleRowsOnly) {
    const auto& row = GetParam();
    const auto visible = Logic::filter(sampleItems(), row.query);
    EXPECT_EQ(Logic::selectAll(row.selection, visible), row.afterSelectAll);
    EXPECT_EQ(Logic::deselectAll(row.selection, visible), row.afterDeselectAll);
}

// In the first row "cal" shows two unticked apps: Select All takes the two ticks to four, and
// Deselect All finds nothing to remove. In the second, Calendar is ticked and visible, so it goes,
// while the hidden Kate stays. The id gone.app belongs to no item and must survive both actions.
INSTANTIATE_TEST_SUITE_P(Table, PickerBulk,
                         ::testing::Values(BulkRow{"TwoVisibleAmongHiddenTicks",
                                                   {"org.kde.kate", "gone.app"},
                                                   "cal",
                                                   {"org.kde.kate", "gone.app",
                                                    "org.gnome.Calculator", "org.gnome.Calendar"},
                                                   {"org.kde.kate", "gone.app"}},
                                           BulkRow{"VisibleTickRemovedHiddenKept",
                                                   {"org.gnome.Calendar", "org.kde.kate"},
                                                   "cal",
                                                   {"org.gnome.Calendar", "org.kde.kate",
                                                    "org.gnome.Calculator"},
                                                   {"org.kde.kate"}},
                                           BulkRow{"NothingVisibleChangesNothing",
                                                   {"org.kde.kate"},
                                                   "zzz",
                                                   {"org.kde.kate"},
                                                   {"org.kde.kate"}}));

TEST(PickerToggle, AddsThenRemoves) {
    // Toggling gives back a new set and leaves its input alone, so the second toggle can be
    // compared with this one.
    const Selection start{"org.kde.kate"};
    const auto once = Logic::toggle("org.gnome.Calendar", start);
    EXPECT_EQ(once, (Selection{"org.kde.kate", "org.gnome.Calendar"}));
    EXPECT_EQ(Logic::toggle("org.gnome.Calendar", once), start);
}

class AppPickerSheetTest : public ::testing::Test {
protected:
    // Starts with two ticks, of which one, gone.app, has no row. The callback captures the fixture
    // to count how often the sheet reports being done.
    explicit AppPickerSheetTest(std::vector<PalemAppPickerItem> items = sampleItems()) {
        sheet = std::make_unique<PalemAppPickerSheet>(
            std::move(items), Selection{"org.kde.kate", "gone.app"},
            QStringLiteral("Search apps\u2026"), [this] { ++done; });
        sheet->show();
        QApplication::processEvents();
    }

    // Replaces the text with real key events, as a user would, so the sheet sees each change. The
    // old text is deleted first; otherwise a second call would add to the first search.
    void type(const QString& text) {
        auto* field = sheet->searchField()->field();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        QApplication::processEvents();
    }
    // Reads through the list's own model, so it gives the names left by the search, in the order
    // displayed.
    std::vector<QString> shown() const {
        std::vector<QString> names;
        auto* model = sheet->list()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            names.push_back(model->index(row, 0).data().toString());
        return names;
    }
    // The row counts among those displayed, not in the full list: after a search for "cal", row 1
    // is Calendar. visualRect() is in the viewport's coordinates, so the click has to go to the
    // viewport and not to the list.
    void clickRow(int row) {
        auto* list = sheet->list();
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }
    QString count() const { return sheet->countLabel()->text(); }

    std::unique_ptr<PalemAppPickerSheet> sheet;
    int done = 0;
};

TEST_F(AppPickerSheetTest, OpensWithEveryRowAndTheWholeCount) {
    EXPECT_EQ(sheet->size(), QSize(400, 470));
    EXPECT_EQ(sheet->searchField()->field()->placeholderText(), "Search apps\u2026");
    EXPECT_EQ(shown().size(), sampleItems().size());
    // The id that no row shows counts too.
    EXPECT_EQ(count(), "2 selected");
    // Row 4 is Kate, ticked from the start; row 0 is Calculator, which is not.
    EXPECT_EQ(sheet->list()->model()->index(4, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(sheet->list()->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
}

TEST_F(AppPickerSheetTest, TypingFiltersTheRows) {
    type(QStringLiteral("cal"));
    EXPECT_EQ(shown(), (std::vector<QString>{"Calculator", "Calendar"}));
    // Blanks alone count as no search, so the rows hidden by "cal" come back.
    type(QStringLiteral("   "));
    EXPECT_EQ(shown().size(), sampleItems().size());
}

TEST_F(AppPickerSheetTest, BulkButtonsTouchOnlyTheFilteredRows) {
    // Counts one signal for each press of a bulk button, however many rows it changes: two presses
    // give 2, although the first adds two ids.
    QSignalSpy edited(sheet.get(), &PalemAppPickerSheet::selectionEdited);
    type(QStringLiteral("cal"));
    QTest::mouseClick(sheet->selectAllButton(), Qt::LeftButton);
    EXPECT_EQ(sheet->selection(), (Selection{"org.kde.kate", "gone.app", "org.gnome.Calculator",
                                             "org.gnome.Calendar"}));
    EXPECT_EQ(count(), "4 selected");
    // The search is still "cal", so this removes the two ids just added and leaves the hidden
    // ones, and the count goes from 4 back to 2.
    QTest::mouseClick(sheet->deselectAllButton(), Qt::LeftButton);
    EXPECT_EQ(sheet->selection(), (Selection{"org.kde.kate", "gone.app"}));
    EXPECT_EQ(count(), "2 selected");
    EXPECT_EQ(edited.count(), 2);
    EXPECT_EQ(done, 0);
}

TEST_F(AppPickerSheetTest, ClickingOrSpaceTogglesARow) {
    clickRow(1);
    EXPECT_TRUE(sheet->selection().contains("org.gnome.Calendar"));
    EXPECT_EQ(sheet->list()->model()->index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    // The second click on the same row takes the tick away again, which leaves the starting
    // selection.
    clickRow(1);
    EXPECT_EQ(sheet->selection(), (Selection{"org.kde.kate", "gone.app"}));

    // Space acts on the current row, so the list needs both the focus and a current index before
    // the key is sent.
    sheet->list()->setFocus();
    sheet->list()->setCurrentIndex(sheet->list()->model()->index(0, 0));
    QTest::keyClick(sheet->list(), Qt::Key_Space);
    EXPECT_TRUE(sheet->selection().contains("org.gnome.Calculator"));
}

TEST_F(AppPickerSheetTest, DoneAndReturnReportWhileEscapeOnlyRejects) {
    QSignalSpy rejected(sheet.get(), &QDialog::rejected);
    // Sent to the search field, where a user's focus is likely to be, so the field must not
    // swallow it before the dialog can react.
    QTest::keyClick(sheet->searchField()->field(), Qt::Key_Escape);
    EXPECT_EQ(rejected.count(), 1);
    EXPECT_EQ(done, 0);

    // Rejecting a dialog hides it, so it is shown again before its button is clicked.
    sheet->show();
    QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
    EXPECT_EQ(done, 1);
    // Return in the search field has to act like the Done button, which takes the count from 1 to
    // 2.
    QTest::keyClick(sheet->searchField()->field(), Qt::Key_Return);
    EXPECT_EQ(done, 2);
}

// Rows that arrive while the sheet is open replace the old ones under the same search and ticks.
TEST_F(AppPickerSheetTest, NewItemsKeepTheSearchAndTheSelection) {
    type(QStringLiteral("ka"));
    auto items = sampleItems();
    // Goes in at the front, so the filtered rows shift: Kate was row 0 under "ka" and becomes row
    // 1 behind Kalk.
    items.insert(items.begin(), PalemAppPickerItem{.id = QStringLiteral("org.kde.kalk"),
                                                   .name = QStringLiteral("Kalk"),
                                                   .detail = QStringLiteral("org.kde.kalk"),
                                                   .icon = {},
                                                   .isRunning = false});
    sheet->setItems(items);
    EXPECT_EQ(ids(sheet->items()), ids(items));
    EXPECT_EQ(shown(), (std::vector<QString>{"Kalk", "Kate"}));
    EXPECT_EQ(sheet->selection(), (Selection{"org.kde.kate", "gone.app"}));
    // The tick has moved with Kate to row 1, so it belongs to the id and not to the row number.
    EXPECT_EQ(sheet->list()->model()->index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    // Row 0 is now Kalk, and clicking it must add the new id, not one remembered from the old
    // rows.
    clickRow(0);
    EXPECT_EQ(sheet->selection(), (Selection{"org.kde.kate", "gone.app", "org.kde.kalk"}));
}

// The same sheet with no items, so neither of the two ticked ids has a row.
class EmptyAppPickerSheetTest : public AppPickerSheetTest {
protected:
    EmptyAppPickerSheetTest() : AppPickerSheetTest({}) {}
};

TEST_F(EmptyAppPickerSheetTest, HasNoRowsAndSelectAllChangesNothing) {
    EXPECT_TRUE(shown().empty());
    QTest::mouseClick(sheet->selectAllButton(), Qt::LeftButton);
    // With nothing visible, Select All has nothing to add, and it must not drop the ticks that
    // have no row either.
    EXPECT_EQ(sheet->selection(), (Selection{"org.kde.kate", "gone.app"}));
}

TEST_F(AppPickerSheetTest, Screenshots) {
    EXPECT_TRUE(ferrow::testing::saveLightAndDark(*sheet, "AppPickerSheet", "all"));
    type(QStringLiteral("cal"));
    // Ticks Calendar and leaves Calculator alone, so the second picture shows a ticked and an
    // unticked row side by side.
    clickRow(1);
    EXPECT_TRUE(ferrow::testing::saveLightAndDark(*sheet, "AppPickerSheet", "filtered"));
}

} // namespace
