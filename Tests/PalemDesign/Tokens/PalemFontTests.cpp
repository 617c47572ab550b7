/*
 * Checks the type scale and the registry that loads the display faces. A table pairs each style
 * with a family kind, a pixel size and a weight, and expectedFamily() turns the kind into a real
 * family name at run time. The fallback tests build registries of their own on a missing or
 * partial folder and collect the log through a sink, so the shared registry used by the styles is
 * left alone. They expect text to stay usable in the system font, with one error for each face
 * that could not be loaded.
 */
#include "Foundation/Log.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "Tests/Support/ViewTesting.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using palem::Font;
using palem::FontRegistry;
using namespace ferrow;

namespace {

// Kinds instead of names, because the real names depend on the loaded font files and on the
// platform's own fonts.
enum class Family { displayBlack, displayBold, displayMedium, system, monospaced };

struct StyleRow {
    const char* name;
    // Kept as a function pointer so that no QFont is created while the static table is being
    // initialised. The style is asked for inside the test.
    const QFont& (*style)();
    Family family;
    int pixelSize;
    QFont::Weight weight;
};

void PrintTo(const StyleRow& row, std::ostream* out) {
    *out << row.name;
}

const StyleRow styleRows[] = {
    {"displayLarge", Font::displayLarge, Family::displayBlack, 28, QFont::Black},
    {"display", Font::display, Family::displayBold, 22, QFont::Bold},
    {"title", Font::title, Family::displayBold, 18, QFont::Bold},
    {"subtitle", Font::subtitle, Family::displayMedium, 15, QFont::Medium},
    {"title2", Font::title2, Family::system, 17, QFont::DemiBold},
    {"headline", Font::headline, Family::system, 15, QFont::DemiBold},
    {"headlineRegular", Font::headlineRegular, Family::system, 15, QFont::Normal},
    {"body", Font::body, Family::system, 13, QFont::Normal},
    {"bodySemibold", Font::bodySemibold, Family::system, 13, QFont::DemiBold},
    {"bodyBold", Font::bodyBold, Family::system, 13, QFont::Bold},
    {"callout", Font::callout, Family::system, 12, QFont::Medium},
    {"calloutRegular", Font::calloutRegular, Family::system, 12, QFont::Normal},
    {"calloutSemibold", Font::calloutSemibold, Family::system, 12, QFont::DemiBold},
    {"caption", Font::caption, Family::system, 11, QFont::Normal},
    {"captionMedium", Font::captionMedium, Family::system, 11, QFont::Medium},
    {"tag", Font::tag, Family::system, 10, QFont::Medium},
    {"tagSemibold", Font::tagSemibold, Family::system, 10, QFont::DemiBold},
    {"mono", Font::mono, Family::monospaced, 12, QFont::Medium},
    {"monoSmall", Font::monoSmall, Family::monospaced, 10, QFont::Medium},
    {"monoCaption", Font::monoCaption, Family::monospaced, 11, QFont::Normal},
    {"monoLarge", Font::monoLarge, Family::monospaced, 22, QFont::Light},
};

QString expectedFamily(Family family) {
    auto& registry = palem::PalemFont::registry();
    switch (family) {
    case Family::displayBlack:
        return registry.family(QStringLiteral("Satoshi-Black"));
    case Family::displayBold:
        return registry.family(QStringLiteral("Satoshi-Bold"));
    case Family::displayMedium:
        return registry.family(QStringLiteral("Satoshi-Medium"));
    case Family::system:
        return QApplication::font().family();
    case Family::monospaced:
        return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    }
    // Reached only for a value outside the enum. The empty name then trips the isEmpty() assertion
    // in the test instead of being compared.
    return {};
}

class TypeScaleTest : public ::testing::TestWithParam<StyleRow> {};

TEST_P(TypeScaleTest, HasItsFamilyPixelSizeAndWeight) {
    const StyleRow& row = GetParam();
    const QFont& font = row.style();
    const QString family = expectedFamily(row.family);
    ASSERT_FALSE(family.isEmpty());
    EXPECT_EQ(font.family(), family);
    EXPECT_EQ(font.pixelSize(), row.pixelSize);
    // QFont reports -1 here when its size was set in pixels, so this tells a pixel size from a
    // point size that happens to look the same.
    EXPECT_EQ(font.pointSize(), -1) << "sizes are logical pixels";
    EXPECT_EQ(font.weight(), row.weight);
}

INSTANTIATE_TEST_SUITE_P(Styles, TypeScaleTest, ::testing::ValuesIn(styleRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TypeScale, DisplayFacesComeFromTheProgramsOwnResources) {
    palem::Palem::registerFonts();
    for (const QString& face : FontRegistry::faceNames) {
        EXPECT_TRUE(QFile::exists(FontRegistry::bundleFolder + '/' + face + ".otf")) << face;
        EXPECT_FALSE(palem::PalemFont::registry().family(face).isEmpty()) << face;
    }
    // QFontInfo describes the font actually chosen for drawing, not the one requested. Both styles
    // use the bold display face, so they must end up in the same family.
    EXPECT_EQ(QFontInfo(Font::title()).family(), QFontInfo(Font::display()).family());
}

// Collects log entries for one test. The sink captures this fixture, so TearDown() has to remove
// it, or later log calls would write into a destroyed vector.
class FontFallbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Log::setSink([this](const platform::LogEntry& entry) { logs.push_back(entry); });
    }
    void TearDown() override { platform::Log::setSink({}); }

    std::vector<platform::LogEntry> logs;
};

TEST_F(FontFallbackTest, MissingBundleFallsBackToTheSystemFontWithOneLinePerFace) {
    FontRegistry registry(QStringLiteral(":/NoSuchBundle.bundle"));
    // Asking for a single face makes the registry try the whole bundle, which is why the log is
    // expected to hold one line for each name in faceNames. The size and weight survive even
    // though the family falls back.
    const QFont large = registry.font(QStringLiteral("Satoshi-Black"), 28, QFont::Black);
    EXPECT_EQ(large.family(), QApplication::font().family());
    EXPECT_EQ(large.pixelSize(), 28);
    EXPECT_EQ(large.weight(), QFont::Black);
    ASSERT_EQ(logs.size(), FontRegistry::faceNames.size());
    for (const platform::LogEntry& entry : logs)
        EXPECT_EQ(entry.level, platform::LogLevel::error);

    // Neither an explicit registration nor a request for another face may try again, so the count
    // has to stay where it was.
    registry.registerAll();
    registry.font(QStringLiteral("Satoshi-Bold"), 22, QFont::Bold);
    EXPECT_EQ(logs.size(), FontRegistry::faceNames.size()) << "one attempt per registry";
}

TEST_F(FontFallbackTest, BundleWithOnlyTheBoldFaceUsesItAndFallsBackForTheOthers) {
    // Declared before the registry, so the folder outlives it and is removed last.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The bold file is copied out of the program's resources, which gives a real, loadable font
    // beside three absent ones. If the copy failed the rest would prove nothing, hence the
    // assertion.
    ASSERT_TRUE(QFile::copy(FontRegistry::bundleFolder + "/Satoshi-Bold.otf",
                            folder.filePath("Satoshi-Bold.otf")));
    FontRegistry registry(folder.path());

    const QFont bold = registry.font(QStringLiteral("Satoshi-Bold"), 22, QFont::Bold);
    const QFont black = registry.font(QStringLiteral("Satoshi-Black"), 28, QFont::Black);

    EXPECT_FALSE(registry.family(QStringLiteral("Satoshi-Bold")).isEmpty());
    EXPECT_EQ(bold.family(), registry.family(QStringLiteral("Satoshi-Bold")));
    EXPECT_EQ(bold.pixelSize(), 22);
    EXPECT_EQ(black.family(), QApplication::font().family());
    EXPECT_EQ(black.weight(), QFont::Black);
    std::vector<std::string> messages;
    for (const platform::LogEntry& entry : logs)
        messages.push_back(entry.message);
    // ElementsAre fixes both number and order: exactly three messages, for Regular, Medium and
    // Black in turn. The bold face loaded, so it must add no line.
    EXPECT_THAT(messages, ::testing::ElementsAre(::testing::HasSubstr("Satoshi-Regular"),
                                                 ::testing::HasSubstr("Satoshi-Medium"),
                                                 ::testing::HasSubstr("Satoshi-Black")));
}

} // namespace
