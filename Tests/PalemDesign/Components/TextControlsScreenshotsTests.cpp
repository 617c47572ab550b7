/*
 * Puts one text control at a time into a Sheet, brings it into a named state and saves pictures of
 * it in light and dark. Nothing compares the pictures here; a test fails only if the window does
 * not become active, an awaited state does not arrive or saving fails. Each state gets a fresh
 * Sheet, so no focus or text carries over. The order is fixed: add the control, show the sheet,
 * set the focus or edit, then save.
 */
#include "PalemDesign/Components/PalemInlineEditLabel.h"
#include "PalemDesign/Components/PalemSearchField.h"
#include "PalemDesign/Components/PalemSettingsSearchField.h"
#include "PalemDesign/Components/PalemSlider.h"
#include "PalemDesign/Components/PalemSliderLabel.h"
#include "PalemDesign/Components/PalemSymbolButton.h"
#include "PalemDesign/Components/PalemTextField.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "Tests/Support/ViewTesting.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <limits>

using namespace palem;
using ferrow::testing::runQtUntil;
using ferrow::testing::saveLightAndDark;

namespace {

// A window's background around one control, shown and active so that focus states draw.
class Sheet {
public:
    // The height of 10 is provisional; show replaces it once the control is in the layout.
    explicit Sheet(int width = 300) {
        window_.setAutoFillBackground(true);
        column_ = new QVBoxLayout(&window_);
        column_->setContentsMargins(16, 16, 16, 16);
        window_.resize(width, 10);
    }
    // Returns the control with its own type, so a test can create and keep it in one expression.
    // The layout puts it under the window, which then deletes it.
    template <typename Control> Control* add(Control* control) {
        column_->addWidget(control);
        return control;
    }
    QWidget* parent() { return &window_; }
    void show() {
        // Takes the height from the layout's hint, so the control has to be added before this
        // call.
        window_.resize(window_.width(), window_.sizeHint().height());
        window_.show();
        window_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    }
    void save(const QString& view, const QString& state) {
        // Events are processed in the callback so that pending updates are handled as part of
        // taking the pictures.
        EXPECT_TRUE(saveLightAndDark(window_, view, state,
                                     [](AppearanceKind) { QApplication::processEvents(); }));
    }

private:
    // Held by value, so the window, its layout and the control go away at the end of each loop
    // pass.
    QWidget window_;
    QVBoxLayout* column_;
};

TEST(TextControlsScreenshots, TextField) {
    struct State {
        const char* name;
        QString text;
        bool bordered;
        bool focused;
    };
    for (const State& state : {State{"placeholder", QString(), true, false},
                               State{"filled", QStringLiteral("Work windows"), true, false},
                               State{"editing", QStringLiteral("Work windows"), true, true},
                               State{"bare", QStringLiteral("Work windows"), false, false},
                               State{"elided",
                                     QStringLiteral("Windows of the work projects, the "
                                                    "browser and the terminals"),
                                     true, false}}) {
        Sheet sheet;
        auto* field = sheet.add(new PalemTextField(
            state.text, {.placeholder = QStringLiteral("Name"), .bordered = state.bordered},
            sheet.parent()));
        sheet.show();
        // An active window may hand its only control the focus, so the states at rest must clear
        // it or they would be drawn as an edit.
        if (state.focused) {
            field->setFocus();
            field->selectAll();
        } else {
            field->clearFocus();
        }
        sheet.save(QStringLiteral("PalemTextField"), QString::fromLatin1(state.name));
    }
}

TEST(TextControlsScreenshots, SettingsSearchField) {
    // The query picks the state's name too, so one loop covers the empty and the filled field.
    for (const QString& query : {QString(), QStringLiteral("shortcut")}) {
        Sheet sheet(220);
        sheet.add(new PalemSettingsSearchField(query, QStringLiteral("Search"), sheet.parent()));
        sheet.show();
        sheet.save(QStringLiteral("PalemSettingsSearchField"),
                   query.isEmpty() ? QStringLiteral("empty") : QStringLiteral("query"));
    }
}

TEST(TextControlsScreenshots, SearchField) {
    for (const QString& query : {QString(), QStringLiteral("terminal")}) {
        Sheet sheet;
        auto* search = sheet.add(
            new PalemSearchField(query, QStringLiteral("Search windows"), sheet.parent()));
        sheet.show();
        // Waits for the focus, which the test does not set itself, and for the clear button to be
        // either absent or fully there. Saving sooner could catch it partly faded in.
        ASSERT_TRUE(runQtUntil([&] {
            const PalemSymbolButton& clear = *search->clearButton();
            return search->field()->hasFocus() && (!clear.isPresent() || clear.presence() == 1);
        }));
        sheet.save(QStringLiteral("PalemSearchField"),
                   query.isEmpty() ? QStringLiteral("empty") : QStringLiteral("query"));
    }
}

TEST(TextControlsScreenshots, InlineEditLabel) {
    using Visibility = PalemInlineEditLabel::PencilVisibility;
    struct State {
        const char* name;
        Visibility visibility;
        bool editing;
    };
    // The hoverOff state relies on no pointer being over the label; nothing here moves one there.
    for (const State& state :
         {State{"pencil", Visibility::always, false}, State{"hoverOff", Visibility::onHover, false},
          State{"editing", Visibility::always, true}}) {
        Sheet sheet;
        auto* label = sheet.add(new PalemInlineEditLabel(QStringLiteral("Work"), Font::body(),
                                                         state.visibility, {}, sheet.parent()));
        sheet.show();
        if (state.editing) {
            label->beginEdit();
            // Saves only once the edit's field has the focus, so the picture shows a running edit.
            ASSERT_TRUE(runQtUntil([&] { return label->field()->hasFocus(); }));
        }
        sheet.save(QStringLiteral("PalemInlineEditLabel"), QString::fromLatin1(state.name));
    }
}

TEST(TextControlsScreenshots, Slider) {
    const PalemSlider::Configuration seconds{
        .lower = 0, .upper = 1, .step = 0.05, .suffix = QStringLiteral("s"), .fractionDigits = 2};
    // A copy, so the tint does not reach the states that use the plain configuration.
    PalemSlider::Configuration tinted = seconds;
    tinted.tintColor = DynamicColor(QColor(52, 168, 83), QColor(90, 200, 120));
    struct State {
        const char* name;
        double value;
        // Only a reference: the configurations above must outlive the loop, and a temporary here
        // would not.
        const PalemSlider::Configuration& configuration;
        bool editing;
    };
    // With a range of 0 to 1, the rows cover both ends and points between them. The last passes
    // NaN, which is no number at all, to picture a slider without a value.
    for (const State& state :
         {State{"lower", 0, seconds, false}, State{"middle", 0.25, seconds, false},
          State{"upper", 1, seconds, false}, State{"tinted", 0.6, tinted, false},
          State{"editing", 0.25, seconds, true},
          State{"noValue", std::numeric_limits<double>::quiet_NaN(), seconds, false}}) {
        Sheet sheet;
        auto* slider = sheet.add(new PalemSlider(state.value, state.configuration, sheet.parent()));
        sheet.show();
        if (state.editing) {
            // The edit is opened as a user would, by clicking the value label.
            QTest::mouseClick(slider->label(), Qt::LeftButton, {},
                              slider->label()->rect().center());
        } else {
            slider->label()->clearFocus();
        }
        sheet.save(QStringLiteral("PalemSlider"), QString::fromLatin1(state.name));
    }
}

} // namespace
