// The card, the empty state, the section header and the hover highlight, as drawn offscreen.
#include "PalemDesign/Components/PalemCard.h"
#include "PalemDesign/Components/PalemEmptyState.h"
#include "PalemDesign/Components/PalemHoverEffect.h"
#include "PalemDesign/Components/PalemSectionHeader.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Components/PanelSymbol.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "Tests/PalemDesign/Components/ControlWindow.h"

#include <QEnterEvent>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

using palem::Color;
using palem::PalemCard;
using palem::PalemEmptyState;
using palem::PalemHoverEffect;
using palem::PalemSectionHeader;
using palem::testing::ControlWindow;
using palem::testing::near;

namespace {

// Content that paints every pixel of its frame in one colour.
class Swatch final : public QWidget {
public:
    // Only the height is fixed, so whatever holds the swatch decides its width.
    explicit Swatch(QColor colour, int height = 40) : colour_(colour) { setFixedHeight(height); }

protected:
    // The temporary painter is destroyed at the end of the statement, so painting has ended before
    // the handler returns. The whole rect is filled, so a pixel of another colour inside the card
    // must come from the card.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_); }

private:
    QColor colour_;
};

// A card of padded text, its edge sampled at the middle of its top.
struct CardWindow {
    // Without content the card gets a label with 12-pixel margins. Those margins keep glyphs out
    // of the samples taken at y = 5, which would otherwise read text instead of fill.
    explicit CardWindow(bool border, QWidget* content = nullptr) {
        if (!content) {
            auto* text = new QLabel(QStringLiteral("Pinned apps keep their place."));
            text->setContentsMargins(12, 12, 12, 12);
            content = text;
        }
        card = host.add(new PalemCard(content, border));
    }
    // Coordinates are the card's own, so y = -1 reads the window's row just above the card and y =
    // 0 the card's first row.
    QColor at(double x, double y) { return host.pixel(*card, {x, y}); }

    ControlWindow host;
    PalemCard* card;
};

TEST(PalemCard, ABorderRunsInsideTheFillsEdgeOnlyWhenAskedFor) {
    CardWindow plain(false);
    CardWindow bordered(true);
    plain.host.show();
    bordered.host.show();
    // Both colours are resolved against the plain card and then compared with the bordered one
    // too, which works because the two hosts are built alike.
    const QColor fill = Color::surfaceSecondary().resolved(*plain.card);
    const QColor surface = Color::surface().resolved(*plain.card);
    // Halfway along the top edge is far from the rounded corners, so a sample there differs
    // between the two cards only through the border.
    const double middle = plain.card->width() / 2.0;

    EXPECT_TRUE(near(plain.at(middle, 0), fill));
    EXPECT_TRUE(near(plain.at(middle, 5), fill));
    // The outline's half-pixel line lies on the card's outermost row, never outside it.
    EXPECT_FALSE(near(bordered.at(middle, 0), fill));
    // Five rows in, the fill is back, so the border is a thin edge and not a tint over the whole
    // card.
    EXPECT_TRUE(near(bordered.at(middle, 5), fill));
    EXPECT_TRUE(near(bordered.at(middle, -1), surface));
    EXPECT_TRUE(near(plain.at(middle, -1), surface));
}

// Pure red differs strongly from the window's surface colour, so a corner that was not cut would
// show at once.
TEST(PalemCard, ContentEdgeToEdgeIsCutToTheRoundedCorners) {
    const QColor red(255, 0, 0);
    CardWindow window(true, new Swatch(red));
    window.host.show();
    const QColor surface = Color::surface().resolved(*window.card);
    // Pixel indexes start at zero: a card 300 wide has its last column at 299.
    const int right = window.card->width() - 1;
    const int bottom = window.card->height() - 1;
    for (const QPoint corner :
         {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)})
        EXPECT_TRUE(near(window.at(corner.x(), corner.y()), surface)) << corner;
    // The centre must be the exact red, as nothing is blended there. The left edge is compared
    // with a looser limit of 60, because this card has its border on.
    EXPECT_EQ(window.at(window.card->width() / 2.0, window.card->height() / 2.0), red);
    // Off the corners the content reaches the edge.
    EXPECT_TRUE(near(window.at(0, window.card->height() / 2.0), red, 60));
}

// The message is long enough to need more than one line, which the height check near the end
// depends on.
TEST(PalemEmptyState, CentresItsSymbolTitleAndMessageWith16Above) {
    ControlWindow host(400);
    auto* empty = host.add(new PalemEmptyState(
        "pin", QStringLiteral("No pinned apps"),
        QStringLiteral("Pin an app from the switcher to keep it right after the previous window, "
                       "whatever the order.")));
    host.show();
    const double centre = empty->width() / 2.0;
    EXPECT_EQ(empty->symbol()->geometry().top(), 16);
    // An odd difference in widths leaves half a pixel over, hence the tolerance. In a state 367
    // wide, a symbol 24 wide placed at 171 has its centre at 183, while the state's is at 183.5.
    // Going through QRectF keeps the fraction that QRect's integer centre would drop.
    EXPECT_NEAR(QRectF(empty->symbol()->geometry()).center().x(), centre, 1);
    // QRect's bottom is the last row inside it, so one more is taken off to get the gap. With a
    // height of 120 and a message whose last row is 103, the gap is 120 - 103 - 1 = 16.
    EXPECT_EQ(empty->height() - empty->message()->geometry().bottom() - 1, 16);
    EXPECT_EQ(empty->title()->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    // Centred text is centred in the state only if its label spans the full width, so the
    // alignment and the width are checked together.
    EXPECT_EQ(empty->title()->width(), empty->width());
    EXPECT_EQ(empty->message()->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    // A long message wraps within the width rather than widening the state.
    EXPECT_GT(empty->message()->height(), empty->message()->fontMetrics().height());
    EXPECT_EQ(empty->message()->text(), empty->message()->accessibleName());
}

TEST(PalemSectionHeader, StartsWithItsTitleOrItsSymbolAtTheLeadingEdge) {
    ControlWindow host;
    auto* bare = host.add(new PalemSectionHeader(QStringLiteral("Pinned")));
    auto* marked = host.add(new PalemSectionHeader(QStringLiteral("Suggested"), "sparkles"));
    host.show();
    EXPECT_EQ(bare->symbol(), nullptr);
    EXPECT_EQ(bare->title()->geometry().left(), 0);
    EXPECT_EQ(bare->width(), host.widget().width() - 2 * ControlWindow::inset);
    // An assertion that stops the test, since the lines below dereference the symbol.
    ASSERT_NE(marked->symbol(), nullptr);
    EXPECT_EQ(marked->symbol()->geometry().left(), 0);
    // A symbol 14 wide at 0 has its right column at 13, so a title at 20 gives 20 - 13 - 1 = 6.
    EXPECT_EQ(marked->title()->geometry().left() - marked->symbol()->geometry().right() - 1, 6);
}

// A row under the pointer and a row never hovered, side by side.
struct HoverWindow {
    HoverWindow() {
        // The loop runs over the addresses of the two members, so both rows get the same text and
        // margins and can differ only by hover.
        for (auto** row : {&hovered, &untouched}) {
            auto* label = new QLabel(QStringLiteral("Safari"));
            label->setContentsMargins(8, 6, 8, 6);
            *row = host.add(label);
        }
        effect = &palem::palemHoverEffect(*hovered);
        // The second row has the effect as well; otherwise its staying unlit would prove nothing.
        palem::palemHoverEffect(*untouched);
    }
    void enter() {
        // sendEvent delivers before it returns, so the hover state can be read right after this
        // call.
        QEnterEvent event(QPointF(4, 4), hovered->mapToGlobal(QPointF(4, 4)),
                          hovered->mapToGlobal(QPointF(4, 4)));
        QApplication::sendEvent(hovered, &event);
    }
    void leave() {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(hovered, &event);
    }
    // Three pixels in at half height: inside the label's 8-pixel left margin, so clear of the
    // text, and away from the rounded corners.
    QColor corner(QWidget* row) { return host.pixel(*row, {3, row->height() / 2.0}); }

    ControlWindow host;
    QWidget* hovered;
    QWidget* untouched;
    PalemHoverEffect* effect;
};

TEST(PalemHoverEffect, FadesTheTertiarySurfaceInWhileHoveredAndOutOnLeaving) {
    HoverWindow window;
    window.host.show();
    const QColor surface = Color::surface().resolved(*window.hovered);
    const QColor highlight = Color::surfaceTertiary().resolved(*window.hovered);
    EXPECT_TRUE(near(window.corner(window.hovered), surface));

    window.enter();
    EXPECT_TRUE(window.effect->isHovering());
    // Read before the event loop runs again, so a highlight that jumped straight to full would
    // fail here.
    EXPECT_LT(window.effect->presence(), 1.0);
    // qWaitFor keeps processing events, which lets the fade advance, and gives up after 1000 ms.
    // The comparison is exact, so the fade has to end on 1.0 itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.effect->presence() == 1.0; }, 1000));
    EXPECT_TRUE(near(window.corner(window.hovered), highlight));
    // Rounded: the very corner stays the window's.
    EXPECT_TRUE(near(window.host.pixel(*window.hovered, {0, 0}), surface, 30));
    EXPECT_TRUE(near(window.corner(window.untouched), surface));

    window.leave();
    EXPECT_FALSE(window.effect->isHovering());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.effect->presence() == 0.0; }, 1000));
    EXPECT_TRUE(near(window.corner(window.hovered), surface));
}

// Each block closes its window before the next opens. Nothing is compared with a stored picture.
TEST(PalemCardAndFriends, Screenshots) {
    {
        for (const bool border : {false, true}) {
            CardWindow window(border);
            window.host.show();
            window.host.save(QStringLiteral("PalemCard"),
                             border ? QStringLiteral("border") : QStringLiteral("plain"));
        }
        CardWindow swatch(true, new Swatch(QColor(80, 140, 220), 60));
        swatch.host.show();
        swatch.host.save(QStringLiteral("PalemCard"), QStringLiteral("edgeToEdge"));
    }
    {
        ControlWindow host(400);
        host.add(new PalemEmptyState("pin", QStringLiteral("No pinned apps"),
                                     QStringLiteral("Pin an app from the switcher to keep it "
                                                    "right after the previous window.")));
        host.show();
        host.save(QStringLiteral("PalemEmptyState"), {});
    }
    {
        ControlWindow host;
        host.add(new PalemSectionHeader(QStringLiteral("Pinned")));
        host.add(new PalemSectionHeader(QStringLiteral("Suggested"), "sparkles"));
        host.show();
        host.save(QStringLiteral("PalemSectionHeader"), {});
    }
    {
        HoverWindow window;
        window.host.show();
        window.enter();
        // Saving earlier would catch the highlight half faded in.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.effect->presence() == 1.0; }, 1000));
        window.host.save(QStringLiteral("PalemHoverEffect"), QStringLiteral("hovered"));
    }
}

} // namespace
