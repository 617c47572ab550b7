// openbox's key bindings found in the file's own text: which keys stand for the system
// switcher, and cutting them out and putting them back keeps every other byte.
#include "X11/OpenboxKeybinds.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace ferrow::platform::x11 {
namespace {

// At most one of the two flags is true for a key; both are false for a key that must be left to
// openbox.
struct KeyRow {
    const char* key;
    bool first;  // hot key 1: Alt with Tab or grave
    bool second; // hot key 2: their Shift forms
};

void PrintTo(const KeyRow& row, std::ostream* out) {
    *out << row.key;
}

class OpenboxSwitcherKey : public ::testing::TestWithParam<KeyRow> {};

// Both hot keys are asked about every key, so a Shift form taken for the plain one fails too.
TEST_P(OpenboxSwitcherKey, NamesExactlyTheSwitcherCombinations) {
    const auto& row = GetParam();
    EXPECT_EQ(isSwitcherKey(row.key, 1), row.first);
    EXPECT_EQ(isSwitcherKey(row.key, 2), row.second);
    // Only 1 and 2 stand for the switcher; another number matches no key at all.
    EXPECT_FALSE(isSwitcherKey(row.key, 3));
}

// The matching rows vary the spelling: Mod1 for A, lower case, either order of the modifiers, and
// ISO_Left_Tab, which X keymaps commonly give for Shift with Tab. The others add Control or Super,
// lack Alt, name another key, or are incomplete or empty.
INSTANTIATE_TEST_SUITE_P(
    Keys, OpenboxSwitcherKey,
    ::testing::Values(KeyRow{"A-Tab", true, false}, KeyRow{"Mod1-Tab", true, false},
                      KeyRow{"a-tab", true, false}, KeyRow{"A-grave", true, false},
                      KeyRow{"A-S-Tab", false, true}, KeyRow{"S-A-Tab", false, true},
                      KeyRow{"A-S-grave", false, true}, KeyRow{"A-S-ISO_Left_Tab", false, true},
                      KeyRow{"C-A-Tab", false, false}, KeyRow{"W-Tab", false, false},
                      KeyRow{"A-W-Tab", false, false}, KeyRow{"A-F4", false, false},
                      KeyRow{"Tab", false, false}, KeyRow{"A-", false, false},
                      KeyRow{"", false, false}));

// A user's file with what a hand-edited file holds: comments, a CDATA section naming the
// closing tag, a '>' in an attribute, a binding sharing its line, CRLF line ends, no final
// newline.
const std::string awkward =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<!-- mine -->\r\n"
    "<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\r\n"
    "  <keyboard>\r\n"
    "    <keybind key=\"A-F4\"><action name=\"Close\"/></keybind>\r\n"
    "    <keybind key=\"A-Tab\" note=\"a > b\">\r\n"
    "      <action name=\"Execute\"><command><![CDATA[echo </keybind>]]></command></action>\r\n"
    "    </keybind>\r\n"
    "    <keybind key=\"W-Tab\"><action name=\"NextWindow\"/></keybind> <!-- super -->\r\n"
    "    <keybind key=\"A-S-Tab\"/><keybind key=\"A-grave\"><action name=\"NextWindow\"/>"
    "</keybind>\r\n"
    "  </keyboard>\r\n"
    "</openbox_config>";

// If openbox's file is not installed this returns an empty string, and the test using it stops
// where it parses the text.
std::string systemFile() {
    std::ifstream file("/etc/xdg/openbox/rc.xml", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The keys come in the order of the bindings, so a comparison checks the order as well.
std::vector<std::string> keysOf(const OpenboxKeybinds& keybinds) {
    std::vector<std::string> keys;
    for (const auto& keybind : keybinds.keybinds())
        keys.push_back(keybind.key);
    return keys;
}

TEST(OpenboxKeybinds, FindsTheKeyboardsOwnBindingsOnly) {
    auto keybinds = OpenboxKeybinds::parse(awkward);
    ASSERT_TRUE(keybinds);
    EXPECT_EQ(keysOf(*keybinds),
              (std::vector<std::string>{"A-F4", "A-Tab", "W-Tab", "A-S-Tab", "A-grave"}));
    // A reference into the parsed object, which has to stay alive while it is used.
    const auto& alt = keybinds->keybinds()[1];
    // begin is the offset of the opening '<' and end lies one past the closing '>'. With the ten
    // characters of "</keybind>", end - 10 is where the closing tag starts.
    EXPECT_EQ(awkward.substr(alt.begin, 8), "<keybind");
    EXPECT_EQ(awkward.substr(alt.end - 10, 10), "</keybind>");

    // A binding in a chain or in a menu is no grab of the keyboard's.
    const std::string nested = "<openbox_config><keyboard><keybind key=\"C-a\">"
                               "<keybind key=\"A-Tab\"/></keybind></keyboard>"
                               "<menu><keybind key=\"A-Tab\"/></menu></openbox_config>";
    auto chain = OpenboxKeybinds::parse(nested);
    ASSERT_TRUE(chain);
    // Only the outer binding of the chain counts. The inner A-Tab is a later step after C-a, and
    // the one in the menu is outside the keyboard.
    EXPECT_EQ(keysOf(*chain), std::vector<std::string>{"C-a"});
}

// Both texts go through the whole round: parse, cut the switcher's bindings, parse the result, put
// the pieces back. The awkward one tests the syntax, the installed one the real layout.
TEST(OpenboxKeybinds, CuttingAndPuttingBackKeepsEveryOtherByte) {
    for (const auto& text : {awkward, systemFile()}) {
        auto keybinds = OpenboxKeybinds::parse(text);
        ASSERT_TRUE(keybinds);
        // Indices into the list of bindings, in ascending order. For the awkward text they are 1,
        // 3 and 4.
        std::vector<std::size_t> cut;
        for (std::size_t i = 0; i < keybinds->keybinds().size(); ++i)
            if (isSwitcherKey(keybinds->keybinds()[i].key, 1) ||
                isSwitcherKey(keybinds->keybinds()[i].key, 2))
                cut.push_back(i);
        ASSERT_GE(cut.size(), 2u);
        auto without = keybinds->without(cut);
        ASSERT_TRUE(without);

        // Exactly the pieces are gone, and they hold exactly the cut bindings.
        std::string expected = text;
        std::vector<std::string> keys;
        // From the last piece to the first, each time erasing the last match, so a piece whose
        // text also occurs earlier in the file is not taken from the wrong place.
        for (auto piece = without->pieces.rbegin(); piece != without->pieces.rend(); ++piece) {
            const auto at = expected.rfind(piece->text);
            ASSERT_NE(at, std::string::npos);
            expected.erase(at, piece->text.size());
            // A piece can hold more than one binding. Its keys go to the front as a block, which
            // turns the backward walk into file order again.
            keys.insert(keys.begin(), piece->keys.begin(), piece->keys.end());
        }
        EXPECT_EQ(without->text, expected);
        std::vector<std::string> wanted;
        for (auto index : cut)
            wanted.push_back(keybinds->keybinds()[index].key);
        EXPECT_EQ(keys, wanted);

        // The cut text needs a parse of its own, since the offsets in keybinds belong to the uncut
        // one.
        auto rest = OpenboxKeybinds::parse(without->text);
        ASSERT_TRUE(rest);
        for (const auto& keybind : rest->keybinds())
            EXPECT_FALSE(isSwitcherKey(keybind.key, 1) || isSwitcherKey(keybind.key, 2))
                << keybind.key;
        // The pieces are put back through rest, not keybinds, because their positions count the
        // bindings that remain after the cut.
        auto restored = rest->with(without->pieces);
        ASSERT_TRUE(restored);
        EXPECT_EQ(*restored, text);
    }
}

TEST(OpenboxKeybinds, AWholeLineGoesWithItsBindingAndASharedLineStays) {
    auto keybinds = OpenboxKeybinds::parse(awkward);
    ASSERT_TRUE(keybinds);
    // Index 1 is A-Tab, which fills three lines of its own; index 3 is A-S-Tab, which shares its
    // line with A-grave.
    auto cut = keybinds->without({1, 3});
    ASSERT_TRUE(cut);
    const auto& without = cut->text;
    // This attribute occurs only in A-Tab's opening tag.
    EXPECT_EQ(without.find("note="), std::string::npos);
    // The line end and the indent stand directly before W-Tab, so the lines of A-Tab have left
    // neither a blank line nor stray spaces.
    EXPECT_NE(without.find("\r\n    <keybind key=\"W-Tab\">"), std::string::npos);
    EXPECT_NE(without.find("\r\n    <keybind key=\"A-grave\">"), std::string::npos)
        << "the neighbour on the shared line keeps its place";
    ASSERT_EQ(cut->pieces.size(), 2u);
    // From the shared line only the element itself is taken, without the indent or the line end.
    EXPECT_EQ(cut->pieces[1].text, "<keybind key=\"A-S-Tab\"/>");
    // Counted in the text after the cut: A-F4 and W-Tab remain before it. In the uncut text it was
    // 3, as A-Tab still stood between them.
    EXPECT_EQ(cut->pieces[1].before, 2u);
}

TEST(OpenboxKeybinds, PutsBackAfterTheLastBindingAndNeverIntoAnotherElement) {
    const std::string text = "<openbox_config>\n  <keyboard>\n    <keybind key=\"A-F4\"/>\n"
                             "  </keyboard>\n</openbox_config>\n";
    auto keybinds = OpenboxKeybinds::parse(text);
    ASSERT_TRUE(keybinds);
    // There is one binding, so position 1 means behind the last one, which is the highest position
    // allowed. Position 2 is refused in the rows below.
    auto restored = keybinds->with({{{"A-Tab"}, 1, "    <keybind key=\"A-Tab\"/>\n"}});
    ASSERT_TRUE(restored);
    EXPECT_EQ(*restored, "<openbox_config>\n  <keyboard>\n    <keybind key=\"A-F4\"/>\n"
                         "    <keybind key=\"A-Tab\"/>\n  </keyboard>\n</openbox_config>\n");
    // A record's text that is not one whole binding is refused.
    for (const auto& piece : std::vector<OpenboxKeybinds::Piece>{
             {{"A-Tab"}, 0, "<keybind key=\"A-Tab\">"},
             {{"A-Tab"}, 0, "</keyboard><keyboard>"},
             {{"A-Tab"}, 0, "<mouse/>"},
             {{"A-Tab"}, 0, "<keybind key=\"A-Tab\"/><keybind key=\"A-grave\"/>"},
             {{"A-Tab"}, 2, "<keybind key=\"A-Tab\"/>"}})
        EXPECT_FALSE(keybinds->with({piece})) << piece.text;
}

// Some of these texts may be parsed or refused, and the loop accepts both. If bindings are found,
// cutting them all has to fail. In the last row the binding comes out of an entity, so the
// keyboard element's own text holds only the reference.
TEST(OpenboxKeybinds, TextThatIsNoOpenboxConfigurationIsNotRead) {
    for (const char* text :
         {"", "not xml", "<openbox_config><keyboard></openbox_config>",
          "<openbox_config><mouse/></openbox_config>", "<openbox_config><keyboard/>",
          "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><openbox_config><keyboard>"
          "<keybind key=\"A-Tab\"/></keyboard></openbox_config>",
          "<!DOCTYPE x [<!ENTITY e \"<keybind key='A-Tab'/>\">]><openbox_config><keyboard>&e;"
          "</keyboard></openbox_config>"}) {
        auto keybinds = OpenboxKeybinds::parse(text);
        if (keybinds) {
            // Read at all, it must never be cut wrongly.
            std::vector<std::size_t> all;
            for (std::size_t i = 0; i < keybinds->keybinds().size(); ++i)
                all.push_back(i);
            // Without bindings there is nothing to cut, and the check does not apply.
            if (!all.empty()) {
                EXPECT_FALSE(keybinds->without(all)) << text;
            }
        }
    }
    // The loop would also accept these three being parsed without bindings, so their refusal is
    // required separately.
    EXPECT_FALSE(OpenboxKeybinds::parse("not xml"));
    EXPECT_FALSE(OpenboxKeybinds::parse("<openbox_config><keyboard></openbox_config>"));
    EXPECT_FALSE(OpenboxKeybinds::parse("<openbox_config><mouse/></openbox_config>"));
}

} // namespace
} // namespace ferrow::platform::x11
