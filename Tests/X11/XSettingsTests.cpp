// The XSETTINGS property as managers write it, in either byte order, and damaged: cut short,
// lengths past the end, unknown types. A damaged property yields nothing, never a partial read.
#include "Tests/Support/XSettingsBytes.h"
#include "X11/XSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

using ferrow::platform::x11::XSettingColor;
using ferrow::platform::x11::XSettings;
using ferrow::testing::XSettingsBytes;
using Bytes = std::vector<std::uint8_t>;

// The usual property of a desktop: one setting of each type.
XSettingsBytes desktop(bool bigEndian) {
    // The serial has four different bytes, so a reader that took the wrong byte order would report
    // 0x04030201 and fail the comparison.
    XSettingsBytes bytes(bigEndian, 0x01020304);
    // The last value, -1, is stored as 0xffffffff and shows that integers are read as signed.
    bytes.integer("Gtk/EnableAnimations", 0)
        .string("Net/ThemeName", "HighContrast")
        .color("Gtk/ColorScheme", {0x1111, 0x2222, 0x3333, 0xffff})
        .integer("Xft/DPI", -1);
    return bytes;
}

// What parsing desktop() must give in either byte order. The two are kept in step by hand: a
// setting changed in one must be changed in the other.
XSettings desktopSettings() {
    return {0x01020304,
            {{"Gtk/EnableAnimations", 0},
             {"Net/ThemeName", std::string("HighContrast")},
             {"Gtk/ColorScheme", XSettingColor{0x1111, 0x2222, 0x3333, 0xffff}},
             {"Xft/DPI", -1}}};
}

// Keeps the first size bytes. A size above the length would append zeros instead of cutting.
Bytes cut(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

// Overwrites bytes in place, so the length stays the same. Nothing checks the range: offset plus
// the replacement's size must lie within bytes.
Bytes with(Bytes bytes, std::size_t offset, std::vector<std::uint8_t> replacement) {
    std::copy(replacement.begin(), replacement.end(), bytes.begin() + offset);
    return bytes;
}

struct ParseRow {
    const char* name;
    // A function, so the bytes are built when the row's test runs.
    std::function<Bytes()> bytes;
    // No value means the property must be refused as a whole.
    std::optional<XSettings> expected;
};

// GoogleTest finds this by argument-dependent lookup and shows the row's name in place of a dump
// of the object.
void PrintTo(const ParseRow& row, std::ostream* os) {
    *os << row.name;
}

const Bytes kLittle = desktop(false).bytes();
// Offsets into the first setting, "Gtk/EnableAnimations" (20 bytes of name, no padding).
constexpr std::size_t kFirstType = 12;
// The type byte at 12 and one unused byte come first; the name itself starts at 16.
constexpr std::size_t kFirstNameLength = 14;
// Into a property holding the one string setting "Net/ThemeName" (13 bytes, padded to 16).
constexpr std::size_t kStringLength = 12 + 4 + 16 + 4;
// 48 bytes: the string's length is at 36 and its text at 40, seven bytes and one of padding.
const Bytes kTheme = XSettingsBytes().string("Net/ThemeName", "Adwaita").bytes();

const ParseRow kParseRows[] = {
    {"LittleEndian", [] { return kLittle; }, desktopSettings()},
    {"BigEndian", [] { return desktop(true).bytes(); }, desktopSettings()},
    {"NoSettings", [] { return XSettingsBytes(false, 9).bytes(); }, XSettings{9, {}}},
    {"EmptyNameAndValue", [] { return XSettingsBytes(false, 1).string("", "").bytes(); },
     XSettings{1, {{"", std::string()}}}},
    {"BytesAfterTheLastSettingIgnored",
     [] {
         // The count says one setting, so reading ends before these four bytes.
         auto bytes = kTheme;
         bytes.insert(bytes.end(), {9, 9, 9, 9});
         return bytes;
     },
     XSettings{7, {{"Net/ThemeName", std::string("Adwaita")}}}},
    {"Empty", [] { return Bytes{}; }, std::nullopt},
    {"UnknownByteOrder", [] { return with(kLittle, 0, {'l'}); }, std::nullopt},
    {"HeaderCutShort", [] { return cut(kLittle, 7); }, std::nullopt},
    {"CountBeyondTheSettings",
     [] {
         // The count sits at offset 8, after the byte order, three unused bytes and the serial.
         // Four settings follow, so the fifth has no bytes.
         return with(kLittle, 8, {5, 0, 0, 0});
     },
     std::nullopt},
    {"CountOfFourBillion",
     [] {
         // The count can't be trusted as a size to reserve; only the bytes present limit it.
         return with(kLittle, 8, {0xff, 0xff, 0xff, 0xff});
     },
     std::nullopt},
    {"CutInsideAName", [] { return cut(kLittle, kFirstNameLength + 2 + 5); }, std::nullopt},
    {"CutInsideAnInteger", [] { return cut(kLittle, kFirstNameLength + 2 + 20 + 4 + 2); },
     std::nullopt},
    {"CutInsideStringPadding", [] { return cut(kTheme, kStringLength + 4 + 7); }, std::nullopt},
    {"CutInsideAColor", [] { return cut(XSettingsBytes().color("c", {}).bytes(), 12 + 12 + 5); },
     std::nullopt},
    {"NameLengthPastTheEnd",
     [] {
         // 65535 is far beyond the 136 bytes here, and rounded up to a multiple of four it becomes
         // 65536, which is 0 in 16 bits.
         return with(kLittle, kFirstNameLength, {0xff, 0xff});
     },
     std::nullopt},
    {"StringLengthPastTheEnd",
     [] {
         // 0xfffffff0 is already a multiple of four, but added to the text's offset, 40, in 32
         // bits it wraps to 24, which looks in range.
         return with(kTheme, kStringLength, {0xf0, 0xff, 0xff, 0xff});
     },
     std::nullopt},
    {"StringLengthAtTheLimit",
     [] {
         // Here the rounding itself wraps: 0xffffffff plus 3 is 2 in 32 bits, which rounds down to
         // a length of 0.
         return with(kTheme, kStringLength, {0xff, 0xff, 0xff, 0xff});
     },
     std::nullopt},
    {"UnknownType", [] { return with(kLittle, kFirstType, {3}); }, std::nullopt},
    {"NameGivenTwice",
     [] { return XSettingsBytes().integer("Xft/DPI", 1).integer("Xft/DPI", 2).bytes(); },
     std::nullopt},
};

class XSettingsParseTest : public ::testing::TestWithParam<ParseRow> {};

TEST_P(XSettingsParseTest, ReadsWellFormedPropertiesAndNothingOfDamagedOnes) {
    const auto& row = GetParam();
    const auto parsed = XSettings::parse(row.bytes());
    // Must stop the test on a mismatch, because the checks below dereference the expected value
    // whenever parsing succeeded.
    ASSERT_EQ(parsed.has_value(), row.expected.has_value());
    if (parsed) {
        EXPECT_EQ(parsed->serial, row.expected->serial);
        EXPECT_EQ(parsed->values, row.expected->values);
    }
}

INSTANTIATE_TEST_SUITE_P(Properties, XSettingsParseTest, ::testing::ValuesIn(kParseRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Every shorter prefix of a well-formed property is damaged, wherever it is cut.
TEST(XSettingsParseTest, EveryPrefixIsDamaged) {
    for (bool bigEndian : {false, true}) {
        const auto bytes = desktop(bigEndian).bytes();
        // Stops one short of the full size. The last setting ends on the last byte, so even the
        // longest prefix, 135 of 136 bytes, lacks part of it.
        for (std::size_t size = 0; size < bytes.size(); ++size)
            EXPECT_FALSE(XSettings::parse(cut(bytes, size))) << size << " bytes";
    }
}

TEST(XSettingsParseTest, ValuesAreTakenOnlyAsTheirType) {
    const auto settings = XSettings::parse(kLittle);
    ASSERT_TRUE(settings);
    // A stored 0 has to stay distinct from no value, which is what a wrong type or an unknown name
    // gives.
    EXPECT_EQ(settings->integer("Gtk/EnableAnimations"), 0);
    EXPECT_EQ(settings->string("Gtk/EnableAnimations"), std::nullopt);
    EXPECT_EQ(settings->string("Net/ThemeName"), "HighContrast");
    EXPECT_EQ(settings->integer("Net/ThemeName"), std::nullopt);
    EXPECT_EQ(settings->integer("Gtk/Missing"), std::nullopt);
}

} // namespace
