/*
 * Feeds one table of texts to parse and checks, row by row, whether each is taken as JSON and,
 * where a row gives a value, what it reads as. A refusal shows as a discarded result, so the loop
 * looks at is_discarded and catches nothing. The helper nested builds the deep inputs for the
 * depth limit.
 */
#include "Foundation/JSONParsing.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

using ferrow::platform::json_parsing::anyDepth;
using ferrow::platform::json_parsing::parse;
using nlohmann::json;

namespace {

// The brackets balance, so levels is the exact depth: nested(3) gives [[[]]].
std::string nested(std::size_t levels) {
    return std::string(levels, '[') + std::string(levels, ']');
}

struct ParseCase {
    const char* what;
    std::string text;
    // Handed to parse as the deepest nesting it may accept. The limit is inclusive: with 512,
    // nested(512) parses and nested(513) is refused.
    std::size_t deepestLevel;
    bool isJSON;
    // What it reads as, where that is small enough to compare.
    std::optional<json> value = std::nullopt;
};

} // namespace

TEST(JSONParsing, OnePolicyForEveryDocument) {
    const std::vector<ParseCase> cases{
        {"plain", R"({"a":[1,"x"]})", anyDepth, true, json::parse(R"({"a":[1,"x"]})")},
        {"byte order mark", "\xEF\xBB\xBF{}", anyDepth, true, json::object()},
        {"byte order mark inside", " \xEF\xBB\xBF{}", anyDepth, false},
        {"NUL after the value", std::string("{}\0{\"a\":1}", 10), anyDepth, false},
        {"NUL inside a string", std::string("[\"a\0\"]", 6), anyDepth, false},
        {"invalid UTF-8", "[\"\xC3\x28\"]", anyDepth, false},
        {"encoded surrogate", "[\"\xED\xA0\x80\"]", anyDepth, false},
        {"UTF-16", std::string("{\0}\0", 4), anyDepth, false},
        {"number beyond a double", R"({"a":1e400,"b":-2E+999,"c":true})", anyDepth, true,
         json::parse(R"({"a":null,"b":null,"c":true})")},
        {"400 digits", "[" + std::string(400, '9') + "]", anyDepth, true, json::parse("[null]")},
        {"huge number written in a string", R"(["1e400",1e400])", anyDepth, true,
         json::parse(R"(["1e400",null])")},
        {"huge number in a text that is no JSON", R"({"a":1e400,})", anyDepth, false},
        {"malformed huge number", R"([01e400])", anyDepth, false},
        {"deep without a limit", nested(100000), anyDepth, true},
        {"at the limit", nested(512), 512, true},
        {"beyond the limit", nested(513), 512, false},
        {"brackets in strings do not nest", R"([["[[[[","{{{{"]])", 2, true,
         json::parse(R"([["[[[[","{{{{"]])")},
    };
    for (const auto& c : cases) {
        auto parsed = parse(c.text, c.deepestLevel);
        EXPECT_EQ(!parsed.is_discarded(), c.isJSON) << c.what;
        // A number too large for a double still leaves the text valid and reads as null, which
        // only this comparison shows. Rows without a value check acceptance alone.
        if (c.value) {
            EXPECT_EQ(parsed, *c.value) << c.what;
        }
    }
}
