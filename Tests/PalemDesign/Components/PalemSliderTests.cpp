/*
 * Drives a slider made of a draggable track and an editable number label, with synthetic Qt mouse
 * and key events, and checks value, label text and reported edits. Tests build a Window around a
 * starting value and a configuration; most then show it, because clicks and typing need an active
 * window. Input takes two paths: drags go straight to the track and change the value at once,
 * while typed text stays in the label until the edit ends and is then parsed, snapped and clamped.
 * Tables of rows cover typed text, ways to end an edit, and values or configurations that make no
 * sense.
 */
#include "PalemDesign/Components/PalemSlider.h"
#include "PalemDesign/Components/PalemSliderLabel.h"
#include "PalemDesign/Components/PalemSliderTrack.h"
#include "Tests/Support/ViewTesting.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

using palem::PalemSlider;
using palem::PalemSliderLabel;
using palem::PalemSliderTrack;

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
// The label's text in place of a number it cannot show; a configured unit still follows it.
const QString dash = QStringLiteral(u"\u2013");

// A slider in a window, below a field that has the focus first, with a label beside it to click
// on, and the values the user set.
struct Window {
    // The creation order matters: Qt's default tab order follows it, so the field comes before the
    // slider and Tab from the field leads into the label. The window is the parent of the widgets
    // and deletes them, so the raw pointers last as long as this object.
    Window(double value, PalemSlider::Configuration configuration) {
        auto* column = new QVBoxLayout(&window);
        first = new QLineEdit(&window);
        column->addWidget(first);
        slider = new PalemSlider(value, std::move(configuration), &window);
        blank = new QLabel(QStringLiteral("elsewhere"), &window);
        blank->setMinimumHeight(30);
        column->addWidget(slider);
        column->addWidget(blank);
        window.resize(320, 100);
        // The lambda keeps a pointer to this object, which therefore has to stay where it was
        // built.
        QObject::connect(slider, &PalemSlider::edited,
                         [this](double value) { edits.push_back(value); });
    }
    // Call this before clicking or typing, since focus is granted only in an active window. A
    // failed ASSERT here leaves just this helper, and the test itself runs on.
    void show() {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    PalemSliderLabel& label() const { return *slider->label(); }
    PalemSliderTrack& track() const { return *slider->track(); }
    // A click on the label, as the user starts typing a value.
    void clickLabel() {
        QTest::mouseClick(&label(), Qt::LeftButton, {}, label().rect().center());
        ASSERT_TRUE(label().hasFocus());
    }
    // Sends one mouse event straight to the track, with x in the track's own coordinates; x may
    // lie outside it. The buttons argument is what is held after the event, so a release passes
    // NoButton. A move names no button of its own, as in Qt's real move events. Delivery is
    // synchronous, so the value can be checked on the next line.
    void drag(Qt::MouseButtons buttons, QEvent::Type type, double x) {
        const QPointF local(x, PalemSliderTrack::trackHeight / 2.0);
        QMouseEvent event(type, local, track().mapToGlobal(local),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(&track(), &event);
    }

    QWidget window;
    QLineEdit* first;
    PalemSlider* slider;
    QLabel* blank;
    std::vector<double> edits;
};

PalemSlider::Configuration seconds() {
    return {
        .lower = 0, .upper = 1, .step = 0.05, .suffix = QStringLiteral("s"), .fractionDigits = 2};
}

// The step does not divide the range from its lower bound: snapping goes to multiples of 2, not to
// 1, 3, 5. That makes 1 reachable by clamping but not by snapping.
PalemSlider::Configuration oneToTenByTwo() {
    return {.lower = 1, .upper = 10, .step = 2};
}

TEST(SliderLabel, ReadsTheValueWithItsUnitAndAClickSelectsOnlyTheNumber) {
    Window host(0.25, seconds());
    host.show();
    EXPECT_EQ(host.label().text(), "0.25 s");
    host.clickLabel();
    // The text is six characters long and the selection covers the first four, so typing replaces
    // the number and leaves the unit.
    EXPECT_EQ(host.label().selectedText(), "0.25");
    EXPECT_EQ(host.label().selectionStart(), 0);
}

// A window gives its first field the focus when it opens; the user has not chosen the label yet.
TEST(SliderLabel, AClickSelectsOnlyTheNumberWhenTheWindowGaveItTheFocus) {
    Window host(0.25, seconds());
    // With the field hidden, the label is the one to get the window's first focus. The click then
    // brings no focus change, and still has to select the number.
    host.first->hide();
    host.show();
    ASSERT_TRUE(host.label().hasFocus());
    host.clickLabel();
    EXPECT_EQ(host.label().selectedText(), "0.25");
    QTest::mouseClick(&host.label(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_FALSE(host.label().hasSelectedText()) << "a second click places the caret";
}

TEST(SliderLabel, TabIntoItSelectsOnlyTheNumberToo) {
    Window host(0.25, seconds());
    host.show();
    ASSERT_TRUE(host.first->hasFocus());
    QTest::keyClick(host.first, Qt::Key_Tab);
    ASSERT_TRUE(host.label().hasFocus());
    EXPECT_EQ(host.label().selectedText(), "0.25");
}

TEST(SliderDrag, OneToTenByTwoGivesOnlyTheEvenSteps) {
    Window host(6, oneToTenByTwo());
    host.show();
    const int width = host.track().width();
    // One step of 2 spans two ninths of the width, over 22 pixels here, so moves of 3 pixels
    // cannot jump across a value.
    ASSERT_GT(width, 100);
    // Position 0 stands for 1; 1 / 2 is 0.5, which rounds away from zero to one step, so the first
    // edit is 2.
    host.drag(Qt::LeftButton, QEvent::MouseButtonPress, 0);
    // Starts and ends beyond the track, so positions outside it are clamped too. The last move
    // lands at least 8 pixels past the right end.
    for (int x = -10; x <= width + 10; x += 3)
        host.drag(Qt::LeftButton, QEvent::MouseMove, x);
    host.drag(Qt::NoButton, QEvent::MouseButtonRelease, width);
    ASSERT_FALSE(host.edits.empty());
    EXPECT_EQ(host.edits.front(), 2) << "the press already counts, and 1 is never reached";
    EXPECT_EQ(std::set<double>(host.edits.begin(), host.edits.end()),
              (std::set<double>{2, 4, 6, 8, 10}));
    EXPECT_EQ(host.slider->value(), 10);
    EXPECT_EQ(host.label().text(), "10");
    // QRect::right() is the last pixel inside the rectangle, one less than left plus width, hence
    // the 1.
    EXPECT_EQ(host.track().thumbGeometry().right() + 1, width) << "the thumb ends the track";
}

TEST(SliderDrag, AMoveWithoutTheButtonDoesNothing) {
    Window host(6, oneToTenByTwo());
    host.show();
    host.drag(Qt::NoButton, QEvent::MouseMove, 0);
    EXPECT_TRUE(host.edits.empty());
    EXPECT_EQ(host.slider->value(), 6);
}

// One row of typed input: the starting value, the text put in, and the value and label expected
// after Return. Where result equals value, the row also expects that no edit is reported.
struct TypedCase {
    const char* what;
    double value;
    PalemSlider::Configuration configuration;
    QString typed;
    double result;
    QString label;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the row type's namespace.
// Without it a failure prints the row as raw bytes.
void PrintTo(const TypedCase& row, std::ostream* out) {
    *out << row.what;
}

// The rows are registered under the suite name Rows/SliderTyping, so the plain TESTs called
// SliderTyping below do not clash with this fixture.
class SliderTyping : public ::testing::TestWithParam<TypedCase> {};

TEST_P(SliderTyping, ReturnSnapsAndClampsOrRestores) {
    const TypedCase& row = GetParam();
    Window host(row.value, row.configuration);
    host.show();
    host.clickLabel();
    // Pasting replaces the selected number in a single insertion, so a row can hold characters no
    // key types or hundreds of digits. It overwrites the clipboard.
    QGuiApplication::clipboard()->setText(row.typed);
    QTest::keyClick(&host.label(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&host.label(), Qt::Key_Return);
    // Return ends the edit even when the text does not parse; the old value and its label then
    // come back.
    EXPECT_FALSE(host.label().isEditing());
    // Snapping multiplies by the step, so 7 steps of 0.05 are 0.35 give or take the last bit.
    EXPECT_DOUBLE_EQ(host.slider->value(), row.result);
    EXPECT_EQ(host.label().text(), row.label);
    EXPECT_EQ(host.edits.empty(), row.result == row.value) << "only a change is reported";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SliderTyping,
    ::testing::Values(TypedCase{"3 rounds away from zero to 4", 6, oneToTenByTwo(),
                                QStringLiteral("3"), 4, QStringLiteral("4")},
                      TypedCase{"0 clamps to the lower bound 1", 6, oneToTenByTwo(),
                                QStringLiteral("0"), 1, QStringLiteral("1")},
                      TypedCase{"far above clamps to 10", 6, oneToTenByTwo(), QStringLiteral("500"),
                                10, QStringLiteral("10")},
                      TypedCase{"between steps of 0.05", 0.25, seconds(), QStringLiteral("0.33"),
                                0.35, QStringLiteral("0.35 s")},
                      TypedCase{"numerals of other kinds do not parse", 0.25, seconds(),
                                QStringLiteral(u"\u2460\u0663\u00bd"), 0.25,
                                QStringLiteral("0.25 s")},
                      TypedCase{"a minus alone does not parse", 0.25, seconds(),
                                QStringLiteral("-"), 0.25, QStringLiteral("0.25 s")},
                      TypedCase{"two dots do not parse", 0.25, seconds(), QStringLiteral("0.1.2"),
                                0.25, QStringLiteral("0.25 s")},
                      TypedCase{"letters are gone before the number is read", 0.25, seconds(),
                                QStringLiteral("x0.5y"), 0.5, QStringLiteral("0.50 s")},
                      TypedCase{"a number too large for a double clamps", 0.25, seconds(),
                                QString(400, u'9'), 1, QStringLiteral("1.00 s")}));

TEST(SliderTyping, LettersVanishAtOnceAndTheUnitStays) {
    Window host(0.25, seconds());
    host.show();
    host.clickLabel();
    // The first key replaces the selected 0.25. The caret must end at 3, before the unit, or the 5
    // typed next would land behind the s.
    QTest::keyClicks(&host.label(), QStringLiteral("0.4a"));
    EXPECT_EQ(host.label().text(), "0.4 s");
    EXPECT_EQ(host.label().cursorPosition(), 3) << "the caret stays after what was typed";
    EXPECT_EQ(host.slider->value(), 0.25) << "typing alone does not set the value";
    QTest::keyClicks(&host.label(), QStringLiteral("5"));
    EXPECT_EQ(host.label().text(), "0.45 s");
}

TEST(SliderTyping, ARefreshWhileTypingWaitsForTheEditToEnd) {
    Window host(0.25, seconds());
    host.show();
    host.clickLabel();
    QTest::keyClicks(&host.label(), QStringLiteral("0.6"));
    // The value from outside must not overwrite the half-typed text, and Return then commits 0.6
    // over the 0.8.
    host.slider->refresh(0.8);
    EXPECT_EQ(host.label().text(), "0.6 s");
    QTest::keyClick(&host.label(), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(host.slider->value(), 0.6);
}

// One way an edit may end. When commits is false the edit is expected to be still open, not
// cancelled.
struct EndingCase {
    const char* what;
    std::function<void(Window&)> act;
    bool commits;
};

void PrintTo(const EndingCase& row, std::ostream* out) {
    *out << row.what;
}

class SliderLabelEnding : public ::testing::TestWithParam<EndingCase> {};

TEST_P(SliderLabelEnding, CommitsOnlyWhenTheEditEndsInItsWindow) {
    Window host(0.25, seconds());
    host.show();
    host.clickLabel();
    QTest::keyClicks(&host.label(), QStringLiteral("0.7"));
    GetParam().act(host);
    // Lets events that the action posted be handled before the state is read.
    QApplication::processEvents();
    EXPECT_EQ(host.label().isEditing(), !GetParam().commits);
    EXPECT_DOUBLE_EQ(host.slider->value(), GetParam().commits ? 0.7 : 0.25);
}

// The rows are named by index because GoogleTest accepts only letters, digits and underscores in a
// name, and the descriptions have spaces. A plain QLabel takes no focus when clicked, so the click
// elsewhere has to end the edit without focus moving to it.
INSTANTIATE_TEST_SUITE_P(
    Ways, SliderLabelEnding,
    ::testing::Values(
        EndingCase{"Return", [](Window& w) { QTest::keyClick(&w.label(), Qt::Key_Return); }, true},
        EndingCase{"a click elsewhere in the window",
                   [](Window& w) { QTest::mouseClick(w.blank, Qt::LeftButton); }, true},
        EndingCase{
            "a click inside the label",
            [](Window& w) { QTest::mouseClick(&w.label(), Qt::LeftButton, {}, QPoint(5, 5)); },
            false},
        EndingCase{"a click in another window",
                   [](Window&) {
                       // Destroyed when the lambda returns, so the checks run with this second
                       // window already gone.
                       QWidget elsewhere;
                       elsewhere.resize(400, 400);
                       elsewhere.show();
                       // Where the label lies in its own window, so only the window tells.
                       QTest::mouseClick(&elsewhere, Qt::LeftButton, {}, QPoint(200, 20));
                   },
                   false}),
    [](const auto& info) { return std::to_string(info.index); });

// A value or configuration the slider must survive, with the label text expected before any input.
struct ShowCase {
    const char* what;
    double value;
    PalemSlider::Configuration configuration;
    QString label;
};

void PrintTo(const ShowCase& row, std::ostream* out) {
    *out << row.what;
}

class SliderBadValue : public ::testing::TestWithParam<ShowCase> {};

// Drawn and dragged without undefined behaviour (the sanitizers run) and without a crash.
TEST_P(SliderBadValue, ShowsADashOrTheNumberAndStaysOnTheTrack) {
    const ShowCase& row = GetParam();
    Window host(row.value, row.configuration);
    host.show();
    EXPECT_EQ(host.label().text(), row.label);
    const QRect thumb = host.track().thumbGeometry();
    EXPECT_GE(thumb.left(), 0);
    EXPECT_LE(thumb.right(), host.track().width());
    // grab() paints into a pixmap right away, so the drawing code runs with the bad value here and
    // with the repaired one at the end.
    host.window.grab();
    // A press in the middle must replace even NaN by a finite value in range.
    host.drag(Qt::LeftButton, QEvent::MouseButtonPress, host.track().width() / 2.0);
    host.drag(Qt::NoButton, QEvent::MouseButtonRelease, host.track().width() / 2.0);
    const double value = host.slider->value();
    EXPECT_TRUE(std::isfinite(value)) << value;
    // The bounds come from the slider's scale, not from the configuration: with the inverted row's
    // 10 and 1, no value could pass both checks.
    EXPECT_GE(value, host.slider->scale().lower());
    EXPECT_LE(value, host.slider->scale().upper());
    host.window.grab();
}

// The label shows the given value without snapping or clamping it: 2.7 is cut to 2, where rounding
// would give 3, and 3 stays 3 although the inverted range starts at 10. A finite value can get the
// dash too, as 1e300 does.
INSTANTIATE_TEST_SUITE_P(
    Rows, SliderBadValue,
    ::testing::Values(
        ShowCase{"NaN", nan, oneToTenByTwo(), dash},
        ShowCase{"NaN with a unit", nan, seconds(), dash + QStringLiteral(" s")},
        ShowCase{"infinite", inf, oneToTenByTwo(), dash},
        ShowCase{"minus infinite", -inf, seconds(), dash + QStringLiteral(" s")},
        ShowCase{"beyond the 64-bit range", 1e300, oneToTenByTwo(), dash},
        ShowCase{"a fraction of 2.7 reads 2", 2.7, oneToTenByTwo(), QStringLiteral("2")},
        ShowCase{"zero step", 3, {.lower = 0, .upper = 10, .step = 0}, QStringLiteral("3")},
        ShowCase{"negative step", 3, {.lower = 0, .upper = 10, .step = -1}, QStringLiteral("3")},
        ShowCase{"NaN step", 3, {.lower = 0, .upper = 10, .step = nan}, QStringLiteral("3")},
        ShowCase{"inverted range", 3, {.lower = 10, .upper = 1, .step = 1}, QStringLiteral("3")}));

TEST(SliderBadValue, ZeroStepDragsWithoutSnapping) {
    Window host(0, {.lower = 0, .upper = 10, .step = 0, .fractionDigits = 2});
    host.show();
    const double width = host.track().width();
    // The position maps linearly over the full track width, so 0.33 of it is 3.3 on a scale of 0
    // to 10.
    host.drag(Qt::LeftButton, QEvent::MouseButtonPress, width * 0.33);
    EXPECT_NEAR(host.slider->value(), 3.3, 1e-9);
}

// The starting 3 is below the lower bound and is corrected only by input: both the drag and the
// typed 4 end at 10.
TEST(SliderBadValue, InvertedRangeHoldsItsLowerBound) {
    Window host(3, {.lower = 10, .upper = 1, .step = 1});
    host.show();
    host.drag(Qt::LeftButton, QEvent::MouseButtonPress, 0);
    EXPECT_EQ(host.slider->value(), 10);
    host.clickLabel();
    QTest::keyClicks(&host.label(), QStringLiteral("4"));
    QTest::keyClick(&host.label(), Qt::Key_Return);
    EXPECT_EQ(host.slider->value(), 10);
}

TEST(SliderTrack, AtTheLowerBoundTheFillIsADotUnderTheThumb) {
    Window host(0, seconds());
    host.show();
    // The fill never shrinks to nothing: at zero it is as wide as the groove is high. At half the
    // range it is half the track.
    EXPECT_EQ(host.track().fillWidth(), PalemSliderTrack::grooveHeight);
    EXPECT_EQ(host.track().thumbGeometry().left(), 0);
    host.slider->refresh(0.5);
    EXPECT_NEAR(host.track().fillWidth(), host.track().width() * 0.5, 1e-9);
}

TEST(SliderTrack, TintIsTheAccentUnlessGiven) {
    // Neither window is shown; the tint can be read without that.
    Window plain(0, seconds());
    EXPECT_EQ(plain.track().tint(), plain.track().palette().color(QPalette::Highlight));
    PalemSlider::Configuration tinted = seconds();
    tinted.tintColor = palem::DynamicColor::fixed(QColor(200, 40, 90));
    Window given(0, tinted);
    EXPECT_EQ(given.track().tint(), QColor(200, 40, 90));
}

TEST(SliderLabel, HasAFixedWidthAndTheMonospacedFont) {
    Window host(0.25, seconds());
    host.show();
    EXPECT_EQ(host.label().width(), PalemSliderLabel::labelWidth);
    // alignment() also carries the vertical flag, so it is masked out before comparing.
    EXPECT_EQ(host.label().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(host.label().font().pixelSize(), 12);
    // QFontInfo describes the font the system actually matched, while QFont only holds what was
    // asked for.
    EXPECT_TRUE(QFontInfo(host.label().font()).fixedPitch());
}

} // namespace
