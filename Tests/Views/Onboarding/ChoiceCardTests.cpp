// The setup step's selectable card, offscreen.
#include "Views/Onboarding/ChoiceCard.h"

#include "Tests/Support/ViewTesting.h"

#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace ferrow {
namespace {

// The card reports a press and leaves its state alone; setOn() is what selects it. The count ends
// at 3: one click while off, one click while on, and one Space.
TEST(ChoiceCard, PressingRunsItsActionAndOnlyTheCallerTurnsItOn) {
    int presses = 0;
    ChoiceCard card(QStringLiteral("Tab"), QStringLiteral("Alt"), QStringLiteral("Caption"),
                    [&] { ++presses; });
    // The height depends on how the caption wraps, so it is asked for at the same width the card
    // gets.
    card.resize(240, card.heightForWidth(240));
    card.show();
    QTest::mouseClick(&card, Qt::LeftButton);
    EXPECT_EQ(presses, 1);
    EXPECT_FALSE(card.isOn());
    EXPECT_FALSE(card.isChecked()) << "a press alone selects nothing";
    card.setOn(true);
    EXPECT_TRUE(card.isChecked()) << "read as selected";
    // An ordinary checkable button would switch itself off on this second click.
    QTest::mouseClick(&card, Qt::LeftButton);
    EXPECT_TRUE(card.isChecked()) << "pressing the selected card keeps it selected";
    QTest::keyClick(&card, Qt::Key_Space);
    EXPECT_EQ(presses, 3) << "the keyboard presses it too";
}

// The keycap, when there is one, goes before the title with a space, and the caption follows after
// a full stop. Without a keycap the name starts at the title.
TEST(ChoiceCard, ReadsAsItsKeycapTitleAndCaption) {
    ChoiceCard keyed(QStringLiteral("Tab"), QStringLiteral("Alt"), QStringLiteral("Takes over"),
                     {});
    EXPECT_EQ(keyed.accessibleName(), "Alt Tab. Takes over");
    ChoiceCard plain(QStringLiteral("Recent"), std::nullopt, QStringLiteral("By last use"), {});
    EXPECT_EQ(plain.accessibleName(), "Recent. By last use");
}

TEST(ChoiceCard, ALongCaptionWrapsAndTheCardGrows) {
    ChoiceCard card(QStringLiteral("Adaptive"), std::nullopt,
                    QStringLiteral("Previous first, then your likely next, learned from the way "
                                   "you move between your apps over the days"),
                    {});
    // The caption needs more lines at 180 than at 600, so the narrower card must ask for more
    // height.
    EXPECT_GT(card.heightForWidth(180), card.heightForWidth(600));
}

TEST(ChoiceCard, Screenshots) {
    QWidget window;
    window.setAutoFillBackground(true);
    auto* column = new QVBoxLayout(&window);
    auto* on =
        new ChoiceCard(QStringLiteral("Tab"), QStringLiteral("Alt"),
                       QStringLiteral("Takes over from the desktop\u2019s own switcher"), {});
    on->setOn(true);
    // The layout makes the window the card's parent, and so its owner; nothing here deletes the
    // cards.
    column->addWidget(on);
    column->addWidget(new ChoiceCard(QStringLiteral("Recent"), std::nullopt,
                                     QStringLiteral("Strictly by last use, like the classic "
                                                    "switcher"),
                                     {}));
    window.resize(260, window.sizeHint().height() + 40);
    window.show();
    EXPECT_TRUE(testing::saveLightAndDark(window, QStringLiteral("ChoiceCard")));
}

} // namespace
} // namespace ferrow
