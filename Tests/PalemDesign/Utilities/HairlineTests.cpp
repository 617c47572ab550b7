// The hairline drawn along each edge of a widget, read back from the pixels.
#include "PalemDesign/Utilities/Hairline.h"

#include "PalemDesign/Tokens/PalemColor.h"
#include "Tests/Support/ViewTesting.h"

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

#include <ostream>

namespace {

// Two probe points per edge: one that the line must cover and one on the opposite side that it
// must leave alone.
struct EdgeCase {
    const char* name;
    Qt::Edge edge;
    QPoint onLine;
    QPoint across;
};

// GoogleTest finds this overload by argument lookup and prints the case name when a row fails.
void PrintTo(const EdgeCase& row, std::ostream* out) {
    *out << row.name;
}

class HairlineEdge : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(HairlineEdge, FillsOnlyItsEdgeAlongTheWholeLength) {
    const auto& row = GetParam();
    QWidget widget;
    widget.resize(40, 30);
    QImage image(widget.size(), QImage::Format_ARGB32);
    // Starting from full transparency means that any alpha above zero was put there by the
    // hairline.
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is read.
        QPainter painter(&image);
        palem::drawHairline(painter, widget, row.edge);
    }
    EXPECT_GT(qAlpha(image.pixel(row.onLine)), 0) << "on the line";
    EXPECT_EQ(qAlpha(image.pixel(row.across)), 0) << "across from it";
    EXPECT_EQ(qAlpha(image.pixel(20, 15)), 0) << "in the middle";
}

// On a 40 by 30 widget the last pixel is (39, 29). Bottom, Left and Right probe a corner, so a
// line that stops short of the end fails.
INSTANTIATE_TEST_SUITE_P(Utilities, HairlineEdge,
                         ::testing::Values(EdgeCase{"Top", Qt::TopEdge, {20, 0}, {20, 29}},
                                           EdgeCase{"Bottom", Qt::BottomEdge, {39, 29}, {20, 0}},
                                           EdgeCase{"Left", Qt::LeftEdge, {0, 29}, {39, 15}},
                                           EdgeCase{"Right", Qt::RightEdge, {39, 0}, {0, 15}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
