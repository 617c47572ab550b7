// The shared pane widgets over the pane-model base and a real settings store.
#include "Engine/Settings/SettingsPaneModel.h"
#include "PalemDesign/Brand/FerrowColor.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Environment/LegibleContrast.h"
#include "PalemDesign/Settings/PalemSettingsNote.h"
#include "Tests/Support/ViewModelHarness.h"
#include "Tests/Support/ViewTesting.h"
#include "Views/Settings/ChoicePicker.h"
#include "Views/Settings/FerrowSheetStyle.h"
#include "Views/Settings/SettingsSectionHeader.h"
#include "Views/Settings/SettingsTitledRow.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <vector>

namespace ferrow {
namespace {

using testing::CountingUserDefaults;

// Puts the settings widgets into plain windows, with no settings window around them, and checks
// what they show, how they lay themselves out and what they write. A picker gets a binding from
// the model, the model works over the store, and the store over the counting defaults, so one
// write counter tells showing a value apart from changing it. The layout tests must show the
// window and run the event loop before they read a geometry. The last test renders the widgets
// together in light and dark.
class PaneWidgets : public ::testing::Test {
protected:
    // Each member is built over the one before it, so this order must stay: defaults, then
    // settings, then model. Destruction runs the other way, so no member outlives what it refers
    // to.
    CountingUserDefaults defaults;
    SettingsStore settings{defaults};
    SettingsPaneModel model{settings};
};

// Not the declaration order, to show that the list decides.
const std::vector<SettingsChoice<SwitcherStyle>> styles{{SwitcherStyle::icons, "Icons"},
                                                        {SwitcherStyle::previews, "Previews"},
                                                        {SwitcherStyle::list, "List"}};

TEST_F(PaneWidgets, AChoicePickerOffersItsEntriesInListOrderAndShowsTheStoredValue) {
    ChoicePicker picker(QStringLiteral("Style"), styles, model.binding(&FerrowSettings::style));
    ASSERT_EQ(picker.count(), 3);
    EXPECT_EQ(picker.itemText(0), "Icons");
    EXPECT_EQ(picker.itemText(1), "Previews");
    EXPECT_EQ(picker.itemText(2), "List");
    // The index is a position in the list above, not the enum's value: nothing has been stored
    // yet, so the default style is previews, the second entry.
    EXPECT_EQ(picker.currentIndex(), 1);
    EXPECT_EQ(picker.accessibleName(), "Style");
    EXPECT_EQ(defaults.writes, 0) << "showing writes nothing";
}

TEST_F(PaneWidgets, AChoicePickerWritesOnlyWhatTheUserPicks) {
    ChoicePicker picker(QStringLiteral("Style"), styles, model.binding(&FerrowSettings::style));
    // The signal is emitted by hand to stand for a user's pick. Index 2 is looked up in the list
    // and gives SwitcherStyle::list.
    emit picker.activated(2);
    EXPECT_EQ(settings.current().style, SwitcherStyle::list);
    EXPECT_EQ(defaults.writes, 1);
    emit picker.activated(2);
    EXPECT_EQ(defaults.writes, 1) << "the same value again writes nothing";

    // This update accounts for the second write. The refresh then moves the picker from entry 2 to
    // entry 0, and the count must still be 2.
    settings.update([](FerrowSettings& s) { s.style = SwitcherStyle::icons; });
    picker.refresh();
    EXPECT_EQ(picker.currentIndex(), 0);
    EXPECT_EQ(defaults.writes, 2) << "following the store writes nothing back";
}

TEST_F(PaneWidgets, RowsAndHeadersKeepTheirGapBeforeTheControl) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* row = new SettingsTitledRow(QStringLiteral("Show tabs"),
                                      QStringLiteral("Browser and Terminal tabs in the list"),
                                      new QCheckBox, &window);
    auto* header = new SettingsSectionHeader(QStringLiteral("Pinned"), new QLabel("3"), &window);
    column->addWidget(row);
    column->addWidget(header);
    // With less width than the texts want, the labels have to give way, which is the case where a
    // missing gap would show.
    window.resize(120, 100); // narrower than the texts
    window.show();
    // The layout is settled here; geometries read earlier might not be final.
    QCoreApplication::processEvents();
    const auto labels = row->findChildren<QLabel*>();
    // geometry() is relative to the parent widget, so these comparisons rely on the labels and the
    // control sharing the row as parent.
    for (const auto* label : labels)
        EXPECT_LE(label->geometry().right() + SettingsTitledRow::minimumGap,
                  row->control()->geometry().left())
            << label->text();
    const auto* title = header->findChild<QLabel*>();
    EXPECT_LE(title->geometry().right() + SettingsSectionHeader::minimumGap,
              header->trailing()->geometry().left());
}

// A caption cut off at the row's edge would hide half of what the switch does.
TEST_F(PaneWidgets, ALongCaptionWrapsInFullAndASetCaptionReplacesIt) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    const QString longer = QStringLiteral(
        "Running apps with no window are listed last. Choosing one brings the app forward.");
    auto* row = new SettingsTitledRow(QStringLiteral("Apps with no open windows"), longer,
                                      new QCheckBox, &window);
    column->addWidget(row);
    // The height is asked for at the same width of 260, so the wrapped caption gets the room it
    // needs and is not squeezed by the window.
    window.resize(260, window.heightForWidth(260));
    window.show();
    QCoreApplication::processEvents();
    palem::PanelLabel* caption = nullptr;
    // The caption is found by its full text, since the row's title may be the same kind of label.
    // text() gives what was set, shownText() what is left after any eliding.
    for (auto* label : row->findChildren<palem::PanelLabel*>())
        if (label->text() == longer)
            caption = label;
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->shownText(), longer) << "nothing elided";
    EXPECT_GE(caption->height(), 2 * caption->fontMetrics().lineSpacing()) << "two lines or more";
    EXPECT_LE(caption->geometry().right() + SettingsTitledRow::minimumGap,
              row->control()->geometry().left());

    // The pointer found above is used again below, so the new caption has to go into the same
    // label. The accessible name must follow too, or a screen reader would go on reading the old
    // text.
    row->setCaption(QStringLiteral("Shorter now"));
    EXPECT_EQ(row->caption(), "Shorter now");
    EXPECT_EQ(caption->text(), row->caption());
    EXPECT_EQ(caption->accessibleName(), row->caption());
}

TEST_F(PaneWidgets, TheSheetStyleTintsWithTheAccentAndTurnsOnLegibleContrast) {
    QWidget sheet;
    ferrowSheetStyle(sheet);
    // The accent is resolved against the sheet itself, so both sides of the comparison use the
    // same appearance.
    EXPECT_EQ(sheet.palette().color(QPalette::Highlight),
              palem::FerrowColor::accent().resolved(sheet));
    EXPECT_TRUE(palem::legibleContrast(sheet));
}

TEST_F(PaneWidgets, Screenshots) {
    QWidget window;
    window.setAutoFillBackground(true);
    auto* column = new QVBoxLayout(&window);
    // The widgets are made without a parent; adding them to the layout hands them to the window,
    // which deletes them.
    column->addWidget(new SettingsSectionHeader(QStringLiteral("Order"), new QLabel("Recent")));
    column->addWidget(new SettingsTitledRow(
        QStringLiteral("Show minimised windows"),
        QStringLiteral("Minimised windows keep their place in the list"), new QCheckBox));
    column->addWidget(
        new ChoicePicker(QStringLiteral("Style"), styles, model.binding(&FerrowSettings::style)));
    column->addWidget(new palem::PalemSettingsNote(QStringLiteral(
        "Changes take effect at once. A footnote wraps onto a second line when it is long.")));
    // Only the width is fixed; the height comes from the content.
    window.resize(360, window.sizeHint().height());
    window.show();
    EXPECT_TRUE(testing::saveLightAndDark(window, QStringLiteral("SettingsPaneWidgets")));
}

} // namespace
} // namespace ferrow
