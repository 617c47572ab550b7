/*
 * Runs table rows through menuText and checks that ampersands come out doubled, a line break
 * becomes a space and markup stays as it is.
 */
#include "PalemDesign/Utilities/MenuText.h"

#include "Tests/Support/ViewTesting.h"

#include <QKeySequence>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct MenuTextRow {
    const char* name;
    std::string text;
    QString expected;
};

void PrintTo(const MenuTextRow& row, std::ostream* out) {
    *out << row.name;
}

class MenuText : public ::testing::TestWithParam<MenuTextRow> {};

// What a menu or button then shows is the text as written, on one line, with no mnemonic.
TEST_P(MenuText, ShowsOutsideTextAsWritten) {
    const auto& row = GetParam();
    const QString text = palem::menuText(row.text);
    EXPECT_EQ(text, row.expected);
    // A single ampersand before a letter would make a shortcut of it; in "AT&&T" the doubled one
    // stands for a literal character, so no mnemonic is found.
    EXPECT_TRUE(QKeySequence::mnemonic(text).isEmpty());
    // The overload for QString has to agree with the one for std::string.
    EXPECT_EQ(palem::menuText(QString::fromStdString(row.text)), text);
}

INSTANTIATE_TEST_SUITE_P(Table, MenuText,
                         ::testing::Values(MenuTextRow{"Plain", "Mail", "Mail"},
                                           MenuTextRow{"Ampersand", "AT&T", "AT&&T"},
                                           MenuTextRow{"TwoAmpersands", "&&", "&&&&"},
                                           MenuTextRow{"LineBreak", "Two\nLines", "Two Lines"},
                                           MenuTextRow{"Markup", "<b>&x</b>", "<b>&&x</b>"}));

} // namespace
