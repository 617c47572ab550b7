// The Appearance pane as the application builds it: the delegate over the simulated desktop, its
// own routing and settings store over a preferences file, and the pane's controls driven by mouse
// and keyboard.
#include "Views/Settings/AppearanceSettingsView.h"

#include "Engine/Settings/AppearanceSettingsModel.h"
#include "Foundation/FileSystem.h"
#include "Helpers/System/SystemPermissions.h"
#include "PalemDesign/Brand/FerrowColor.h"
#include "PalemDesign/Components/PalemStatusLabel.h"
#include "PalemDesign/Components/PalemToggle.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Environment/Appearance.h"
#include "PalemDesign/Settings/PalemSettingsNote.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemMotion.h"
#include "PalemDesign/Utilities/FocusRing.h"
#include "Tests/Support/Backdrop.h"
#include "Tests/Support/QueueDriver.h"
#include "Tests/Support/SettingsPaneControls.h"
#include "Tests/Support/ViewTesting.h"
#include "Tests/Views/App/AppDelegateScene.h"
#include "Views/Settings/AppearanceHighlightColour.h"
#include "Views/Settings/AppearanceStyleCard.h"
#include "Views/Settings/AppearanceStyleCards.h"
#include "Views/Settings/ChoicePicker.h"
#include "Views/Shared/AccentTint.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace ferrow {
namespace {

using palem::AppearanceKind;

// The width the settings window leaves its panes beside the sidebar.
constexpr int paneWidth = 520;

// Three passes, so that work queued by one pass still runs before the caller looks. It does not
// wait for timers, so a test of an animation has to wait by itself.
void pump() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The constructor swaps in a store over a preferences file, open() launches the application on it
// and shows the pane, and the tests then drive controls found by object name. Results are read in
// two places, the running settings and the file. A test that wants something other than the
// defaults passes it to open(), since it has to be stored before the launch.
class AppearancePane : public testing::AppDelegateScene {
protected:
    AppearancePane() {
        auto fileDefaults =
            std::make_unique<platform::FileUserDefaults>(file, std::chrono::milliseconds(0));
        // Taken before the move, which leaves fileDefaults empty. The tests need the concrete type
        // for flush() and damagedFileKeptAt().
        domain = fileDefaults.get();
        defaults = std::move(fileDefaults);
        storeOnboarded(true);
        usesOwnRouting = true;
    }
    // The window goes first because the pane inside it was built on a reference to the model. The
    // model goes next, while the delegate whose settings, permissions and router it was given is
    // still there.
    ~AppearancePane() override {
        window.reset();
        model.reset();
    }

    // Launches the application and shows the pane in a window of its own, as the settings window
    // would hold it.
    void open(const std::function<void(FerrowSettings&)>& stored = {}) {
        // An empty function tests false and leaves the stored settings alone. Otherwise a
        // short-lived store writes the change and is gone before the launch, so the application
        // starts with the values already in place.
        if (stored) {
            SettingsStore store(*defaults);
            store.update(stored);
        }
        launch();
        settle();
        // Built only after the launch, because the settings, permissions and router all come from
        // the running delegate. The pane thus works on the same objects as the application, not on
        // copies made for the test.
        model = std::make_unique<AppearanceSettingsModel>(
            AppearanceSettingsModel::Dependencies{.settings = delegate->root()->settings(),
                                                  .permissions = delegate->root()->permissions(),
                                                  .router = delegate->router()});
        window = std::make_unique<testing::Backdrop>();
        pane = new AppearanceSettingsView(*model);
        // The layout hands the pane to the window as a child, so deleting the window deletes the
        // pane too.
        window->layout()->addWidget(pane);
        // Only the width is given. The height follows from the content, so the whole pane is laid
        // out without being squeezed.
        window->resize(paneWidth, window->sizeHint().height());
        window->show();
        pump();
    }

public:
    // Public, like card(), because the rows of the control table are plain lambdas outside the
    // class. A missing control records a failure under its name and returns null; ASSERT_NE is not
    // possible in a function that returns a value.
    template <typename T> T* find(const char* name) const {
        auto* found = pane->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // The object name ends in the style's stored word, so the icons card is found as
    // "settings.appearance.style.icons". Unlike find(), this records no failure when the card is
    // missing.
    AppearanceStyleCard* card(SwitcherStyle style) const {
        return pane->findChild<AppearanceStyleCard*>(QStringLiteral("settings.appearance.style.") +
                                                     QString::fromUtf8(rawValue(style).data()));
    }

protected:
    // The settings record as the preferences file holds it now.
    nlohmann::json storedInFile() const { return testing::storedSettings(*domain, file); }

    // Another process's change to the same file.
    void changeFileElsewhere(const std::function<void(FerrowSettings&)>& change) {
        // Writes out what this process may still hold, so that the other store starts from the
        // current record and changes only what it is asked to.
        domain->flush();
        // A second object on the same path shares nothing with the application's own but the file,
        // which is what makes it stand for another process.
        platform::FileUserDefaults other(file, std::chrono::milliseconds(0));
        SettingsStore(other).update(change);
    }

    // Sends the event straight to the window, so the result does not depend on a window manager
    // granting activation. This is the moment at which the pane is expected to pick up a file
    // changed elsewhere.
    void activateWindow() {
        QEvent activation(QEvent::WindowActivate);
        QApplication::sendEvent(window.get(), &activation);
        pump();
    }

    // Set by its initializer before the constructor's body runs, which already opens the defaults
    // on this path.
    std::filesystem::path file = directory / "config" / "com.ferrow.app" / "defaults.json";
    // Not owned: it points into the object that the scene's defaults hold, and is valid only as
    // long as they hold it.
    platform::FileUserDefaults* domain = nullptr;
    // Declared before the window so that it also outlives the pane when members are destroyed in
    // reverse order.
    std::unique_ptr<AppearanceSettingsModel> model;
    std::unique_ptr<testing::Backdrop> window;
    // Owned by the window. After window.reset() it dangles until the next open() sets it again.
    AppearanceSettingsView* pane = nullptr;
};

using testing::clickToggle;
using testing::pickLast;

// One control of the pane, driven as a user would, and the field it must write.
struct ControlRow {
    // Also the suffix of the generated test's name, so it must be unique among the rows and made
    // of letters, digits or underscores.
    const char* name;
    std::function<void(AppearancePane&)> act;
    // The key in the file's JSON record, which can differ from the control's name: the mode picker
    // writes "appearance".
    const char* key;
    // The value as JSON holds it. Choices are stored as words, such as "large", and switches as
    // true or false.
    nlohmann::json value;
    // The same expectation on the settings in memory, where the field has its own type instead of
    // a word.
    std::function<bool(const FerrowSettings&)> holds;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it a
// failure would show the row as raw bytes.
void PrintTo(const ControlRow& row, std::ostream* out) {
    *out << row.name;
}

// Joins the fixture with the table of rows, so each row gets an application and a preferences file
// of its own.
class AppearanceControlTest : public AppearancePane,
                              public ::testing::WithParamInterface<ControlRow> {};

// Checks the way from control to store to file, and that one action is one write. An announcement
// count of 2 would mean that the refresh after the write had written again.
TEST_P(AppearanceControlTest, WritesItsFieldInTheStoreAndInThePreferencesFile) {
    const auto& row = GetParam();
    open();
    // Counting starts after open(), so nothing stored during the launch is included.
    int announcements = 0;
    auto listening = settings().objectWillChange().sink([&] { ++announcements; });
    row.act(*this);
    EXPECT_TRUE(row.holds(settings().current()));
    EXPECT_EQ(storedInFile()[row.key], row.value);
    EXPECT_EQ(announcements, 1);
}

// Builds the check for one field from a pointer to member, as in is(&FerrowSettings::size,
// SwitcherSize::large). Both arguments must agree on T, and both are captured by value because the
// check outlives the call.
template <typename T>
std::function<bool(const FerrowSettings&)> is(T FerrowSettings::*field, T value) {
    return [field, value](const FerrowSettings& s) { return s.*field == value; };
}

// Each row has to end on a value other than the one the pane opens with. Choosing the current
// value writes nothing, and the row would then fail on its announcement count of 0 instead of 1.
INSTANTIATE_TEST_SUITE_P(
    Controls, AppearanceControlTest,
    ::testing::Values(
        ControlRow{"styleCard",
                   [](AppearancePane& p) {
                       // Without a position QTest clicks the middle of the widget, well inside the
                       // card's rounded outline.
                       QTest::mouseClick(p.card(SwitcherStyle::icons), Qt::LeftButton);
                       pump();
                   },
                   "style", "icons", is(&FerrowSettings::style, SwitcherStyle::icons)},
        ControlRow{
            "size",
            [](AppearancePane& p) { pickLast(p.find<ChoicePicker>("settings.appearance.size")); },
            "size", "large", is(&FerrowSettings::size, SwitcherSize::large)},
        ControlRow{"numberKeys",
                   [](AppearancePane& p) {
                       // This switch starts on, so a single click stores false. The two highlight
                       // switches below work the same way.
                       clickToggle(p.find<palem::PalemToggle>("settings.appearance.numberKeys"));
                   },
                   "showNumberKeys", false, is(&FerrowSettings::showNumberKeys, false)},
        ControlRow{
            "mode",
            [](AppearancePane& p) { pickLast(p.find<ChoicePicker>("settings.appearance.mode")); },
            "appearance", "dark", is(&FerrowSettings::appearance, AppearanceMode::dark)},
        ControlRow{"highlightWhileChoosing",
                   [](AppearancePane& p) {
                       clickToggle(p.find<palem::PalemToggle>(
                           "settings.appearance.highlightWhileChoosing"));
                   },
                   "highlightWhileChoosing", false,
                   is(&FerrowSettings::highlightWhileChoosing, false)},
        ControlRow{"highlightAfterSwitching",
                   [](AppearancePane& p) {
                       clickToggle(p.find<palem::PalemToggle>(
                           "settings.appearance.highlightAfterSwitching"));
                   },
                   "highlightAfterSwitching", false,
                   is(&FerrowSettings::highlightAfterSwitching, false)},
        ControlRow{"highlightColour",
                   [](AppearancePane& p) {
                       pickLast(p.find<ChoicePicker>("settings.appearance.highlightColour"));
                   },
                   "highlightColor", "white",
                   is(&FerrowSettings::highlightColor, HighlightColor::white)}),
    [](const auto& info) { return std::string(info.param.name); });

// A switch set silently would keep its thumb where it was: every switch that starts on drew off.
TEST_F(AppearancePane, SwitchesDrawTheStoredValueAlsoAfterAChangeFromElsewhere) {
    // One switch starts off so that the loop covers both directions: two switches go from on to
    // off, and this one goes from off to on.
    open([](FerrowSettings& s) { s.highlightAfterSwitching = false; });
    struct Row {
        const char* name;
        // A pointer to member lets the same loop body read and write each of the three fields.
        bool FerrowSettings::*field;
    };
    const Row rows[] = {
        {"settings.appearance.numberKeys", &FerrowSettings::showNumberKeys},
        {"settings.appearance.highlightWhileChoosing", &FerrowSettings::highlightWhileChoosing},
        {"settings.appearance.highlightAfterSwitching", &FerrowSettings::highlightAfterSwitching}};
    // The loop makes three updates, so exactly three announcements are expected. A switch that
    // reported its own refresh as a user's click would add more.
    int announcements = 0;
    auto listening = settings().objectWillChange().sink([&] { ++announcements; });
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto* toggle = find<palem::PalemToggle>(row.name);
        // Read before the update, since both the starting position and the flipped one are derived
        // from it.
        const bool stored = settings().current().*row.field;
        EXPECT_EQ(toggle->isChecked(), stored);
        // Checked with no wait after opening: the thumb must start at its end of the track, 1 for
        // on and 0 for off, instead of gliding there.
        EXPECT_EQ(toggle->thumbPosition(), stored ? 1 : 0);
        settings().update([&](FerrowSettings& s) { s.*row.field = !stored; });
        pump();
        // The thumb moves on real time, so this waits for the length of the spring and 50 ms more.
        // The exact comparison below would fail in the middle of the movement.
        QTest::qWait(palem::Animation::springSnappy().milliseconds() + 50);
        EXPECT_EQ(toggle->isChecked(), !stored);
        EXPECT_EQ(toggle->thumbPosition(), stored ? 0 : 1);
    }
    EXPECT_EQ(announcements, int(std::size(rows))) << "a refresh writes nothing back";
}

TEST_F(AppearancePane, ExactlyTheStoredStylesCardIsOnAndReadsAsASelectedButton) {
    // Starts from a stored style, then walks through every style as the stored one and compares
    // every card each time. Two cards selected at once, or none, would both fail.
    open([](FerrowSettings& s) { s.style = SwitcherStyle::list; });
    for (SwitcherStyle stored : allCases<SwitcherStyle>()) {
        SCOPED_TRACE(std::string(rawValue(stored)));
        // Changed through the store and not by a click, so the cards have to follow the refresh
        // and not their own click handling.
        settings().update([&](FerrowSettings& s) { s.style = stored; });
        pump();
        for (SwitcherStyle style : allCases<SwitcherStyle>()) {
            auto* shown = card(style);
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->isSelected(), style == stored);
            // A checkable button reports its checked state to assistive technology, so isChecked()
            // has to agree with the drawn selection.
            EXPECT_TRUE(shown->isCheckable());
            EXPECT_EQ(shown->isChecked(), style == stored) << "spoken as selected";
            // The widget keeps a band for the focus ring above and below the card. That band comes
            // off twice before the rest is held against the minimum.
            EXPECT_GE(shown->height() - 2 * int(palem::focusRingWidth),
                      AppearanceStyleCard::minimumHeight);
        }
    }
}

// Covers two clicks that must not store anything: one on the style already chosen, and one at (1,
// 1), which is inside the widget's rectangle but outside the drawn shape.
TEST_F(AppearancePane, ClickingTheSelectedCardOrItsCornerWritesNothing) {
    open([](FerrowSettings& s) { s.style = SwitcherStyle::list; });
    int announcements = 0;
    auto listening = settings().objectWillChange().sink([&] { ++announcements; });
    auto* list = card(SwitcherStyle::list);
    QTest::mouseClick(list, Qt::LeftButton, {}, list->rect().center());
    // The corner of the widget lies outside the rounded card.
    QTest::mouseClick(card(SwitcherStyle::icons), Qt::LeftButton, {}, QPoint(1, 1));
    pump();
    // Checked once for both clicks, so either of them writing would show here.
    EXPECT_EQ(announcements, 0);
    EXPECT_TRUE(list->isSelected());
}

TEST_F(AppearancePane, TheCardsShareTheRowAndDrawTheirFixedDiagrams) {
    open();
    struct Row {
        SwitcherStyle style;
        // How many shapes the card's diagram has; each of them must have the size given in the
        // next field.
        int shapes;
        QSizeF shape;
    };
    const Row rows[] = {{SwitcherStyle::previews, 3, {22, 16}},
                        {SwitcherStyle::list, 3, {60, 4}},
                        {SwitcherStyle::icons, 4, {16, 16}}};
    for (const auto& row : rows) {
        auto* shown = card(row.style);
        const auto shapes = shown->diagramShapes();
        ASSERT_EQ(shapes.size(), row.shapes);
        for (const auto& shape : shapes) {
            EXPECT_EQ(shape.size(), row.shape);
            // Both rectangles are in the card's own coordinates, so a shape that sticks out on any
            // side fails.
            EXPECT_TRUE(QRectF(shown->rect()).contains(shape));
        }
        // One pixel of difference is allowed because a row rarely divides evenly: 500 pixels over
        // three cards come out as 166 and 167.
        EXPECT_NEAR(shown->width(), card(SwitcherStyle::previews)->width(), 1) << "equal shares";
    }
}

// Without Screen Recording the pane offers the way to ask for it and says where to look.
TEST_F(AppearancePane, PreviewsSectionFollowsTheGrantWhenShown) {
    struct Row {
        bool granted;
        bool allowedLabel;
        bool button;
        bool hint;
    };
    const Row rows[] = {{true, true, false, false}, {false, false, true, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.granted);
        // Set before open(), because the pane reads the grant when it is shown.
        harness.desktop.setScreenRecording(row.granted);
        open();
        EXPECT_EQ(find<palem::PalemStatusLabel>("settings.appearance.previewsAllowed")->isVisible(),
                  row.allowedLabel);
        // The wording is checked in both rounds, also when the label is hidden.
        EXPECT_EQ(find<palem::PalemStatusLabel>("settings.appearance.previewsAllowed")->text(),
                  "Allowed");
        EXPECT_EQ(find<QPushButton>("settings.appearance.allowPreviews")->isVisible(), row.button);
        EXPECT_EQ(find<palem::PalemSettingsNote>("settings.appearance.previewsHint")->isVisible(),
                  row.hint);
        // Takes everything down so that the next round's open() can launch again: the window
        // before the model it refers to, and the delegate last, told to terminate before it is
        // released.
        window.reset();
        model.reset();
        delegate->applicationWillTerminate();
        delegate.reset();
    }
}

// Follows the request from the button to the simulated desktop, then the answer back to the pane,
// which reads the grant only on being shown.
TEST_F(AppearancePane, AllowAsksThroughTheRoutingAndTheAnswerShowsWhenThePaneIsShownAgain) {
    harness.desktop.setScreenRecording(false);
    open();
    auto* allow = find<QPushButton>("settings.appearance.allowPreviews");
    QTest::mouseClick(allow, Qt::LeftButton);
    // Moves the simulated clock by two seconds and runs what falls due on the queue, so the
    // request goes out without real waiting.
    testing::advance(harness.queue, harness.clock, platform::seconds(2));
    pump();
    EXPECT_EQ(harness.desktop.log().count("CGRequestScreenCaptureAccess"), 1u);

    // The user grants it on the desktop. Nothing tells the pane, so the button has to be there
    // still until the pane is hidden and shown.
    harness.desktop.setScreenRecording(true);
    pump();
    EXPECT_TRUE(allow->isVisible()) << "nothing polls the grant";
    pane->hide();
    pane->show();
    pump();
    EXPECT_FALSE(allow->isVisible());
    EXPECT_TRUE(find<palem::PalemStatusLabel>("settings.appearance.previewsAllowed")->isVisible());
    EXPECT_FALSE(find<palem::PalemSettingsNote>("settings.appearance.previewsHint")->isVisible());
}

// The first pixel of the picker's drawing that is the colour, if any.
bool draws(QWidget& widget, const QColor& colour) {
    // Renders the widget into an image and looks for an exact match. QColor::rgb() drops
    // transparency, and blended edge pixels do not match, so the colour has to appear unblended
    // somewhere.
    const QImage image = widget.grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).rgb() == colour.rgb())
                return true;
    return false;
}

// Samples the middle of the dot, because pixels at its edge are blended with what lies behind.
QColor centreOf(const QIcon& icon) {
    const int side = AppearanceHighlightColour::dotSize;
    return icon.pixmap(side, side).toImage().pixelColor(side / 2, side / 2);
}

// A dot drawn once and kept would stay light after a switch to dark.
TEST_F(AppearancePane, ColourDotsFollowAPaletteChange) {
    open();
    tintWithProductAccent(*window);
    auto* colour = find<ChoicePicker>("settings.appearance.highlightColour");
    const QColor deep = palem::FerrowColor::accentDeep();
    const QColor bright = palem::FerrowColor::accentBright();
    struct Row {
        HighlightColor value;
        QColor light;
        QColor dark;
    };
    // In the order of the picker's entries, since the loops below use the row's index to fetch the
    // icon. Accent goes from the deep to the bright shade, and White is the same in both.
    const Row rows[] = {
        {HighlightColor::accent, deep, bright},
        {HighlightColor::system, palem::Color::accent().resolved(AppearanceKind::light),
         palem::Color::accent().resolved(AppearanceKind::dark)},
        {HighlightColor::white, Qt::white, Qt::white},
    };
    palem::Appearance::force(*window, AppearanceKind::light);
    // The product's tint has a shade for each appearance, so it is applied again after every
    // forced change.
    tintWithProductAccent(*window);
    pump();
    EXPECT_TRUE(draws(*colour, deep)) << "the stored colour, Accent, is shown";
    for (std::size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(centreOf(colour->itemIcon(int(i))).rgb(), rows[i].light.rgb()) << i;
    // Guards the test itself: if the two colours were equal, a system dot wrongly drawn in the
    // product's tint would pass.
    EXPECT_NE(rows[1].light.rgb(), deep.rgb()) << "the system colour is not the product's tint";

    palem::Appearance::force(*window, AppearanceKind::dark);
    tintWithProductAccent(*window);
    pump();
    EXPECT_TRUE(draws(*colour, bright));
    // The old shade must be gone as well. A dot left over from the light appearance would be found
    // here.
    EXPECT_FALSE(draws(*colour, deep));
    for (std::size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(centreOf(colour->itemIcon(int(i))).rgb(), rows[i].dark.rgb()) << i;
}

// Another process stores settings while the pane is open: the next refresh shows them, and the
// pane keeps its controls, its focus and what the other process wrote.
TEST_F(AppearancePane, AFileChangedElsewhereShowsOnTheNextRefreshAndKeepsThePanesState) {
    // Keeps the Allow button on screen, so that its visibility can be checked again after the
    // refresh.
    harness.desktop.setScreenRecording(false);
    open();
    // These pointers are kept to show later that the refresh updated the existing controls.
    // Rebuilt ones would lose the keyboard focus.
    auto* size = find<ChoicePicker>("settings.appearance.size");
    auto* numberKeys = find<palem::PalemToggle>("settings.appearance.numberKeys");
    auto* iconsCard = card(SwitcherStyle::icons);
    numberKeys->setFocus();
    pump();

    // Changes a card, a picker and a switch at once, so each kind of control has to follow the
    // file.
    changeFileElsewhere([](FerrowSettings& s) {
        s.style = SwitcherStyle::icons;
        s.size = SwitcherSize::large;
        s.highlightWhileChoosing = false;
    });
    pump();
    EXPECT_FALSE(iconsCard->isSelected()) << "nothing is polled";

    activateWindow();
    EXPECT_TRUE(iconsCard->isSelected());
    EXPECT_FALSE(card(SwitcherStyle::previews)->isSelected());
    EXPECT_EQ(size->currentText(), "Large");
    EXPECT_FALSE(
        find<palem::PalemToggle>("settings.appearance.highlightWhileChoosing")->isChecked());
    EXPECT_EQ(find<ChoicePicker>("settings.appearance.size"), size) << "the same controls";
    EXPECT_TRUE(numberKeys->hasFocus());
    EXPECT_TRUE(find<QPushButton>("settings.appearance.allowPreviews")->isVisible());

    // Writes one field from the pane after the other process wrote three. If the store still held
    // its older copy, this write would put the previous style and size back.
    clickToggle(numberKeys);
    const auto saved = storedInFile();
    EXPECT_EQ(saved["style"], "icons") << "the pane's own write keeps the other's change";
    EXPECT_EQ(saved["size"], "large");
    EXPECT_EQ(saved["showNumberKeys"], false);
}

TEST_F(AppearancePane, ADamagedFileWrittenElsewhereKeepsWhatThePaneShows) {
    open([](FerrowSettings& s) { s.style = SwitcherStyle::list; });
    domain->flush();
    // The two bytes "{x" are not valid JSON. The octal mode 0600 lets only the file's owner read
    // and write it.
    platform::fs::writeAtomically(file, platform::Bytes{'{', 'x'}, 0600);
    activateWindow();
    EXPECT_TRUE(card(SwitcherStyle::list)->isSelected());
    // The unreadable file was put aside, not just overwritten.
    EXPECT_TRUE(domain->damagedFileKeptAt().has_value());
    // The next write must produce a readable record again, with the style from memory. A fall back
    // to the defaults would lose "list".
    clickToggle(find<palem::PalemToggle>("settings.appearance.numberKeys"));
    EXPECT_EQ(storedInFile()["style"], "list");
}

// Every text the pane shows, as a Linux desktop words it.
TEST_F(AppearancePane, TextsAreWordedForThisDesktop) {
    // Without the grant the Allow button and the hint are visible, so their texts are part of the
    // check.
    harness.desktop.setScreenRecording(false);
    open();
    const QStringList texts = testing::shownTexts(*pane);
    for (const char* expected :
         {"Style",
          "Size",
          "Number keys on windows",
          "Appearance",
          "Window Highlight",
          "While choosing",
          "Outlines where you are about to land",
          "After switching",
          "A soft glow for under a second",
          "Colour",
          "Previews",
          "Window previews",
          "Allow\u2026",
          "Previews",
          "List",
          "Icons",
          "Small",
          "Medium",
          "Large",
          "Match System",
          "Light",
          "Dark",
          "Accent",
          "System colour",
          "White",
          "Drawn around the real window on your desktop. Follows reduced motion and high "
          "contrast.",
          "Uses Screen Recording. Nothing is recorded or saved. List and Icons work without it.",
          "If Ferrow is not in the list in the desktop\u2019s privacy settings, add it there."})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
    // Here QString::contains looks for a piece of each text, while the list above is matched by
    // whole texts. It respects case, so "reduced motion" in the highlight note does not count as
    // "Reduce Motion".
    for (const QString& text : texts)
        for (const char* foreign : {"System Settings", "Mac", "menu bar", "Dock", "\u2318",
                                    "\u2325", "Reduce Motion", "Increase Contrast", "+ button"})
            EXPECT_FALSE(text.contains(QString::fromUtf8(foreign))) << text;
}

TEST_F(AppearancePane, Screenshots) {
    harness.desktop.setScreenRecording(false);
    open();
    // Applies the tint again for each appearance, and uses EXPECT_TRUE so that one failed picture
    // does not stop the others.
    auto save = [&](QWidget& shown, const QString& view, const QString& state) {
        EXPECT_TRUE(testing::saveLightAndDark(shown, view, state, [&](AppearanceKind) {
            tintWithProductAccent(shown);
            pump();
        }));
    };
    // The first card takes the focus when the window opens; only one state shows it.
    if (auto* focused = QApplication::focusWidget())
        focused->clearFocus();
    save(*window, QStringLiteral("AppearanceSettingsView"), QStringLiteral("previewsNotAllowed"));
    harness.desktop.setScreenRecording(true);
    // Showing the pane again makes it read the new grant before the second picture.
    pane->hide();
    pane->show();
    pump();
    save(*window, QStringLiteral("AppearanceSettingsView"), QStringLiteral("previewsAllowed"));

    auto* cards = pane->findChild<AppearanceStyleCards*>();
    ASSERT_NE(cards, nullptr);
    for (SwitcherStyle style : allCases<SwitcherStyle>()) {
        settings().update([&](FerrowSettings& s) { s.style = style; });
        pump();
        save(*cards, QStringLiteral("AppearanceStyleCards"),
             QString::fromUtf8(rawValue(style).data()));
    }
    // Set last, so that the ring appears in this picture alone.
    card(SwitcherStyle::previews)->setFocus();
    pump();
    save(*cards, QStringLiteral("AppearanceStyleCards"), QStringLiteral("focused"));
}

} // namespace
} // namespace ferrow
