/*
 * Checks a PanelLabel against Qt's own text functions instead of stored strings or pictures, so
 * the results do not depend on the fonts installed. One parameterised test changes a property of a
 * label whose text is cut and compares its shown text with what QFontMetrics would give. The other
 * paints a label and compares the image with one made by drawText. Both aim at values the label
 * keeps between uses, which must be renewed when their inputs change.
 */
#include "PalemDesign/Components/PanelLabel.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using palem::PanelLabel;

namespace {

// A change to what a one-line label's elided text depends on, and the elide mode after it.
struct ElideCase {
    // Also becomes the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    std::function<void(PanelLabel&)> change;
    Qt::TextElideMode mode;
};

void PrintTo(const ElideCase& c, std::ostream* out) {
    *out << c.name;
}

class PanelLabelEliding : public ::testing::TestWithParam<ElideCase> {};

TEST_P(PanelLabelEliding, ElidesAgainOnceWhatTheTextDependsOnChanged) {
    const auto& c = GetParam();
    QFont font;
    font.setPixelSize(13);
    PanelLabel label(QStringLiteral("A long application name that does not fit at all"), font);
    label.resize(140, 20);
    const QString before = label.shownText();
    ASSERT_NE(before, label.text()) << "the text must not fit to begin with";
    c.change(label);
    // Worked out from the label's state after the change, so one formula serves all rows. For the
    // margins row, 30 on each side leaves 60 pixels less for the text.
    const QString expected =
        label.fontMetrics().elidedText(label.text(), c.mode, label.contentsRect().width());
    EXPECT_EQ(label.shownText(), expected);
    // Without this, a change that made no difference would let a label that never renews its text
    // pass.
    EXPECT_NE(label.shownText(), before) << "the change must show";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, PanelLabelEliding,
    ::testing::Values(
        ElideCase{"narrower", [](PanelLabel& label) { label.resize(80, 20); }, Qt::ElideRight},
        ElideCase{"wideEnough", [](PanelLabel& label) { label.resize(900, 20); }, Qt::ElideRight},
        ElideCase{"text",
                  [](PanelLabel& label) {
                      label.setLine(QStringLiteral("Another name, no shorter than the first"));
                  },
                  Qt::ElideRight},
        ElideCase{"font",
                  [](PanelLabel& label) {
                      QFont larger = label.font();
                      larger.setPixelSize(20);
                      label.setFont(larger);
                  },
                  Qt::ElideRight},
        ElideCase{"mode", [](PanelLabel& label) { label.setElideMode(Qt::ElideLeft); },
                  Qt::ElideLeft},
        ElideCase{"margins", [](PanelLabel& label) { label.setContentsMargins(30, 0, 30, 0); },
                  Qt::ElideRight}),
    [](const auto& info) { return std::string(info.param.name); });

// A one-line label's text, its font and its size.
struct LineCase {
    const char* name;
    QString text;
    int pixelSize;
    bool bold;
    QSize size;
};

void PrintTo(const LineCase& c, std::ostream* out) {
    *out << c.name;
}

class PanelLabelLine : public ::testing::TestWithParam<LineCase> {};

// The label keeps its laid-out line between paints: what it draws must be what drawText draws.
TEST_P(PanelLabelLine, DrawsItsLineAsDrawTextDoes) {
    const auto& c = GetParam();
    QFont font;
    font.setPixelSize(c.pixelSize);
    font.setBold(c.bold);
    PanelLabel label(c.text, font);
    // The reference below is painted in the palette's WindowText, so the label is given no colour
    // of its own.
    label.setColor(nullptr);
    label.resize(c.size);
    // Gives both sides the same size, format and transparent start, so that comparing the images
    // compares only what was painted.
    const auto blank = [&] {
        QImage image(c.size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        return image;
    };
    QImage expected = blank();
    {
        // The block around this painter ends it before the image is read.
        QPainter painter(&expected);
        painter.setFont(label.font());
        painter.setPen(label.palette().color(QPalette::WindowText));
        painter.drawText(label.contentsRect(),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label.shownText());
    }
    // An empty text paints nothing, so its reference is rightly blank; for the others a blank
    // reference would make the comparison pass for no reason.
    if (!c.text.isEmpty()) {
        ASSERT_NE(expected, blank()) << "nothing to compare";
    }
    // Twice: the second paint draws the line kept from the first.
    for (int paint = 0; paint < 2; ++paint) {
        QImage drawn = blank();
        // Empty flags leave out the window background that render draws by default, which the
        // reference does not have.
        label.render(&drawn, QPoint(), QRegion(), QWidget::RenderFlags());
        EXPECT_EQ(drawn, expected) << "paint " << paint;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PanelLabelLine,
    ::testing::Values(
        LineCase{"fits", QStringLiteral("Mail"), 13, false, {120, 20}},
        LineCase{"elided", QStringLiteral("com.example.application123"), 13, false, {90, 20}},
        LineCase{"spaces", QStringLiteral("  two  words  "), 13, false, {200, 20}},
        LineCase{"bold", QStringLiteral("67%"), 11, true, {40, 19}},
        LineCase{"tall", QStringLiteral("Editor"), 13, false, {120, 61}},
        // Shorter than the line: drawn clipped to the label.
        LineCase{"clipped", QStringLiteral("Browser"), 20, false, {120, 12}},
        LineCase{"empty", QString(), 13, false, {60, 20}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
