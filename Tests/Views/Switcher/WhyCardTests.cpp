/*
 * Tests the card that explains why an app is suggested, first by itself and then inside the
 * switcher. Cards built by hand take a pair of apps with a probability and two callbacks, which
 * covers texts, rounding, long names, meter width and button wiring. The panel fixture instead
 * drives a session with Option held, so the probability passes through the model before the card
 * shows it. There the buttons act on the session itself, and the harness's journal and router
 * record what came of it.
 */
#include "Views/Switcher/WhyCard.h"

#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Components/PanelSymbol.h"
#include "PalemDesign/Environment/Appearance.h"
#include "Tests/Support/ViewModelHarness.h"
#include "Tests/Support/ViewTesting.h"
#include "Tests/Views/Switcher/PanelSamples.h"
#include "Views/Settings/SettingsMeterBar.h"
#include "Views/Switcher/SwitcherView.h"

#include <QApplication>
#include <QTest>
#include <gmock/gmock.h>

#include <cmath>
#include <limits>

namespace ferrow::testing {
namespace {

using ::testing::ElementsAre;

const AppRef safari{"com.example.safari", "Safari"};

// Collects full texts, not the shortened ones on screen. Labels come in the order in which they
// were added to the card, and tests that compare the whole list or pick one by index rely on that.
std::vector<std::string> labelTexts(const QWidget& card) {
    std::vector<std::string> texts;
    for (const auto* label : card.findChildren<palem::PanelLabel*>())
        texts.push_back(label->text().toStdString());
    return texts;
}

struct CardRow {
    std::string name;
    double probability;
    std::string sentence;
};

class WhyCardTexts : public ::testing::TestWithParam<CardRow> {};

TEST_P(WhyCardTexts, SaysHowOftenAndShowsTheMeter) {
    // The two empty arguments are the block and make-rule actions; neither button is pressed here.
    WhyView card({mail, safari, GetParam().probability}, {}, {});
    EXPECT_EQ(card.objectName(), "switcher.why");
    EXPECT_THAT(labelTexts(card),
                ElementsAre("Why Safari is here", GetParam().sentence,
                            "Suggestions only fill this lane. Your previous window always stays "
                            "first."));
    // The meter gets the exact probability while the sentence rounds it: 0.46 fills 46 percent
    // beside "5 times out of 10".
    EXPECT_DOUBLE_EQ(card.meter()->fraction(), GetParam().probability);
    EXPECT_EQ(card.meter()->label(), "How often");
    EXPECT_EQ(card.makeRuleButton()->objectName(), "switcher.why.makeRule");
    EXPECT_EQ(card.makeRuleButton()->text(), "Make It a Rule\u2026");
    EXPECT_EQ(card.blockButton()->objectName(), "switcher.why.block");
    EXPECT_EQ(card.blockButton()->text(), "Not After Mail");
}

// The count is the probability times ten, rounded to the nearest whole: 4.6 gives 5 and 4.4 gives
// 4. A result of 0 is raised to 1, so 0.04 still says 1.
INSTANTIATE_TEST_SUITE_P(
    , WhyCardTexts,
    ::testing::Values(
        CardRow{"RoundsUp", 0.46, "From Mail, you went to Safari about 5 times out of 10."},
        CardRow{"RoundsDown", 0.44, "From Mail, you went to Safari about 4 times out of 10."},
        CardRow{"NeverZero", 0.04, "From Mail, you went to Safari about 1 times out of 10."},
        CardRow{"Always", 1.0, "From Mail, you went to Safari about 10 times out of 10."}),
    [](const auto& info) { return info.param.name; });

// An empty name is put in as it is, with no fallback to the app's identifier, which leaves a gap
// before the comma.
TEST(WhyCard, NamesAreUsedAsTheyAre) {
    WhyView card({{"com.example.blank", ""}, safari, 0.5}, {}, {});
    EXPECT_THAT(labelTexts(card),
                ::testing::Contains("From , you went to Safari about 5 times out of 10."));
    EXPECT_EQ(card.blockButton()->text(), "Not After ");
}

TEST(WhyCard, LongNamesNeverHideTheCount) {
    const AppRef longFrom{"com.example.long", std::string(400, 'F') + "\nsecond line"};
    WhyView card({longFrom, {"com.example.s", std::string(400, 'S')}, 0.7}, {}, {});
    card.resize(640, card.sizeHint().height());
    card.show();
    // Lets the layout run, since the shortened text and the button's place are only known once the
    // card has its width.
    QApplication::processEvents();
    const auto labels = card.findChildren<palem::PanelLabel*>();
    ASSERT_GE(labels.size(), 2);
    // The second label is the sentence. Its end has to survive the shortening, so the names must
    // give way and not the count.
    const QString shown = labels[1]->shownText();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("about 7 times out of 10."))) << shown;
    EXPECT_FALSE(shown.contains(QLatin1Char('\n')));
    EXPECT_LE(card.blockButton()->mapTo(&card, QPoint(card.blockButton()->width(), 0)).x(),
              card.width())
        << "the block button stays inside the card";
    // "Not After " has 10 characters, the name 400, and the line break with "second line" another
    // 12: 422 in all.
    EXPECT_EQ(card.blockButton()->accessibleName().size(), 10 + 400 + 12)
        << "the spoken label keeps the whole name";
}

TEST(WhyCard, AnAmpersandInANameIsShownNotEaten) {
    WhyView card({{"com.example.att", "AT&T"}, safari, 0.5}, {}, {});
    EXPECT_TRUE(QKeySequence::mnemonic(card.blockButton()->text()).isEmpty());
    // In button text a single ampersand marks the next letter as a shortcut and is not drawn; a
    // doubled one shows as one.
    EXPECT_EQ(card.blockButton()->text(), "Not After AT&&T");
}

// At 1100 points the card has far more room than the meter may take. The lower bound catches a
// meter that shrinks to its minimum.
TEST(WhyCard, TheMeterIsAtMost260Wide) {
    WhyView card({mail, safari, 0.5}, {}, {});
    card.resize(1100, card.sizeHint().height());
    card.show();
    QApplication::processEvents();
    EXPECT_LE(card.meter()->width(), 260);
    EXPECT_GT(card.meter()->width(), 120) << "it takes the room it may have";
}

TEST(WhyCard, ButtonsRunTheirActions) {
    std::vector<std::string> calls;
    // The first callback is block and the second make-rule. The buttons are pressed the other way
    // round, so swapped wiring would show in the order of the calls.
    WhyView card(
        {mail, safari, 0.5}, [&] { calls.push_back("block"); },
        [&] { calls.push_back("makeRule"); });
    card.show();
    QTest::mouseClick(card.makeRuleButton(), Qt::LeftButton);
    QTest::mouseClick(card.blockButton(), Qt::LeftButton);
    EXPECT_THAT(calls, ElementsAre("makeRule", "block"));
    EXPECT_FALSE(card.makeRuleButton()->autoDefault()) << "Return belongs to the session";
    EXPECT_FALSE(card.blockButton()->autoDefault());
}

// The card as the panel shows it: driven by the model's explanation.
class WhyCardInPanel : public ::testing::Test {
protected:
    ViewModelHarness vm;
    // Declared after the harness because it is built on the harness's model, and so it is also
    // destroyed first.
    SwitcherView view{*vm.model};

    // A shown session from Mail whose selected item is a suggestion, with Option held.
    void explain(std::optional<double> probability) {
        vm.h.normal = layoutOf({{Lane::likelyNext, 1}, {Lane::recent, 2}});
        vm.h.normal.fromApp = mail;
        if (probability)
            vm.probabilities["com.example.mail>com.example.app1"] = *probability;
        vm.show();
        const ModifierSet held{ModifierSet::command, ModifierSet::option};
        vm.h.keys.modifiers = held;
        vm.h.changeModifiers(held);
        ASSERT_TRUE(vm.h.session->isExplaining());
        // Updates the view at once instead of waiting for the event loop, so whyCard() can be read
        // straight after this helper.
        view.refreshNow();
        vm.h.journal.clear();
    }
};

// A value that is not a number fails every ordering comparison, so a plain clamp to 0 to 1 can let
// it through. It needs a case of its own, and the outcome is no card.
TEST_F(WhyCardInPanel, AProbabilityThatIsNotANumberShowsNoCard) {
    explain(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(view.whyCard(), nullptr);
}

TEST_F(WhyCardInPanel, AProbabilityAboveOneShowsAFullMeter) {
    // Without a limit the sentence would speak of 17 times out of 10; the value is cut to 1.0
    // before it reaches the card.
    explain(1.7);
    ASSERT_NE(view.whyCard(), nullptr);
    EXPECT_DOUBLE_EQ(view.whyCard()->meter()->fraction(), 1.0);
    EXPECT_THAT(labelTexts(*view.whyCard()),
                ::testing::Contains("From Mail, you went to App about 10 times out of 10."));
}

TEST_F(WhyCardInPanel, MakeRuleEndsTheSessionAndEditsTheHabitAsARule) {
    explain(0.6);
    ASSERT_NE(view.whyCard(), nullptr);
    view.whyCard()->makeRuleButton()->click();
    EXPECT_EQ(vm.h.state(), SwitchSession::State::idle);
    EXPECT_THAT(vm.h.journal, ::testing::Contains("cancelled"));
    // Checked before the element is read: exactly one rule was opened, and the next line makes
    // sure that it holds a value.
    ASSERT_EQ(vm.router->editedRules.size(), 1u);
    ASSERT_TRUE(vm.router->editedRules[0]);
    // The rule belongs to the app the user came from, and the suggested app becomes its fixed
    // successor.
    EXPECT_EQ(vm.router->editedRules[0]->app, mail);
    EXPECT_THAT(vm.router->editedRules[0]->alwaysNext,
                ElementsAre(AppRef{"com.example.app1", "App"}));
    QApplication::processEvents();
    EXPECT_EQ(view.whyCard(), nullptr) << "the card goes with the session";
}

TEST_F(WhyCardInPanel, BlockStopsThePairThenEndsTheSession) {
    explain(0.6);
    ASSERT_NE(view.whyCard(), nullptr);
    view.whyCard()->blockButton()->click();
    EXPECT_THAT(vm.h.journal,
                ::testing::IsSupersetOf({"block:com.example.mail>com.example.app1", "cancelled"}));
    // The superset check ignores order, so the positions are compared too: the block entry must
    // come before the cancellation. A missing entry has already failed above.
    EXPECT_LT(std::find(vm.h.journal.begin(), vm.h.journal.end(),
                        "block:com.example.mail>com.example.app1"),
              std::find(vm.h.journal.begin(), vm.h.journal.end(), "cancelled"));
}

// For a person to look at: the card in light and dark.
TEST(WhyCardScreenshots, LightAndDark) {
    for (const auto kind : {palem::AppearanceKind::light, palem::AppearanceKind::dark}) {
        QWidget window;
        palem::Appearance::force(window, kind);
        window.setAutoFillBackground(true);
        // The window owns the card. No layout manages it, so it is sized to the window by hand
        // below.
        auto* card = new WhyView({mail, safari, 0.42}, {}, {}, &window);
        window.resize(640, card->sizeHint().height());
        card->resize(window.size());
        window.show();
        QApplication::processEvents();
        const QString name = kind == palem::AppearanceKind::dark ? QStringLiteral("WhyCard-dark")
                                                                 : QStringLiteral("WhyCard-light");
        // An empty result means that no picture was saved.
        EXPECT_FALSE(saveScreenshot(window, name).isEmpty());
    }
}

} // namespace
} // namespace ferrow::testing
