// The onboarding shell and the feature grid, offscreen.
#include "PalemDesign/Environment/Appearance.h"
#include "PalemDesign/Onboarding/PalemOnboardingCompleteView.h"
#include "PalemDesign/Onboarding/PalemOnboardingFeatureGrid.h"
#include "PalemDesign/Onboarding/PalemOnboardingHeroSymbol.h"
#include "PalemDesign/Onboarding/PalemOnboardingShell.h"
#include "PalemDesign/Onboarding/PalemOnboardingWelcomeView.h"
#include "Tests/Support/ViewTesting.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using palem::PalemOnboardingDirection;
using palem::PalemOnboardingShell;

namespace {

// A shell in its own window whose steps are labels naming their index.
struct ShellHost {
    // Both callbacks capture this host, so it must stay where it was constructed for as long as
    // the shell can call them.
    explicit ShellHost(int steps, std::function<void()> onComplete = {}) {
        window.setObjectName(QStringLiteral("host"));
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        // The window is the parent and deletes the shell, which is why a plain pointer is enough.
        shell = new PalemOnboardingShell(
            steps,
            [this, onComplete] {
                ++completions;
                if (onComplete)
                    onComplete();
            },
            [this](int step) {
                // Each build is recorded, so a test can tell a step that was rebuilt from one that
                // was left alone. The label's text is what shownStep() reads back.
                built.push_back(step);
                return new QLabel(QString::number(step));
            },
            &window);
        // Without motion a step change is complete once events have run. The slide test turns
        // motion on again for itself.
        shell->setAnimated(false);
        column->addWidget(shell);
        window.show();
        // Lets the layout and the show events run, so sizes and visibility are settled before the
        // first check.
        QCoreApplication::processEvents();
    }
    // Gives an empty string when the content is not a label, so a comparison fails instead of
    // crashing.
    QString shownStep() const {
        auto* label = qobject_cast<QLabel*>(shell->content());
        return label ? label->text() : QString();
    }
    // A click only queues the move, so events have to run before currentStep() shows the result.
    void press(QPushButton* button) {
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    QWidget window;
    PalemOnboardingShell* shell;
    int completions = 0;
    std::vector<int> built;
};

// What the bar must show on one step: whether Back is visible, and the primary button's text.
struct BarRow {
    int step;
    bool back;
    const char* primary;
};

TEST(OnboardingShell, TheBarFollowsTheStep) {
    ShellHost host(5);
    EXPECT_EQ(host.shell->size(), QSize(540, 500));
    const BarRow rows[] = {{0, false, "Continue"},
                           {1, true, "Continue"},
                           {2, true, "Continue"},
                           {3, true, "Continue"},
                           {4, true, "Get Started"}};
    // Each pass checks a step and then presses on to the next. The last step is not pressed, since
    // that would complete the onboarding; so there are five builds, one for each step, and no
    // completion.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.step);
        EXPECT_EQ(host.shell->currentStep(), row.step);
        EXPECT_EQ(host.shownStep(), QString::number(row.step));
        EXPECT_EQ(host.shell->backButton()->isVisible(), row.back);
        EXPECT_EQ(host.shell->primaryButton()->text(), row.primary);
        EXPECT_EQ(host.shell->stepDots()->current(), row.step);
        if (row.step < 4)
            host.press(host.shell->primaryButton());
    }
    EXPECT_EQ(host.completions, 0);
    EXPECT_EQ(host.built, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(OnboardingShell, OneStepShowsGetStartedAtOnceAndNoBack) {
    // The single step is first and last at once, so it has no Back and already offers Get Started.
    ShellHost host(1);
    EXPECT_EQ(host.shell->stepDots()->count(), 1);
    EXPECT_FALSE(host.shell->backButton()->isVisible());
    EXPECT_EQ(host.shell->primaryButton()->text(), "Get Started");
}

TEST(OnboardingShell, FewerThanOneStepCountsAsOne) {
    ShellHost host(0);
    EXPECT_EQ(host.shell->totalSteps(), 1);
    EXPECT_EQ(host.shell->primaryButton()->text(), "Get Started");
}

TEST(OnboardingShell, AMoveSetsTheDirectionAtOnceAndTheStepOnALaterTurn) {
    ShellHost host(3);
    // Already on the first step, so the direction changes while the step cannot.
    host.shell->move(PalemOnboardingDirection::back);
    EXPECT_EQ(host.shell->direction(), PalemOnboardingDirection::back);
    QCoreApplication::processEvents();
    EXPECT_EQ(host.shell->currentStep(), 0) << "never below the first step";
    EXPECT_EQ(host.built.size(), 1u) << "an unchanged step rebuilds nothing";

    // The step is still 0 right after this call because no events have run. Two more moves join it
    // in the queue, and 0 plus 3 is clamped to 2, the last of three steps.
    host.shell->move(PalemOnboardingDirection::forward);
    EXPECT_EQ(host.shell->currentStep(), 0);
    host.shell->move(PalemOnboardingDirection::forward);
    host.shell->move(PalemOnboardingDirection::forward);
    QCoreApplication::processEvents();
    EXPECT_EQ(host.shell->currentStep(), 2) << "queued moves add up, clamped to the last step";
}

TEST(OnboardingShell, ReturnContinues) {
    ShellHost host(3);
    // Sent to the shell and not to a button, so the shortcut has to work without the button having
    // the focus.
    QTest::keyClick(host.shell, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(host.shell->currentStep(), 1);
}

TEST(OnboardingShell, GetStartedRunsTheHandlerOnceThenClosesItsOwnWindow) {
    ShellHost host(2);
    // The first press goes from step 0 to 1, the last one; the second press is the one that
    // completes. The step stays at 1 afterwards.
    host.press(host.shell->primaryButton());
    host.press(host.shell->primaryButton());
    EXPECT_EQ(host.completions, 1);
    EXPECT_FALSE(host.window.isVisible());
    EXPECT_EQ(host.shell->currentStep(), 1);
}

// The handler may put another window in front before the shell closes anything: that window
// stays open, and the shell's own window still closes.
TEST(OnboardingShell, GetStartedNeverClosesAnotherWindowThatIsInFront) {
    // Declared before the host because the handler refers to it, and so it also outlives the host.
    QWidget other;
    other.setObjectName(QStringLiteral("other"));
    ShellHost host(1, [&] {
        other.show();
        other.activateWindow();
        // Makes the other window Qt's active one at once, without waiting for a window manager. A
        // shell that closed whichever window is active would close this one.
        QApplication::setActiveWindow(&other);
    });
    host.press(host.shell->primaryButton());
    EXPECT_EQ(host.completions, 1);
    EXPECT_TRUE(other.isVisible());
    EXPECT_FALSE(host.window.isVisible());
}

TEST(OnboardingShell, AHandlerThatClosesTheWindowItselfLeavesNothingMoreToClose) {
    QWidget other;
    // The handler has to be written before the host exists, so it goes through a pointer that is
    // filled in below. That is early enough, as the handler does not run until the button is
    // pressed.
    ShellHost* hosted = nullptr;
    ShellHost host(1, [&] {
        // The host's window is already hidden when the shell comes to close it, and another window
        // is active. The shell must not pick that one instead.
        hosted->window.hide();
        other.show();
        QApplication::setActiveWindow(&other);
    });
    hosted = &host;
    host.press(host.shell->primaryButton());
    EXPECT_TRUE(other.isVisible());
}

TEST(OnboardingShell, TheSlideEndsWithTheNewStepInPlace) {
    ShellHost host(3);
    host.shell->setAnimated(true);
    host.press(host.shell->primaryButton());
    // The press has run events once, and the slide must still be under way; otherwise the wait
    // below would prove nothing.
    EXPECT_TRUE(host.shell->isTransitioning());
    EXPECT_TRUE(ferrow::testing::runQtUntil([&] { return !host.shell->isTransitioning(); }));
    EXPECT_EQ(host.shownStep(), "1");
    EXPECT_EQ(host.shell->content()->pos(), QPoint(0, 0));
    // Each step is one label and the shell has no labels of its own, so a second one would be the
    // old step left behind after the slide.
    EXPECT_EQ(host.shell->findChildren<QLabel*>().size(), 1u) << "the old step is gone";
}

// Makes numbered entries with short texts, starting at "Feature 0", so that the number of cards is
// the one thing that varies.
std::vector<palem::PalemOnboardingFeature> features(int count) {
    std::vector<palem::PalemOnboardingFeature> list;
    for (int i = 0; i < count; ++i)
        list.push_back({"sparkles", QStringLiteral("Feature %1").arg(i),
                        QStringLiteral("What feature %1 does.").arg(i)});
    return list;
}

struct GridHost {
    // Puts the grid into a one-step shell, as the grid's size and motion are to be tested inside a
    // shell. Motion is set before the window is shown, so it already holds when the cards first
    // appear.
    explicit GridHost(std::vector<palem::PalemOnboardingFeature> list, bool animated = false) {
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        shell = new PalemOnboardingShell(
            1, {},
            [this, list](int) {
                // Runs when the shell builds its step and keeps the grid for the tests; until then
                // the pointer is null.
                grid = new palem::PalemOnboardingFeatureGrid(QStringLiteral("Heading"), list);
                return grid;
            },
            &window);
        shell->setAnimated(animated);
        column->addWidget(shell);
        window.show();
        QCoreApplication::processEvents();
    }
    QWidget window;
    PalemOnboardingShell* shell;
    palem::PalemOnboardingFeatureGrid* grid = nullptr;
};

TEST(FeatureGrid, SevenFeaturesFillFourRowsTheLastInTheLeftColumn) {
    GridHost host(features(7));
    const auto& cards = host.grid->cards();
    ASSERT_EQ(cards.size(), 7u);
    for (std::size_t i = 0; i < cards.size(); ++i) {
        SCOPED_TRACE(i);
        const auto* card = cards[i];
        // Even indexes go left and odd ones right, so index 6, the seventh card, stands alone on
        // the left of the fourth row.
        EXPECT_EQ(card->x() < host.grid->width() / 2, i % 2 == 0);
        // The card two places back is the one above in the same column, so the first row has
        // nothing to compare with.
        if (i >= 2) {
            EXPECT_GT(card->y(), cards[i - 2]->y()) << "a row below the one before";
        }
        EXPECT_EQ(card->entryProgress(), 1) << "no entry without motion";
    }
}

TEST(FeatureGrid, SixShortFeaturesFitWithoutScrolling) {
    GridHost host(features(6));
    auto* scroll = host.grid->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    // A scroll bar with a maximum of 0 has nowhere to go, so the content is no taller than the
    // visible area.
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
}

TEST(FeatureGrid, AnEmptyListShowsTheHeadingAlone) {
    GridHost host({});
    EXPECT_TRUE(host.grid->cards().empty());
    auto labels = host.grid->findChildren<QLabel*>();
    // One label in total means that neither a card nor a notice for the empty list was added.
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels.front()->text(), "Heading");
}

TEST(FeatureGrid, ALongSubtitleIsCutToTwoLines) {
    // The card is never shown. The widths are passed straight to the functions under test, so no
    // window size affects the result.
    palem::PalemOnboardingFeatureCard card(
        {"sparkles", QStringLiteral("A title that is long enough to wrap onto another line"),
         QStringLiteral("One two three four five six seven eight nine ten eleven twelve "
                        "thirteen fourteen fifteen sixteen seventeen eighteen")},
        0);
    const auto lines = card.subtitleLines(120);
    ASSERT_EQ(lines.size(), 2);
    // U+2026 is the ellipsis: the second line has to show that text was cut, not merely stop.
    EXPECT_TRUE(lines.back().endsWith(QChar(0x2026))) << lines.back();
    EXPECT_GT(card.heightForWidth(120), card.heightForWidth(400)) << "the title wraps freely";
}

TEST(FeatureGrid, CardsEnterOneAfterAnotherAndOnlyOnce) {
    GridHost host(features(6), true);
    const auto& cards = host.grid->cards();
    // Checked right after the window appears, when the first card must still be at the start of
    // its entry.
    EXPECT_EQ(cards.front()->entryProgress(), 0);
    // The last card is the last to start, so its arrival is taken as the end of the whole
    // sequence.
    ASSERT_TRUE(ferrow::testing::runQtUntil([&] { return cards.back()->entryProgress() == 1; },
                                            std::chrono::seconds(3)));
    // Hiding and showing sends the card the same kind of event as its first appearance, which must
    // not set its progress back to 0.
    cards.front()->hide();
    cards.front()->show();
    EXPECT_EQ(cards.front()->entryProgress(), 1) << "coming back does not play again";
}

TEST(OnboardingPages, StartAtHalfSizeWithMotionAndWholeWithout) {
    palem::PalemOnboardingWelcomeView welcome(QString(), "sparkles", QStringLiteral("Sub"));
    EXPECT_EQ(welcome.title(), "Welcome to ") << "an empty name leaves the greeting alone";
    // The small scale is there from construction, before the page is shown, so the symbol does not
    // flash at full size first.
    EXPECT_EQ(welcome.symbol()->scale(), palem::PalemOnboardingHeroSymbol::startScale);
    welcome.show();
    EXPECT_TRUE(ferrow::testing::runQtUntil([&] { return welcome.symbol()->scale() == 1; },
                                            std::chrono::seconds(3)));

    ShellHost host(1);
    auto* complete = new palem::PalemOnboardingCompleteView(QStringLiteral("Hint"));
    // The host's shell has motion turned off, and placing the page inside it before showing is
    // what makes the page start whole. The welcome page above has no shell around it and plays its
    // motion.
    complete->setParent(host.shell);
    complete->show();
    EXPECT_EQ(complete->symbol()->scale(), 1);
}

TEST(OnboardingPages, Screenshots) {
    {
        // Holds functions instead of finished widgets, so each page is built by the shell it is
        // shown in and goes away with that shell's window.
        std::vector<std::pair<QString, std::function<QWidget*()>>> pages{
            {"welcome",
             [] {
                 return new palem::PalemOnboardingWelcomeView(
                     QStringLiteral("Ferrow"), "sparkles", QStringLiteral("A subtitle"),
                     std::vector<QColor>{QColor(0x8b5cf6), QColor(0x4c1d95)});
             }},
            {"complete",
             [] { return new palem::PalemOnboardingCompleteView(QStringLiteral("A hint")); }},
            {"features", [] {
                 return new palem::PalemOnboardingFeatureGrid(QStringLiteral("Heading"),
                                                              features(7));
             }}};
        for (const auto& [name, make] : pages) {
            QWidget window;
            // Has the window paint its background from its palette, so the picture follows light
            // and dark behind the page too.
            window.setAutoFillBackground(true);
            auto* column = new QVBoxLayout(&window);
            column->setContentsMargins(0, 0, 0, 0);
            // Three steps make the bar show the first step of several, with Continue and no Back;
            // a single step would show Get Started.
            auto* shell = new PalemOnboardingShell(
                3, {}, [&](int) { return make(); }, &window);
            shell->setAnimated(false);
            column->addWidget(shell);
            window.show();
            QCoreApplication::processEvents();
            EXPECT_TRUE(ferrow::testing::saveLightAndDark(window, "PalemOnboarding", name));
        }
    }
}

} // namespace
