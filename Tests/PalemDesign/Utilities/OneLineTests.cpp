/*
 * Joins two words with each kind of line break or tab and checks that the result reads as the same
 * two words with one space between them. The same rows go through oneLine, through elidedLine and
 * through the components that show such text, whose accessible names or label text are read back.
 * A separate test pins down what folding leaves alone.
 */
#include "PalemDesign/Utilities/OneLine.h"

#include "PalemDesign/Components/PalemHUD.h"
#include "PalemDesign/Components/PalemKeyHint.h"
#include "PalemDesign/Components/PalemKeyHintBar.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "Tests/Support/ViewTesting.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// A break inside outside text, as UTF-8.
struct BreakRow {
    const char* name;
    std::string text;
};

void PrintTo(const BreakRow& row, std::ostream* out) {
    *out << row.name;
}

// Carriage return plus line feed is a row of its own because the pair has to give one space, not
// two.
const BreakRow breakRows[] = {
    {"lineFeed", "\n"},
    {"carriageReturn", "\r"},
    {"carriageReturnLineFeed", "\r\n"},
    {"verticalTab", "\v"},
    {"formFeed", "\f"},
    {"nextLine", "\u0085"},
    {"lineSeparator", "\u2028"},
    {"paragraphSeparator", "\u2029"},
    {"tab", "\t"},
};

const QString folded = QStringLiteral("first second");

std::string broken(const BreakRow& row) {
    return "first" + row.text + "second";
}

QString brokenQString(const BreakRow& row) {
    return QString::fromStdString(broken(row));
}

class OneLineTest : public ::testing::TestWithParam<BreakRow> {};

TEST_P(OneLineTest, TheBreakBecomesOneSpace) {
    EXPECT_EQ(palem::oneLine(broken(GetParam())), folded);
    EXPECT_EQ(palem::oneLine(brokenQString(GetParam())), folded);
}

TEST_P(OneLineTest, ElidedLinesFoldBeforeTheyMeasure) {
    const QFont& font = palem::Font::body();
    // The 20 spare units let the folded text fit whole, while half of this width is too narrow for
    // it and forces the ellipsis.
    const double roomy = QFontMetricsF(font).horizontalAdvance(folded) + 20;
    EXPECT_EQ(palem::elidedLine(broken(GetParam()), font, roomy), folded);
    const QString shortened = palem::elidedLine(brokenQString(GetParam()), font, roomy / 2);
    EXPECT_TRUE(shortened.startsWith(QStringLiteral("first"))) << shortened;
    EXPECT_TRUE(shortened.endsWith(QStringLiteral("\u2026"))) << shortened;
}

// Every component that shows outside text on one line folds it the same way.
TEST_P(OneLineTest, ComponentsShowTheTextOnOneLine) {
    const QString text = brokenQString(GetParam());

    const palem::PalemHUD hud(text, text, std::nullopt);
    EXPECT_EQ(hud.accessibleName(), folded + QStringLiteral(", ") + folded);

    // The name is only checked at its end, after a space, since the key's own wording comes before
    // it.
    const palem::PalemKeyHint hint({{"Tab"}, broken(GetParam())});
    EXPECT_TRUE(hint.accessibleName().endsWith(QStringLiteral(" ") + folded))
        << hint.accessibleName();

    const palem::PalemKeyHintBar bar(text, {}, {});
    // Searches all descendants and keeps those with a name, so the comparison below also fails if
    // a second named child turns up.
    QStringList names;
    for (const QWidget* child : bar.findChildren<QWidget*>())
        if (!child->accessibleName().isEmpty())
            names.append(child->accessibleName());
    EXPECT_EQ(names, QStringList{folded});

    palem::PanelLabel label;
    label.setLine(broken(GetParam()));
    EXPECT_EQ(label.text(), folded);
}

INSTANTIATE_TEST_SUITE_P(Breaks, OneLineTest, ::testing::ValuesIn(breakRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OneLine, KeepsEverythingElseAsWritten) {
    EXPECT_EQ(palem::oneLine(std::string("  <b>a</b> &amp;  ")),
              QStringLiteral("  <b>a</b> &amp;  "));
    // Two line feeds are two breaks and give two spaces: runs are not collapsed, and the spaces at
    // both ends above stay too.
    EXPECT_EQ(palem::oneLine(std::string("\n\n")), QStringLiteral("  "));
    EXPECT_EQ(palem::oneLine(std::string()), QString());
}

} // namespace
