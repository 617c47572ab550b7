// The scripts the tab providers run: how values are written into them, and their exact texts.

#include "Helpers/System/Tabs/TabScripts.h"

#include <gtest/gtest.h>

#include <string>

using namespace ferrow;
using Family = ScriptTabProvider::Family;

namespace {

// One case for literal(): value holds the raw bytes and literal the exact script source expected
// back, outer quotes included. The name becomes part of the test's name, so it must be unique and
// made of letters and digits.
struct LiteralRow {
    const char* name;
    std::string value;
    std::string literal;
};

class TabScriptsLiteral : public ::testing::TestWithParam<LiteralRow> {};

// The whole result is compared, so a row also fails on extra escaping, not just on missing
// escaping.
TEST_P(TabScriptsLiteral, WritesAJSONStringLiteral) {
    EXPECT_EQ(TabScripts::literal(GetParam().value), GetParam().literal);
}

// Quotes, backslashes and control characters are escaped, while slashes, 0x7f and valid non-ASCII
// text stay as they are. U+2028 and U+2029 are escaped because older JavaScript ends a line at
// them even inside a string. Input that is not valid UTF-8 gives the empty literal, not a
// shortened one: "a" followed by half a sequence becomes "". The NUL is appended as its own
// string, and "a\xff" is split from "b" because the hex escape would otherwise swallow the b.
INSTANTIATE_TEST_SUITE_P(
    Values, TabScriptsLiteral,
    ::testing::Values(
        LiteralRow{"Plain", "com.apple.Safari", "\"com.apple.Safari\""},
        LiteralRow{"Empty", "", "\"\""}, LiteralRow{"Quote", "a\"b", "\"a\\\"b\""},
        LiteralRow{"Backslash", "a\\b", "\"a\\\\b\""},
        LiteralRow{"ClosingAttempt", "\"); app.quit(); (\"", "\"\\\"); app.quit(); (\\\"\""},
        LiteralRow{"Newline", "a\nb\r\tc", "\"a\\nb\\r\\tc\""},
        LiteralRow{"LineSeparator", "a\u2028b\u2029c", "\"a\\u2028b\\u2029c\""},
        LiteralRow{"ControlCharacters", std::string("a\x01\x1f\x7f", 4) + std::string(1, '\0'),
                   "\"a\\u0001\\u001f\x7f\\u0000\""},
        LiteralRow{"NonASCIIKept", "Bücher 東京 😀", "\"Bücher 東京 😀\""},
        LiteralRow{"SlashKept", "https://a.b/c", "\"https://a.b/c\""},
        LiteralRow{"NotUTF8",
                   "a\xff"
                   "b",
                   "\"\""},
        LiteralRow{"TruncatedSequence", "a\xE2\x80", "\"\""}),
    [](const auto& info) { return info.param.name; });

// Safari counts tabs from 1 and forEach from 0, hence ti + 1 === current. The columns are fetched
// before the first push, so a window that throws adds no rows and the others still do. No id is
// written here, unlike for the other two families.
TEST(TabScriptsList, SafariText) {
    EXPECT_EQ(
        TabScripts::list(Family::safari, "com.apple.Safari"),
        "const app = Application(\"com.apple.Safari\"); const out = [];\n"
        "app.windows().forEach((w, wi) => { try {\n"
        "  const current = w.currentTab().index(); const urls = w.tabs.url(); const names = "
        "w.tabs.name();\n"
        "  names.forEach((name, ti) => out.push(\n"
        "    {window: wi, tab: ti, active: ti + 1 === current, url: urls[ti] || \"\", title: name "
        "|| \"\"}));\n"
        "} catch (e) {} });\n"
        "JSON.stringify(out);");
}

// The columns are parallel arrays joined by ti. The id goes through String() so that it leaves the
// script as text, the form in which activate() gets it back.
TEST(TabScriptsList, ChromiumText) {
    EXPECT_EQ(
        TabScripts::list(Family::chromium, "com.google.Chrome"),
        "const app = Application(\"com.google.Chrome\"); const out = [];\n"
        "app.windows().forEach((w, wi) => { try {\n"
        "  const current = w.activeTabIndex(); const ids = w.tabs.id();\n"
        "  const urls = w.tabs.url(); const names = w.tabs.title();\n"
        "  names.forEach((name, ti) => out.push(\n"
        "    {window: wi, tab: ti, active: ti + 1 === current, id: String(ids[ti]), url: urls[ti] "
        "|| \"\", title: name || \"\"}));\n"
        "} catch (e) {} });\n"
        "JSON.stringify(out);");
}

// Terminal tabs know themselves whether they are selected, so no index is compared. The title
// falls back from the custom title to the last process and then to "Terminal". Rows are pushed tab
// by tab, so tabs read before an error in the same window are kept.
TEST(TabScriptsList, TerminalText) {
    EXPECT_EQ(TabScripts::list(Family::terminal, "com.apple.Terminal"),
              "const app = Application(\"com.apple.Terminal\"); const out = [];\n"
              "app.windows().forEach((w, wi) => { try {\n"
              "  w.tabs().forEach((t, ti) => { const run = t.processes(); const custom = "
              "t.customTitle();\n"
              "    out.push({window: wi, tab: ti, active: t.selected(), id: t.tty(), title: custom "
              "|| run[run.length - 1] || \"Terminal\"}); });\n"
              "} catch (e) {} });\n"
              "JSON.stringify(out);");
}

// The quote in the identifier must not end the string: evil() has to stay inside the argument of
// Application().
TEST(TabScriptsList, BundleIdentifierIsALiteral) {
    auto script = TabScripts::list(Family::chromium, "x\"); evil(); (\"");
    EXPECT_TRUE(script.starts_with("const app = Application(\"x\\\"); evil(); (\\\"\"); "))
        << script;
}

// Only the two parts of the key vary; the remaining fields are fixed filler that the expected
// scripts don't contain.
TabInfo tab(std::string bundleID, std::string id) {
    return TabInfo{TabKey{std::move(bundleID), std::move(id)}, 1, "t", std::nullopt, 0, 0, false};
}

// Builds the expected Safari script. Both arguments go in unchanged, so url must already be a
// quoted literal. The script counts down over tabs with that address: with n = 1 the first match
// finds left at 1 and lowers it, and the second finds 0 and is selected. A negative n never meets
// 0, so done stays false.
std::string safariText(const std::string& n, const std::string& url) {
    return "const app = Application(\"com.apple.Safari\"); let left = " + n +
           "; let done = false;\n"
           "app.windows().forEach((w) => { if (done) return; const urls = w.tabs.url();\n"
           "  urls.forEach((url, ti) => { if (done || (url || \"\") !== " +
           url +
           ") return;\n"
           "    if (left-- === 0) { w.currentTab = w.tabs[ti]; w.index = 1; done = true; } }); "
           "});\n"
           "done;";
}

// The id is what activate() receives; n and url are the two pieces expected in the script.
struct SafariRow {
    const char* name;
    std::string id;
    std::string n;
    std::string url; // as written into the script
};

class TabScriptsSafariActivate : public ::testing::TestWithParam<SafariRow> {};

TEST_P(TabScriptsSafariActivate, SplitsOffTheLastPieceAsTheCount) {
    const auto& row = GetParam();
    EXPECT_EQ(TabScripts::activate(Family::safari, tab("com.apple.Safari", row.id)),
              safariText(row.n, row.url));
}

// A count that is empty, not a number, followed by other text or too large becomes 0, and its text
// is still cut from the address. One sign is accepted, so "+4" gives 4 and "-1" stays -1, but
// "+-1" gives 0. Without any #, the whole id is taken as the count and the address is empty.
INSTANTIATE_TEST_SUITE_P(
    Ids, TabScriptsSafariActivate,
    ::testing::Values(
        SafariRow{"First", "https://a.com/#0", "0", "\"https://a.com/\""},
        SafariRow{"Second", "https://a.com/#1", "1", "\"https://a.com/\""},
        SafariRow{"Fragment", "https://a.com/p#top#0", "0", "\"https://a.com/p#top\""},
        SafariRow{"EmptyPieces", "https://a.com/##3", "3", "\"https://a.com/#\""},
        SafariRow{"NoAddress", "#2", "2", "\"\""},
        SafariRow{"EmptyCount", "https://a.com/#", "0", "\"https://a.com/\""},
        SafariRow{"CountNotANumber", "https://a.com/#top", "0", "\"https://a.com/\""},
        SafariRow{"CountWithTrailingText", "https://a.com/#2x", "0", "\"https://a.com/\""},
        SafariRow{"CountTooLarge", "u#99999999999999999999", "0", "\"u\""},
        SafariRow{"SignedCount", "u#+4", "4", "\"u\""},
        SafariRow{"NegativeCount", "u#-1", "-1", "\"u\""},
        SafariRow{"DoubleSign", "u#+-1", "0", "\"u\""}, SafariRow{"NoMark", "12", "12", "\"\""},
        SafariRow{"QuoteInAddress", "https://a.com/?q=\"x\\#0", "0",
                  "\"https://a.com/?q=\\\"x\\\\\""}),
    [](const auto& info) { return info.param.name; });

// The ids are turned into strings before indexOf, which compares strictly and would not find the
// text "1234" among numbers. indexOf counts from 0 and activeTabIndex from 1, hence at + 1.
TEST(TabScriptsActivate, ChromiumText) {
    EXPECT_EQ(TabScripts::activate(Family::chromium, tab("com.brave.Browser", "1234")),
              "const app = Application(\"com.brave.Browser\"); let done = false;\n"
              "app.windows().forEach((w) => { if (done) return;\n"
              "  const at = w.tabs.id().map(String).indexOf(\"1234\");\n"
              "  if (at >= 0) { w.activeTabIndex = at + 1; w.index = 1; done = true; } });\n"
              "done;");
}

// A return inside forEach leaves only the current callback, so done is tested in both loops to
// keep later tabs and windows untouched.
TEST(TabScriptsActivate, TerminalText) {
    EXPECT_EQ(TabScripts::activate(Family::terminal, tab("com.apple.Terminal", "/dev/ttys003")),
              "const app = Application(\"com.apple.Terminal\"); let done = false;\n"
              "app.windows().forEach((w) => { if (done) return;\n"
              "  w.tabs().forEach((t) => { if (done || t.tty() !== \"/dev/ttys003\") return;\n"
              "    t.selected = true; w.index = 1; done = true; }); });\n"
              "done;");
}

// Only the fragment holding the id is searched for, as the full texts are compared above.
TEST(TabScriptsActivate, TabIdWithQuoteAndBackslashIsEscaped) {
    auto chromium = TabScripts::activate(Family::chromium, tab("com.google.Chrome", "a\"b\\c"));
    EXPECT_NE(chromium.find("indexOf(\"a\\\"b\\\\c\");"), std::string::npos) << chromium;
    auto terminal = TabScripts::activate(Family::terminal, tab("com.apple.Terminal", "a\"b\\c"));
    EXPECT_NE(terminal.find("t.tty() !== \"a\\\"b\\\\c\") return;"), std::string::npos) << terminal;
}

} // namespace
