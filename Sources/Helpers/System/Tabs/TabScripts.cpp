/*
 * Builds the JavaScript source that lists an app's tabs or brings one of them to the front. Each
 * script opens with header(), which binds `app` to the bundle identifier, and ends in an
 * expression whose value is the script's result: the listing as JSON text, or `done`, which tells
 * whether the tab was found. Nothing is kept between calls, and running the script is left to the
 * caller.
 */
#include "Helpers/System/Tabs/TabScripts.h"

#include <charconv>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

namespace ferrow {

namespace {

std::string header(std::string_view bundleID) {
    return "const app = Application(" + TabScripts::literal(bundleID) + ");";
}

// "+7" and "-1" read as numbers too; anything else that is not all digits does not.
std::int64_t occurrence(std::string_view piece) {
    // from_chars accepts a minus but no plus, so one plus is dropped first. "+-1" keeps its plus
    // and therefore fails instead of reading as -1.
    if (piece.starts_with('+') && piece.size() > 1 && piece[1] != '-')
        piece.remove_prefix(1);
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // Empty, partly read ("7x") and overflowing pieces all count as 0, which picks the first tab
    // with the address.
    if (piece.empty() || error != std::errc() || end != piece.data() + piece.size())
        return 0;
    return value;
}

std::string safariActivate(const TabInfo& tab) {
    // The id is the address, "#" and how many earlier tabs showed that address; the address may
    // hold "#" itself, so only the last piece is the count.
    const auto& id = tab.key.id;
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    // "p#x#2" splits into "p", "x" and "2", giving the address "p#x" and the count 2. An id
    // without "#" is a single piece and leaves the address empty.
    for (;;) {
        auto mark = id.find('#', start);
        pieces.emplace_back(std::string_view(id).substr(start, mark - start));
        if (mark == std::string::npos)
            break;
        start = mark + 1;
    }
    auto n = occurrence(pieces.back());
    std::string url;
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        if (i > 0)
            url += '#';
        url += pieces[i];
    }
    // The count runs across all windows: with 2, two matching tabs take `left` down to 0 and the
    // third is chosen. A negative count never meets 0, so no tab is chosen and `done` stays false.
    return header(tab.key.bundleID) + " let left = " + std::to_string(n) +
           "; let done = false;\n"
           "app.windows().forEach((w) => { if (done) return; const urls = w.tabs.url();\n"
           "  urls.forEach((url, ti) => { if (done || (url || \"\") !== " +
           TabScripts::literal(url) +
           ") return;\n"
           "    if (left-- === 0) { w.currentTab = w.tabs[ti]; w.index = 1; done = true; } }); "
           "});\n"
           "done;";
}

} // namespace

std::string TabScripts::literal(std::string_view value) {
    std::string encoded;
    try {
        encoded = nlohmann::json(value).dump();
    } catch (const nlohmann::json::exception&) {
        return "\"\"";
    }
    // Line and paragraph separators are legal in JSON strings but ended string literals in older
    // JavaScript, so they are written as escapes, which both read the same.
    std::string out;
    out.reserve(encoded.size());
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        // Both separators take three bytes in UTF-8, E2 80 A8 and E2 80 A9, and dump() leaves them
        // raw. `i += 2` passes two of the bytes and the loop's own step the third.
        if (encoded.compare(i, 2, "\xE2\x80") == 0 && i + 2 < encoded.size() &&
            (encoded[i + 2] == '\xA8' || encoded[i + 2] == '\xA9')) {
            out += encoded[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            out += encoded[i];
        }
    }
    return out;
}

// Rows number windows and tabs from 0, while the browsers count the current tab from 1, hence `ti
// + 1 === current`. Each window has its own try, so one that fails does not cost the rows of the
// others.
std::string TabScripts::list(ScriptTabProvider::Family family, std::string_view bundleID) {
    auto text = header(bundleID) + " const out = [];\n";
    switch (family) {
    case ScriptTabProvider::Family::safari:
        text += "app.windows().forEach((w, wi) => { try {\n"
                "  const current = w.currentTab().index(); const urls = w.tabs.url(); const names "
                "= w.tabs.name();\n"
                "  names.forEach((name, ti) => out.push(\n"
                "    {window: wi, tab: ti, active: ti + 1 === current, url: urls[ti] || \"\", "
                "title: name || \"\"}));\n"
                "} catch (e) {} });\n";
        break;
    case ScriptTabProvider::Family::chromium:
        text += "app.windows().forEach((w, wi) => { try {\n"
                "  const current = w.activeTabIndex(); const ids = w.tabs.id();\n"
                "  const urls = w.tabs.url(); const names = w.tabs.title();\n"
                "  names.forEach((name, ti) => out.push(\n"
                "    {window: wi, tab: ti, active: ti + 1 === current, id: String(ids[ti]), url: "
                "urls[ti] || \"\", title: name || \"\"}));\n"
                "} catch (e) {} });\n";
        break;
    case ScriptTabProvider::Family::terminal:
        // The tty serves as the id. The title falls back from the custom title to the last process
        // of the tab, then to "Terminal".
        text += "app.windows().forEach((w, wi) => { try {\n"
                "  w.tabs().forEach((t, ti) => { const run = t.processes(); const custom = "
                "t.customTitle();\n"
                "    out.push({window: wi, tab: ti, active: t.selected(), id: t.tty(), title: "
                "custom || run[run.length - 1] || \"Terminal\"}); });\n"
                "} catch (e) {} });\n";
        break;
    }
    return text + "JSON.stringify(out);";
}

std::string TabScripts::activate(ScriptTabProvider::Family family, const TabInfo& tab) {
    switch (family) {
    case ScriptTabProvider::Family::safari:
        return safariActivate(tab);
    case ScriptTabProvider::Family::chromium:
        // Ids are compared as strings because indexOf does not convert and the literal is a
        // string; list() applies the same String(). A match at position 2 sets activeTabIndex to
        // 3.
        return header(tab.key.bundleID) +
               " let done = false;\n"
               "app.windows().forEach((w) => { if (done) return;\n"
               "  const at = w.tabs.id().map(String).indexOf(" +
               literal(tab.key.id) +
               ");\n"
               "  if (at >= 0) { w.activeTabIndex = at + 1; w.index = 1; done = true; } });\n"
               "done;";
    case ScriptTabProvider::Family::terminal:
        return header(tab.key.bundleID) +
               " let done = false;\n"
               "app.windows().forEach((w) => { if (done) return;\n"
               "  w.tabs().forEach((t) => { if (done || t.tty() !== " +
               literal(tab.key.id) +
               ") return;\n"
               "    t.selected = true; w.index = 1; done = true; }); });\n"
               "done;";
    }
    // Reached only with a value outside the enumerators; the script is then empty.
    return {};
}

} // namespace ferrow
