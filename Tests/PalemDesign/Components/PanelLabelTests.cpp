#include "PalemDesign/Components/PanelLabel.h"

#include <QFont>
#include <QFontMetrics>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using palem::PanelLabel;

namespace {

// A change to what a one-line label's elided text depends on, and the elide mode after it.
struct ElideCase {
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
    const QString expected =
        label.fontMetrics().elidedText(label.text(), c.mode, label.contentsRect().width());
    EXPECT_EQ(label.shownText(), expected);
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

} // namespace
