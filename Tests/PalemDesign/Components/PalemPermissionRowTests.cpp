// Status tones, status labels and permission rows, as drawn offscreen.
#include "PalemDesign/Components/PalemPermissionRow.h"
#include "PalemDesign/Components/PalemStatusLabel.h"
#include "PalemDesign/Components/PalemStatusTone.h"
#include "PalemDesign/Environment/Appearance.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "Tests/Support/ViewTesting.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <ostream>

using palem::AppearanceKind;
using palem::PalemPermissionRow;
using palem::PalemStatusLabel;
using palem::PalemStatusTone;
namespace Tones = palem::PalemStatusTones;

namespace {

struct ToneRow {
    PalemStatusTone tone;
    const char* name;
    const char* symbol;
    // A pointer to the function that returns the colour, so the table can be built without
    // fetching any colour; the call is made when the test runs.
    const palem::DynamicColor& (*color)();
};

void PrintTo(const ToneRow& row, std::ostream* out) {
    *out << row.name;
}

class StatusTone : public ::testing::TestWithParam<ToneRow> {};

TEST_P(StatusTone, HasItsDefaultSymbolAndTextColour) {
    const auto& row = GetParam();
    EXPECT_EQ(Tones::defaultSystemImage(row.tone), row.symbol);
    // Compares addresses: the tone must return the very same colour object, so another token that
    // happened to look alike would fail.
    EXPECT_EQ(&Tones::color(row.tone), &row.color());

    QWidget window;
    palem::Appearance::force(window, AppearanceKind::light);
    // Without a symbol of its own the label falls back to the tone's default, while the next
    // label's "clock" wins over it whatever the tone.
    auto* plain = new PalemStatusLabel(QStringLiteral("Status"), row.tone, std::nullopt, &window);
    auto* custom = new PalemStatusLabel(QStringLiteral("Status"), row.tone, "clock", &window);
    EXPECT_EQ(plain->shownSystemImage(), row.symbol);
    EXPECT_EQ(custom->shownSystemImage(), "clock");
}

INSTANTIATE_TEST_SUITE_P(
    AllCases, StatusTone,
    ::testing::Values(
        ToneRow{PalemStatusTone::success, "success", "checkmark.circle", palem::Color::successText},
        ToneRow{PalemStatusTone::warning, "warning", "exclamationmark.triangle",
                palem::Color::warningText},
        ToneRow{PalemStatusTone::danger, "danger", "xmark.octagon", palem::Color::dangerText},
        ToneRow{PalemStatusTone::neutral, "neutral", "circle", palem::Color::textSubdued}),
    [](const auto& info) { return std::string(info.param.name); });

// The comparison is by position, so a reordered, missing or extra case fails.
TEST(StatusTone, ListsItsCasesInOrder) {
    EXPECT_EQ(Tones::allCases, (std::array{PalemStatusTone::success, PalemStatusTone::warning,
                                           PalemStatusTone::danger, PalemStatusTone::neutral}));
}

TEST(StatusLabel, ChangingTheToneRedrawsTheSymbolInTheNewColour) {
    QWidget window;
    palem::Appearance::force(window, AppearanceKind::light);
    // Declared after its parent window, so it is destroyed first and leaves the parent's list of
    // children. In the other order the window would delete an object that lives on the stack. No
    // symbol is given, so it is free to follow the tone.
    PalemStatusLabel label(QStringLiteral("Ready"), PalemStatusTone::success, std::nullopt,
                           &window);
    label.setContent(QStringLiteral("Careful"), PalemStatusTone::danger);
    EXPECT_EQ(label.shownSystemImage(), "xmark.octagon");
    EXPECT_EQ(label.text(), "Careful");
    EXPECT_EQ(label.tone(), PalemStatusTone::danger);
}

// A row in a window of one appearance, 420 wide.
struct RowHost {
    RowHost(bool granted, AppearanceKind kind = AppearanceKind::light,
            QString detail = QStringLiteral("Lets Ferrow see your windows and bring one forward."),
            QString title = QStringLiteral("Accessibility")) {
        // Forced before the row is created, so the row is built in a window that already has its
        // appearance.
        palem::Appearance::force(window, kind);
        window.setAutoFillBackground(true);
        auto* column = new QVBoxLayout(&window);
        // The callback captures this and counts in the host, so a host must stay where it was
        // built and not be copied or moved.
        row = new PalemPermissionRow(
            title, detail, granted, QStringLiteral("Granted"), QStringLiteral("Allow"),
            [this] { ++actions; }, &window);
        column->addWidget(row);
        window.resize(420, 10);
        // adjustSize may change the width too, so the next line sets 420 again and takes the
        // height from the window's hint.
        window.adjustSize();
        window.resize(420, window.sizeHint().height());
        window.show();
        // Lets pending show and layout events run, so that visibility and heights are settled when
        // a test reads them.
        QCoreApplication::processEvents();
    }
    QWidget window;
    PalemPermissionRow* row;
    int actions = 0;
};

// isVisible is true only when the parents are shown as well, which is why the host shows its
// window before these checks.
TEST(PermissionRow, ShowsEitherTheGrantedLabelOrTheButtonNeverBoth) {
    RowHost granted(true);
    EXPECT_TRUE(granted.row->statusLabel()->isVisible());
    EXPECT_FALSE(granted.row->button()->isVisible());
    EXPECT_EQ(granted.row->statusLabel()->text(), "Granted");
    EXPECT_EQ(granted.row->statusLabel()->shownSystemImage(), "checkmark.circle");

    RowHost missing(false);
    EXPECT_FALSE(missing.row->statusLabel()->isVisible());
    // Stops the test if the button is hidden, since the click below would then mean nothing.
    ASSERT_TRUE(missing.row->button()->isVisible());
    EXPECT_EQ(missing.row->button()->text(), "Allow");
    QTest::mouseClick(missing.row->button(), Qt::LeftButton);
    EXPECT_EQ(missing.actions, 1);

    // The caller re-reads the grant; the row only follows.
    missing.row->setGranted(true);
    EXPECT_TRUE(missing.row->statusLabel()->isVisible());
    EXPECT_FALSE(missing.row->button()->isVisible());
}

// Both rows are laid out at 420 and differ only in the detail text, so extra height can come only
// from wrapping.
TEST(PermissionRow, ALongDetailWrapsAndTheRowGrows) {
    RowHost shortRow(false);
    RowHost longRow(false, AppearanceKind::light,
                    QStringLiteral("Only for window previews. Nothing is recorded or saved. Skip "
                                   "it for icons and titles, and everything else still works "
                                   "the same way it always did."));
    EXPECT_GT(longRow.row->height(), shortRow.row->height());
}

// Callers' texts are shown verbatim: markup is text, never rich text.
TEST(PermissionRow, ShowsTheCallersTextsAsPlainText) {
    RowHost host(true, AppearanceKind::light, QStringLiteral("<i>why</i>"),
                 QStringLiteral("<b>Name</b>"));
    const auto labels = host.row->findChildren<QLabel*>();
    // With no labels the loop below would pass without checking anything.
    ASSERT_FALSE(labels.empty());
    // Makes sure the title is among the labels found and still has its tags as typed.
    bool sawTitle = false;
    for (const auto* label : labels) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text();
        sawTitle = sawTitle || label->text() == "<b>Name</b>";
    }
    EXPECT_TRUE(sawTitle);
}

TEST(PermissionRow, Screenshots) {
    // A fresh host for each state, so each picture shows a row built in that state and not one
    // switched to it.
    for (const bool granted : {true, false}) {
        RowHost host(granted);
        EXPECT_TRUE(ferrow::testing::saveLightAndDark(
            host.window, QStringLiteral("PalemPermissionRow"),
            granted ? QStringLiteral("granted") : QStringLiteral("notGranted")));
    }
}

} // namespace
