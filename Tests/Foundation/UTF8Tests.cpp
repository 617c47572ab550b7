/*
 * Checks isValid and repaired against one table of byte strings, with a test for each row. Each
 * byte that belongs to no valid sequence is replaced by itself, so the number of replacements
 * shows how the bytes were split: an encoded surrogate of three bytes gives three.
 */
#include "Foundation/UTF8.h"

#include <gtest/gtest.h>

namespace ferrow::platform::utf8 {
namespace {

struct Row {
    const char* name;
    std::string bytes;
    bool valid;
    std::string repaired;
};

// U+FFFD, the replacement character, encoded in UTF-8.
const std::string replacement = "\xEF\xBF\xBD";

class UTF8Rows : public ::testing::TestWithParam<Row> {};

TEST_P(UTF8Rows, ValidatesAndRepairsByteByByte) {
    const auto& row = GetParam();
    EXPECT_EQ(isValid(row.bytes), row.valid);
    EXPECT_EQ(repaired(row.bytes), row.repaired);
    // Also holds for the rows that were valid: what repaired returns needs no second repair.
    EXPECT_TRUE(isValid(repaired(row.bytes)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UTF8Rows,
    ::testing::Values(
        Row{"Ascii", "Inbox", true, "Inbox"},
        Row{"Accents", "R\xC3\xA9sum\xC3\xA9", true, "R\xC3\xA9sum\xC3\xA9"},
        Row{"EmojiOutsideTheBasicPlane", "\xF0\x9F\x8E\x89", true, "\xF0\x9F\x8E\x89"},
        Row{"LoneLatin1Byte", "Caf\xE9", false, "Caf" + replacement},
        Row{"OverlongSlash", "\xC0\xAF", false, replacement + replacement},
        Row{"OverlongThreeBytes", "\xE0\x80\xAF", false, replacement + replacement + replacement},
        Row{"Surrogate", "\xED\xA0\x80", false, replacement + replacement + replacement},
        Row{"PastTheLastCodePoint", "\xF4\x90\x80\x80", false,
            replacement + replacement + replacement + replacement},
        Row{"CutAtTheEnd", "ab\xE2\x82", false, "ab" + replacement + replacement},
        Row{"NulIsText", std::string("a\0b", 3), true, std::string("a\0b", 3)}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ferrow::platform::utf8
