/*
 * Paints the listed colour and font tokens and the symbol table on one fixed-size sheet, then
 * saves it as a screenshot in light and in dark. Two tables pair a name with an accessor function,
 * and the colour table drives both the painting and the pixel check. The appearance forced on the
 * widget decides the sheet's own background and text, while the swatches are resolved for light
 * and dark explicitly and so show both on either sheet. The light test reads the saved file back
 * and compares swatch centres, and the dark one only requires that a file was saved.
 */
#include "PalemDesign/Environment/Appearance.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Utilities/SystemSymbol.h"
#include "Tests/Support/ViewTesting.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTextOption>
#include <QWidget>
#include <gtest/gtest.h>

using palem::AppearanceKind;
using palem::Color;
using palem::DynamicColor;
using palem::Font;

namespace {

// Keeps the accessor and not the colour, so a token is first asked for while a test runs and not
// during static initialisation.
struct NamedColor {
    const char* name;
    const DynamicColor& (*token)();
};

// The position here is the row number that drawColours and the pixel check both hand to swatch(),
// so the order can change freely but the two loops must keep using the same index.
const NamedColor colors[] = {
    {"text", Color::text},
    {"textSecondary", Color::textSecondary},
    {"surface", Color::surface},
    {"surfaceSecondary", Color::surfaceSecondary},
    {"surfaceTertiary", Color::surfaceTertiary},
    {"separator", Color::separator},
    {"border", Color::border},
    {"success", Color::success},
    {"warning", Color::warning},
    {"danger", Color::danger},
    {"textSubdued", Color::textSubdued},
    {"successText", Color::successText},
    {"warningText", Color::warningText},
    {"dangerText", Color::dangerText},
    {"dangerBackground", Color::dangerBackground},
    {"bannerWarningBackground", Color::bannerWarningBackground},
    {"bannerDangerBackground", Color::bannerDangerBackground},
};

struct NamedFont {
    const char* name;
    const QFont& (*style)();
};

const NamedFont fonts[] = {
    {"displayLarge", Font::displayLarge},
    {"display", Font::display},
    {"title", Font::title},
    {"subtitle", Font::subtitle},
    {"title2", Font::title2},
    {"headline", Font::headline},
    {"headlineRegular", Font::headlineRegular},
    {"body", Font::body},
    {"bodySemibold", Font::bodySemibold},
    {"bodyBold", Font::bodyBold},
    {"callout", Font::callout},
    {"calloutRegular", Font::calloutRegular},
    {"calloutSemibold", Font::calloutSemibold},
    {"caption", Font::caption},
    {"captionMedium", Font::captionMedium},
    {"tag", Font::tag},
    {"tagSemibold", Font::tagSemibold},
    {"mono", Font::mono},
    {"monoSmall", Font::monoSmall},
    {"monoCaption", Font::monoCaption},
    {"monoLarge", Font::monoLarge},
};

// 17 colour rows of 26 px starting at y 40 end at 482, inside the 640 px height. More rows need
// that height checked again.
constexpr int rowHeight = 26;
constexpr int columnWidth = 360;
constexpr int swatchWidth = 70;
constexpr int symbolCell = 62;
// Six cells of 62 px starting at x 750 end at 1122, which fits the sheet's width of 1140.
constexpr int symbolColumns = 6;

// Every token on one sheet: the colours on their light and dark surfaces, the type scale and
// the symbols with their names.
class TokenGallery : public QWidget {
public:
    TokenGallery() { setFixedSize(columnWidth * 3 + 60, 640); }

    // Where a colour's swatch sits, for checking what was drawn.
    static QRect swatch(int row, AppearanceKind kind) {
        // Light cells start at x 160 and dark ones at 240, right of the 150 px wide name column.
        const int x = kind == AppearanceKind::light ? 160 : 160 + swatchWidth + 10;
        // Insets the cell by 10 px at the sides and 4 px above and below: row 0 in light gives x
        // 170, y 44, 50 wide and 18 high.
        return {x + 10, 40 + row * rowHeight + 4, swatchWidth - 20, rowHeight - 8};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Resolving against the widget makes background and text follow the appearance forced on
        // it, unlike the swatches, which name their appearance.
        painter.fillRect(rect(), Color::surface().resolved(*this));
        painter.setPen(Color::text().resolved(*this));
        painter.setFont(Font::headline());
        painter.drawText(10, 24, "Colours (light, dark)");
        painter.drawText(columnWidth + 20, 24, "Type scale");
        painter.drawText(2 * columnWidth + 30, 24, "Symbols");
        drawColours(painter);
        drawFonts(painter);
        drawSymbols(painter);
    }

private:
    void drawColours(QPainter& painter) {
        for (int row = 0; row < int(std::size(colors)); ++row) {
            const int y = 40 + row * rowHeight;
            painter.setFont(Font::callout());
            painter.setPen(Color::text().resolved(*this));
            painter.drawText(QRect(10, y, 150, rowHeight), Qt::AlignVCenter, colors[row].name);
            for (const AppearanceKind kind : {AppearanceKind::light, AppearanceKind::dark}) {
                const QRect box = swatch(row, kind);
                // Undoes the inset of swatch() to fill the whole 70 by 26 cell with that
                // appearance's window colour. It has to come first, as the swatch goes on top and
                // a translucent token blends with it.
                painter.fillRect(box.adjusted(-10, -4, 10, 4),
                                 palem::Appearance::palette(kind).color(QPalette::Window));
                painter.fillRect(box, colors[row].token().resolved(kind));
            }
        }
    }

    void drawFonts(QPainter& painter) {
        int y = 40;
        for (const NamedFont& font : fonts) {
            painter.setFont(font.style());
            painter.setPen(Color::text().resolved(*this));
            // Each line is as tall as its own font plus 8 px, so the large styles do not run into
            // the next one.
            const int height = QFontMetrics(font.style()).height() + 8;
            painter.drawText(
                QRect(columnWidth + 20, y, columnWidth, height), Qt::AlignVCenter,
                QString("%1 %2px Ferrow").arg(font.name).arg(font.style().pixelSize()));
            y += height;
        }
    }

    void drawSymbols(QPainter& painter) {
        const auto table = palem::SystemSymbol::table();
        for (int index = 0; index < int(table.size()); ++index) {
            // Fills row by row: index 7 lands in column 1 of row 1, at x 812 and y 116.
            const QRect cell(2 * columnWidth + 30 + (index % symbolColumns) * symbolCell,
                             40 + (index / symbolColumns) * (symbolCell + 14), symbolCell,
                             symbolCell + 14);
            palem::SystemSymbol::draw(painter, QRectF(cell.left() + 17, cell.top() + 6, 24, 24),
                                      table[index].name, Color::text().resolved(*this));
            painter.setFont(Font::tag());
            painter.setPen(Color::textSubdued().resolved(*this));
            // Long names wrap after their dots.
            const QString name =
                QString::fromUtf8(table[index].name.data(), qsizetype(table[index].name.size()))
                    .replace('.', QStringLiteral(".\u200b"));
            // The zero-width space put after each dot is a place to break, and the wrap mode still
            // cuts a single part that is wider than the cell.
            QTextOption option(Qt::AlignHCenter | Qt::AlignTop);
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            painter.drawText(QRectF(cell.left(), cell.top() + 32, symbolCell, 34), name, option);
        }
    }
};

TEST(TokenGallery, ShowsEveryColourInBothAppearancesAndIsSaved) {
    TokenGallery gallery;
    // Has to precede the screenshot, because painting asks the widget for its appearance.
    palem::Appearance::force(gallery, AppearanceKind::light);
    const QString path = ferrow::testing::saveScreenshot(gallery, "TokenGallery-light");
    ASSERT_FALSE(path.isEmpty());
    const QImage image(path);
    ASSERT_FALSE(image.isNull());
    for (int row = 0; row < int(std::size(colors)); ++row)
        for (const AppearanceKind kind : {AppearanceKind::light, AppearanceKind::dark}) {
            const QColor wanted = colors[row].token().resolved(kind);
            // A translucent colour is mixed with the window colour beneath it, so its pixel would
            // not equal the token.
            if (wanted.alpha() != 255)
                continue;
            // The centre stays clear of the swatch's edges; for row 0 in light it is (194, 52).
            // Widget coordinates serve as image pixels here, which holds only at one pixel per
            // unit.
            EXPECT_EQ(image.pixelColor(TokenGallery::swatch(row, kind).center()).rgb(),
                      wanted.rgb())
                << colors[row].name;
        }
}

TEST(TokenGallery, DarkSheetIsSavedToo) {
    TokenGallery gallery;
    palem::Appearance::force(gallery, AppearanceKind::dark);
    EXPECT_FALSE(ferrow::testing::saveScreenshot(gallery, "TokenGallery-dark").isEmpty());
}

} // namespace
