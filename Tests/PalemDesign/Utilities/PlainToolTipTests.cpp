/*
 * Sends text with markup, entities and ampersands through plainToolTip and checks that the
 * tooltip, once rendered, reads exactly like the input.
 */
#include "PalemDesign/Utilities/PlainToolTip.h"

#include "Tests/Support/ViewTesting.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct PlainToolTipRow {
    const char* name;
    QString text;
};

void PrintTo(const PlainToolTipRow& row, std::ostream* out) {
    *out << row.name;
}

class PlainToolTip : public ::testing::TestWithParam<PlainToolTipRow> {};

// Whatever a desktop file or a window names itself, its tooltip shows those characters.
TEST_P(PlainToolTip, ShowsOutsideTextAsWritten) {
    const QString& text = GetParam().text;
    const QString tip = palem::plainToolTip(text);
    // Compares what is shown and not the returned string, which may hold escapes.
    EXPECT_EQ(ferrow::testing::toolTipAsShown(tip), text) << tip;
}

// Entity and EscapedLessThan start out looking escaped already: "a &lt; b" must show those very
// characters and not a less-than sign. MarkupAfterText has its tag behind plain words, so looking
// at the first character alone would miss it.
INSTANTIATE_TEST_SUITE_P(
    Table, PlainToolTip,
    ::testing::Values(PlainToolTipRow{"Plain", "Remove Mail"},
                      PlainToolTipRow{"Ampersand", "Remove AT&T"},
                      PlainToolTipRow{"Entity", "Remove &amp; more"},
                      PlainToolTipRow{"Markup", "<b>Tools</b> & Co"},
                      PlainToolTipRow{"Image", "<img src=\"/tmp/x.png\"> Viewer"},
                      PlainToolTipRow{"EscapedLessThan", "a &lt; b"},
                      PlainToolTipRow{"MarkupAfterText", "Remove <i>Draft</i>"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
