/*
 * Lets libxml2 build its usual tree while SAX callbacks note the byte offset of each binding, then
 * edits by splicing the original string; the tree is used for checking and never written out as
 * the result. Parsing keeps the text with its offsets and discards the tree. Cutting and inserting
 * both splice first, then parse the old and new texts afresh and compare the two trees with blank
 * text dropped, giving nullopt on a difference. Offsets hold only for the text they were parsed
 * from, so an edited text has to be parsed again before the next edit. The switcher key test at
 * the end is plain string matching and shares no state with the rest.
 */
#include "X11/OpenboxKeybinds.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <set>

namespace ferrow::platform::x11 {
namespace {

struct DocDeleter {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using Doc = std::unique_ptr<xmlDoc, DocDeleter>;

bool named(const xmlChar* name, const char* wanted) {
    return xmlStrcmp(name, reinterpret_cast<const xmlChar*>(wanted)) == 0;
}

// A tree of the text, with the byte ranges the parser reported for the bindings.
struct Parsed {
    Doc doc;
    // Runs parallel to `nodes`: the same index names a binding's byte range here and its element
    // there.
    std::vector<OpenboxKeybinds::Keybind> keybinds;
    // Borrowed from `doc`: they survive a move of the Doc but dangle once the tree is freed.
    std::vector<xmlNode*> nodes;
    std::size_t keyboardEnd = 0;
    bool hasKeyboard = false;
    bool keyboardIsEmpty = false;
};

struct ParseState {
    std::string_view text;
    Parsed parsed;
    // The element names open at the parser's position, root first.
    std::vector<std::string> open;
    // The offset of each open element's '<', pushed and popped in step with `open`.
    std::vector<std::size_t> starts;
};

// The callbacks receive the parser context itself as their argument, and parseText hangs the
// ParseState on its `_private` field.
ParseState* stateOf(void* context) {
    return static_cast<ParseState*>(static_cast<xmlParserCtxt*>(context)->_private);
}

// The parser stands on the start tag's closing '>' (or "/>"): its '<' is the last one before,
// since '<' cannot appear inside a tag.
std::size_t tagStart(std::string_view text, std::size_t position) {
    const auto found = text.rfind('<', std::min(position, text.size() - 1));
    return found == std::string_view::npos ? 0 : found;
}

void startElement(void* context, const xmlChar* localName, const xmlChar* prefix,
                  const xmlChar* uri, int namespaceCount, const xmlChar** namespaces,
                  int attributeCount, int defaultedCount, const xmlChar** attributes) {
    // The default handler still has to run, or no tree would be built to compare later.
    xmlSAX2StartElementNs(context, localName, prefix, uri, namespaceCount, namespaces,
                          attributeCount, defaultedCount, attributes);
    auto* state = stateOf(context);
    const auto consumed = xmlByteConsumed(static_cast<xmlParserCtxt*>(context));
    state->open.emplace_back(reinterpret_cast<const char*>(localName));
    // A failed position is negative. Something is pushed even then, so that both stacks keep the
    // same height for endElement to pop.
    state->starts.push_back(consumed < 0 ? 0 : tagStart(state->text, std::size_t(consumed)));
}

void endElement(void* context, const xmlChar* localName, const xmlChar* prefix,
                const xmlChar* uri) {
    auto* parser = static_cast<xmlParserCtxt*>(context);
    auto* state = stateOf(context);
    // By now the parser has passed the closing '>', so this is the offset just after the element.
    const auto consumed = xmlByteConsumed(parser);
    const auto depth = state->open.size();
    // Depth 2 means a direct child of the root; a "keyboard" nested any deeper is ignored.
    if (consumed >= 0 && depth >= 2 && state->open[depth - 1] == "keyboard" && depth == 2) {
        state->parsed.hasKeyboard = true;
        const auto end = std::size_t(consumed);
        const auto start = tagStart(state->text, end - 1);
        // In `<a><keyboard/></a>` the last '<' before the end is at 3, where the element itself
        // began, so there is no closing tag to insert before. In `<a><keyboard></keyboard></a>` it
        // is at 13 and the two differ.
        state->parsed.keyboardIsEmpty = start == state->starts.back();
        state->parsed.keyboardEnd = start;
    } else if (consumed >= 0 && depth == 3 && state->open[1] == "keyboard" &&
               named(localName, "keybind")) {
        OpenboxKeybinds::Keybind keybind;
        keybind.begin = state->starts.back();
        keybind.end = std::size_t(consumed);
        // `parser->node` is this element only until the default end handler pops it, hence that
        // call comes last. A binding without a key attribute is still recorded, with an empty key,
        // so indices keep matching the file.
        if (auto* key = xmlGetProp(parser->node, reinterpret_cast<const xmlChar*>("key"))) {
            keybind.key = reinterpret_cast<const char*>(key);
            xmlFree(key);
        }
        state->parsed.keybinds.push_back(keybind);
        state->parsed.nodes.push_back(parser->node);
    }
    state->open.pop_back();
    state->starts.pop_back();
    xmlSAX2EndElementNs(context, localName, prefix, uri);
}

// Leaves '\n' out because the line searches stop there; '\r' counts as blank so that CRLF lines
// are recognised too.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// Where the line begins when only blanks come before `position` on it.
std::optional<std::size_t> lineStart(std::string_view text, std::size_t position) {
    auto at = position;
    while (at > 0 && isBlank(text[at - 1]))
        --at;
    if (at == 0 || text[at - 1] == '\n')
        return at;
    return std::nullopt;
}

std::size_t lineStartBefore(std::string_view text, std::size_t position) {
    return lineStart(text, position).value_or(position);
}

// Just past the line's end when only blanks come after `position` on it.
std::optional<std::size_t> lineEnd(std::string_view text, std::size_t position) {
    auto at = position;
    while (at < text.size() && isBlank(text[at]))
        ++at;
    if (at == text.size())
        return at;
    if (text[at] == '\n')
        return at + 1;
    return std::nullopt;
}

bool onlyBlanks(std::string_view text) {
    return std::ranges::all_of(text, [](char c) { return isBlank(c) || c == '\n'; });
}

std::optional<Parsed> parseText(std::string_view text) {
    static const bool initialised = [] {
        xmlInitParser();
        return true;
    }();
    (void)initialised;
    // The parser takes the size as an int, so a longer text is refused before the cast could
    // truncate it.
    if (text.size() > std::size_t(INT32_MAX))
        return std::nullopt;
    std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> parser(
        xmlCreateMemoryParserCtxt(text.data(), static_cast<int>(text.size())), xmlFreeParserCtxt);
    if (!parser)
        return std::nullopt;
    xmlCtxtUseOptions(parser.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    ParseState state;
    state.text = text;
    // `state` is a local, which is enough because the callbacks run only inside xmlParseDocument
    // below.
    parser->_private = &state;
    parser->sax->startElementNs = startElement;
    parser->sax->endElementNs = endElement;
    const int result = xmlParseDocument(parser.get());
    // Freeing the parser context does not free its document, so the tree gets an owner before any
    // return, also when the text is malformed.
    Doc doc(parser->myDoc);
    parser->myDoc = nullptr;
    // Bytes and positions agree only when the parser read the text as it is (UTF-8).
    const bool converted = parser->input && parser->input->buf && parser->input->buf->encoder;
    if (result != 0 || !parser->wellFormed || !doc || converted || !state.parsed.hasKeyboard)
        return std::nullopt;
    auto parsed = std::move(state.parsed);
    parsed.doc = std::move(doc);
    for (auto& keybind : parsed.keybinds)
        keybind.indentBegin = lineStartBefore(text, keybind.begin);
    return parsed;
}

// The tree without the blanks between elements, for comparing two versions of a file.
std::string dump(xmlDoc* doc) {
    // Serialises the tree as it stands; dumpWithout has already removed the blanks by the time it
    // calls this.
    xmlChar* bytes = nullptr;
    int size = 0;
    xmlDocDumpMemory(doc, &bytes, &size);
    std::string text(reinterpret_cast<const char*>(bytes), size > 0 ? std::size_t(size) : 0);
    xmlFree(bytes);
    return text;
}

// Blanks only tell layout apart; the comparison is of everything else.
void dropBlankText(xmlNode* node) {
    for (auto* child = node->children; child;) {
        // Read before the child may be freed, since its links go with it.
        auto* next = child->next;
        if (child->type == XML_TEXT_NODE && xmlIsBlankNode(child)) {
            xmlUnlinkNode(child);
            xmlFreeNode(child);
        } else if (child->type == XML_ELEMENT_NODE) {
            dropBlankText(child);
        }
        child = next;
    }
}

// Consumes the tree: the removed nodes are freed and their entries in `nodes` dangle, so each
// Parsed is passed here once. The set keeps a repeated index from freeing a node twice.
std::string dumpWithout(Parsed& parsed, const std::set<std::size_t>& indices) {
    for (auto index : indices) {
        xmlUnlinkNode(parsed.nodes[index]);
        xmlFreeNode(parsed.nodes[index]);
    }
    dropBlankText(xmlDocGetRootElement(parsed.doc.get()));
    return dump(parsed.doc.get());
}

std::string lower(std::string_view text) {
    std::string result(text);
    // The cast to unsigned char matters: tolower is undefined for the negative values a plain char
    // may hold.
    for (auto& c : result)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

} // namespace

std::optional<OpenboxKeybinds> OpenboxKeybinds::parse(std::string_view text) {
    auto parsed = parseText(text);
    if (!parsed)
        return std::nullopt;
    OpenboxKeybinds keybinds;
    keybinds.text_ = std::string(text);
    keybinds.keybinds_ = std::move(parsed->keybinds);
    // npos marks a self-closing keyboard element, and `with` refuses to insert into one.
    keybinds.keyboardEnd_ = parsed->keyboardIsEmpty ? std::string::npos : parsed->keyboardEnd;
    keybinds.keyboardEndLine_ =
        parsed->keyboardIsEmpty ? std::string::npos : lineStartBefore(text, parsed->keyboardEnd);
    return keybinds;
}

std::optional<OpenboxKeybinds::Cut>
OpenboxKeybinds::without(const std::vector<std::size_t>& indices) const {
    // The set sorts the indices and drops duplicates, which the single forward pass below relies
    // on; its largest element is then enough for the range check.
    const std::set<std::size_t> removed(indices.begin(), indices.end());
    if (removed.empty() || *removed.rbegin() >= keybinds_.size())
        return std::nullopt;
    Cut cut;
    std::size_t from = 0;
    std::size_t cutBefore = 0;
    for (auto it = removed.begin(); it != removed.end();) {
        const auto first = *it;
        auto last = first;
        // Extends the run while the next index follows directly and only blanks or newlines lie
        // between. A comment between two bindings ends the run, so it stays in the file and they
        // become two pieces.
        for (++it; it != removed.end() && *it == last + 1 &&
                   onlyBlanks(std::string_view(text_).substr(
                       keybinds_[last].end, keybinds_[*it].begin - keybinds_[last].end));
             ++it)
            last = *it;
        auto begin = keybinds_[first].begin;
        auto end = keybinds_[last].end;
        // Whole lines go only if both sides are blank; otherwise just the element's own bytes are
        // cut and whatever shares its line remains.
        if (auto start = lineStart(text_, begin))
            if (auto stop = lineEnd(text_, end)) {
                begin = *start;
                end = *stop;
            }
        // Subtracting what was cut earlier turns an old index into one among the bindings left.
        // Cutting 1, 2 and 4 of five, with 1 and 2 adjacent, gives the pieces `before` 1 and then
        // 4 - 2 = 2, which is the number left and so means after the last.
        Piece piece{{}, first - cutBefore, text_.substr(begin, end - begin)};
        for (auto index = first; index <= last; ++index)
            piece.keys.push_back(keybinds_[index].key);
        cutBefore += last - first + 1;
        cut.text.append(text_, from, begin - from);
        from = end;
        cut.pieces.push_back(std::move(piece));
    }
    cut.text.append(text_, from, std::string::npos);

    // The cut must be exactly the bindings: the rest of the tree is unchanged.
    auto before = parseText(text_);
    auto after = parseText(cut.text);
    if (!before || !after || after->keybinds.size() + removed.size() != keybinds_.size() ||
        dumpWithout(*before, removed) != dumpWithout(*after, {}))
        return std::nullopt;
    return cut;
}

std::optional<std::string> OpenboxKeybinds::with(const std::vector<Piece>& insertions) const {
    if (insertions.empty())
        return text_;
    if (keyboardEnd_ == std::string::npos)
        return std::nullopt;
    // Positions in the text, stable for equal ones.
    std::vector<std::pair<std::size_t, std::size_t>> places; // (offset, insertion index)
    for (std::size_t i = 0; i < insertions.size(); ++i) {
        const auto before = insertions[i].before;
        if (before > keybinds_.size())
            return std::nullopt;
        // Text that ends in a newline brings its own indentation, so it goes in at the start of
        // the target's line; placed at the '<' it would land behind the existing indentation.
        const bool wholeLines = insertions[i].text.ends_with('\n');
        if (before == keybinds_.size())
            places.emplace_back(wholeLines ? keyboardEndLine_ : keyboardEnd_, i);
        else
            places.emplace_back(
                wholeLines ? keybinds_[before].indentBegin : keybinds_[before].begin, i);
    }
    // Splicing runs forward through the text, so offsets must ascend; stability keeps pieces for
    // the same offset in the caller's order.
    std::stable_sort(places.begin(), places.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string result;
    std::size_t from = 0;
    for (const auto& [offset, index] : places) {
        result.append(text_, from, offset - from);
        result += insertions[index].text;
        from = offset;
    }
    result.append(text_, from, std::string::npos);

    // Each insertion must be one whole binding, and nothing else may change.
    auto before = parseText(text_);
    auto after = parseText(result);
    std::size_t count = 0;
    // A piece may hold several bindings, so keys are counted rather than pieces.
    for (const auto& insertion : insertions)
        count += insertion.keys.size();
    if (!before || !after || after->keybinds.size() != keybinds_.size() + count)
        return std::nullopt;
    // In the new file each insertion comes right before the original binding it was put before.
    std::set<std::size_t> added;
    // `at` walks the bindings of the new file. With two originals and a two-key piece before 1,
    // original 0 takes index 0, the piece takes 1 and 2, and original 1 takes 3; removing 1 and 2
    // must give back the old tree.
    std::size_t at = 0;
    for (std::size_t original = 0; original <= keybinds_.size(); ++original) {
        for (const auto& insertion : insertions)
            if (insertion.before == original)
                for (std::size_t k = 0; k < insertion.keys.size(); ++k)
                    added.insert(at++);
        ++at;
    }
    if (dumpWithout(*after, added) != dumpWithout(*before, {}))
        return std::nullopt;
    return result;
}

bool isSwitcherKey(std::string_view key, int hotKey) {
    if (hotKey != 1 && hotKey != 2)
        return false;
    // Modifiers, each followed by '-', then the key's name.
    std::vector<std::string> parts;
    std::size_t from = 0;
    while (true) {
        const auto dash = key.find('-', from);
        // A dash at the very end is the key's name, not a separator: "A--" splits into the
        // modifier "a" and the name "-".
        if (dash == std::string_view::npos || dash + 1 == key.size()) {
            parts.push_back(lower(key.substr(from)));
            break;
        }
        parts.push_back(lower(key.substr(from, dash - from)));
        from = dash + 1;
    }
    const auto name = parts.back();
    parts.pop_back();
    bool alt = false;
    bool shift = false;
    // Any other modifier rules the key out, so "C-A-Tab" does not match; repeating an accepted one
    // changes nothing.
    for (const auto& modifier : parts) {
        if (modifier == "a" || modifier == "mod1")
            alt = true;
        else if (modifier == "s" || modifier == "shift")
            shift = true;
        else
            return false;
    }
    if (!alt)
        return false;
    const bool tabOrGrave = name == "tab" || name == "grave";
    if (hotKey == 1)
        return !shift && tabOrGrave;
    // Shift with Tab commonly produces the keysym ISO_Left_Tab in X, so that name is accepted as
    // well, but still only with Shift written out.
    return (shift && tabOrGrave) || (shift && name == "iso_left_tab");
}

} // namespace ferrow::platform::x11
