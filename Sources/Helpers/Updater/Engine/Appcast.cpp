/*
 * Reads an XML feed as a stream of parser callbacks and keeps the items that carry a version and a
 * complete enclosure. Appcast::parse hooks a FeedReader up to the libxml2 parser, whose start,
 * character and end callbacks share the reader's depth, item and field state. Depth picks the
 * meaning of an element: the root is 1, a channel 2, an item 3 and its direct children 4. Child
 * values gather in the reader until the item closes, when endItem keeps or drops the whole. The
 * same callbacks turn publication dates into points in time through parseRFC822Date.
 */
#include "Helpers/Updater/Engine/Appcast.h"
#include "Helpers/Updater/Engine/EngineText.h"

#include "Foundation/CivilDays.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <memory>

namespace palem::engine {

namespace {

using ferrow::platform::Date;

// libxml2 passes null for an absent prefix or namespace; it reads as empty text here, so
// comparisons need no null check of their own.
std::string_view view(const xmlChar* text) {
    return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

// The whole text must be the number: "12" gives 12, while "12x", " 12", "+12" and a value too
// large for the type all give nothing.
template <typename Number> std::optional<Number> number(std::string_view text) {
    Number value{};
    auto [rest, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || rest != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The item fields read from the text of a child element.
enum class Field { none, version, shortVersion, minimumSystem, phasedInterval, pubDate };

// The caller says whether the element is in the appcast namespace. The four names tested first
// count only there, and pubDate only outside it, so an equal name from the wrong side yields none
// and is ignored.
Field fieldOf(std::string_view local, bool ours) {
    if (ours) {
        if (local == "version")
            return Field::version;
        if (local == "shortVersionString")
            return Field::shortVersion;
        if (local == "minimumSystemVersion")
            return Field::minimumSystem;
        if (local == "phasedRolloutInterval")
            return Field::phasedInterval;
    } else if (local == "pubDate") {
        return Field::pubDate;
    }
    return Field::none;
}

// Reads the feed as the parser reports it, without building a tree: rss, its channels, their
// items, and of each item the direct children that matter.
struct FeedReader {
    xmlParserCtxtPtr context = nullptr;
    Appcast appcast;
    bool declaresDocumentType = false;
    bool notRSS = false;
    int depth = 0; // of the element being read; the root is 1
    bool inChannel = false;
    bool inItem = false;
    Field field = Field::none;
    // Depth at which the current field opened, so that the end of a nested element is not taken
    // for the end of the field.
    int fieldDepth = 0;
    std::string text;
    std::optional<MachineVersion> version;
    AppcastItem item;
    bool hasEnclosure = false;
    // Enclosure attributes as written; each stays empty when absent, which is what endItem tests.
    std::optional<std::string> url, length, signature;

    // Clears whatever the previous item left, since an item that was dropped or incomplete would
    // otherwise lend its values to the next one.
    void startItem() {
        inItem = true;
        version.reset();
        item = AppcastItem{};
        hasEnclosure = false;
        url.reset();
        length.reset();
        signature.reset();
    }

    // Decides at the closing tag because the children may come in any order. Version, enclosure,
    // URL, positive length and signature are required; an item lacking one is dropped without
    // failing the feed.
    void endItem() {
        inItem = false;
        // A missing or unreadable length becomes 0 and so falls to the same test as a zero or
        // negative one.
        std::int64_t bytes = length ? number<std::int64_t>(*length).value_or(0) : 0;
        if (!version || !hasEnclosure || !url || bytes <= 0 || !signature)
            return;
        item.version = std::move(*version);
        // The text comes from item.version, as the local version has just been moved from.
        if (item.displayVersion.empty())
            item.displayVersion = item.version.text();
        item.enclosureURL = std::move(*url);
        item.enclosureLength = bytes;
        item.edSignature = std::move(*signature);
        appcast.items.push_back(std::move(item));
    }

    // Stores the gathered text in the item and leaves the reader with no field open. When a text
    // field is repeated within an item, the later value replaces the earlier one, unlike
    // enclosures, where the first is kept.
    void endField() {
        auto value = trimmed(text);
        switch (field) {
        case Field::version:
            version = MachineVersion::parse(value);
            break;
        case Field::shortVersion:
            item.displayVersion = value;
            break;
        case Field::minimumSystem:
            item.minimumSystemVersion = value;
            break;
        case Field::phasedInterval:
            // from_chars also accepts "inf" and "nan", so being a number is not enough. A refused
            // interval leaves the item's value as it was and does not drop the item.
            if (auto interval = number<double>(value);
                interval && std::isfinite(*interval) && *interval >= 0)
                item.phasedRolloutInterval = *interval;
            break;
        case Field::pubDate:
            item.publishedAt = parseRFC822Date(value);
            break;
        case Field::none:
            break;
        }
        field = Field::none;
        text.clear();
    }

    void readEnclosure(int count, const xmlChar** attributes) {
        hasEnclosure = true;
        // Five pointers an attribute: local name, prefix, namespace, value start, value end.
        for (int i = 0; i < count; ++i, attributes += 5) {
            auto local = view(attributes[0]);
            bool ours = view(attributes[2]) == appcastNamespace;
            // The value is not null-terminated: it runs from the fourth pointer up to the fifth,
            // so its length has to be their difference.
            std::string value(reinterpret_cast<const char*>(attributes[3]),
                              static_cast<std::size_t>(attributes[4] - attributes[3]));
            // An attribute without a prefix has no namespace, even when its element has a default
            // one. So url and length must be bare, while edSignature must carry the appcast
            // namespace.
            if (!attributes[2] && local == "url")
                url = std::move(value);
            else if (!attributes[2] && local == "length")
                length = std::move(value);
            else if (ours && local == "edSignature")
                signature = std::move(value);
        }
    }

    static void start(void* user, const xmlChar* local, const xmlChar*, const xmlChar* uri, int,
                      const xmlChar**, int attributeCount, int, const xmlChar** attributes) {
        auto& reader = *static_cast<FeedReader*>(user);
        auto name = view(local);
        bool unqualified = uri == nullptr;
        // Counted for ignored elements too, and matched by the decrement in end; the tests below
        // rely on the two staying in step.
        ++reader.depth;
        if (reader.depth == 1) {
            if (name != "rss" || !unqualified) {
                reader.notRSS = true;
                xmlStopParser(reader.context);
            }
        } else if (reader.depth == 2) {
            reader.inChannel = name == "channel" && unqualified;
        } else if (reader.depth == 3) {
            if (reader.inChannel && name == "item" && unqualified)
                reader.startItem();
        } else if (reader.depth == 4 && reader.inItem) {
            if (name == "enclosure" && unqualified) {
                // A later enclosure of the same item is skipped whole, so URL, length and
                // signature come from one element and are never mixed.
                if (!reader.hasEnclosure)
                    reader.readEnclosure(attributeCount, attributes);
            } else if (auto field = fieldOf(name, view(uri) == appcastNamespace);
                       field != Field::none) {
                reader.field = field;
                reader.fieldDepth = reader.depth;
                reader.text.clear();
            }
        }
    }

    static void end(void* user, const xmlChar*, const xmlChar*, const xmlChar*) {
        auto& reader = *static_cast<FeedReader*>(user);
        // The open field is tested first. With <version><b>1</b></version>, b closes at depth 5
        // while fieldDepth is 4, so nothing is stored until version itself closes at 4.
        if (reader.field != Field::none && reader.depth == reader.fieldDepth)
            reader.endField();
        else if (reader.depth == 3 && reader.inItem)
            reader.endItem();
        else if (reader.depth == 2)
            reader.inChannel = false;
        --reader.depth;
    }

    // The text of a field, its descendants' included, as an element's content reads.
    static void characters(void* user, const xmlChar* bytes, int count) {
        // The parser may deliver one run of text in several pieces, so each is appended. CDATA
        // blocks arrive here as well.
        auto& reader = *static_cast<FeedReader*>(user);
        if (reader.field != Field::none)
            reader.text.append(reinterpret_cast<const char*>(bytes),
                               static_cast<std::size_t>(count));
    }

    // A document type declaration is where entities (and their bombs) and external subsets are
    // declared; the parse stops at its very start.
    static void refuseDocumentType(void* user, const xmlChar*, const xmlChar*, const xmlChar*) {
        auto& reader = *static_cast<FeedReader*>(user);
        reader.declaresDocumentType = true;
        xmlStopParser(reader.context);
    }
};

} // namespace

// Returns the items, or nothing with the reason in error. A well-formed RSS feed without usable
// items is a success with an empty list.
std::optional<Appcast> Appcast::parse(std::string_view xml, std::string& error) {
    if (xml.size() > largestAppcastSize) {
        error = "the feed is larger than " + std::to_string(largestAppcastSize) + " bytes";
        return std::nullopt;
    }
    xmlSAXHandler handler{};
    // Without this mark libxml2 treats the handler as a SAX1 one and does not call the
    // namespace-aware element callbacks.
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = FeedReader::start;
    handler.endElementNs = FeedReader::end;
    handler.characters = FeedReader::characters;
    handler.cdataBlock = FeedReader::characters;
    handler.internalSubset = FeedReader::refuseDocumentType;
    handler.externalSubset = FeedReader::refuseDocumentType;
    FeedReader reader;
    // The size check above also guarantees that the length fits the int this call takes.
    std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> context(
        xmlCreateMemoryParserCtxt(xml.data(), static_cast<int>(xml.size())), xmlFreeParserCtxt);
    if (!context) {
        error = "the feed reader could not be made";
        return std::nullopt;
    }
    // The context frees its handler with itself: it gets ours only while it parses.
    xmlSAXHandlerPtr own = context->sax;
    context->sax = &handler;
    context->userData = &reader;
    reader.context = context.get();
    // No entity substitution, no DTD loading, no network.
    xmlCtxtUseOptions(context.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    xmlParseDocument(context.get());
    bool wellFormed = context->wellFormed;
    context->sax = own;
    // A context is its own user data by default; this undoes the pointer to the local reader, as
    // the line above does for the handler.
    context->userData = context.get();
    // The two deliberate stops are reported before well-formedness, because the flag alone would
    // not tell why the parse ended early.
    if (reader.declaresDocumentType) {
        error = "the feed declares a document type";
        return std::nullopt;
    }
    if (reader.notRSS) {
        error = "the feed is not an RSS document";
        return std::nullopt;
    }
    if (!wellFormed) {
        error = "the feed is not well-formed XML";
        return std::nullopt;
    }
    return std::move(reader.appcast);
}

// Takes the text apart from the front, word by word: optional weekday, day, month, year, clock and
// zone. Words after the zone are not looked at.
std::optional<Date> parseRFC822Date(std::string_view text) {
    auto skipSpaces = [&] {
        while (!text.empty() && text.front() == ' ')
            text.remove_prefix(1);
    };
    // Gives an empty word once the text has run out, so a missing part fails its own check below
    // and needs no test here.
    auto word = [&] {
        skipSpaces();
        auto end = std::min(text.find(' '), text.size());
        auto result = text.substr(0, end);
        text.remove_prefix(end);
        return result;
    };
    skipSpaces();
    // The weekday is dropped unread: in "Sat, 26 Dec" the comma is at index 3. The bound keeps a
    // comma further along from swallowing the date.
    if (auto comma = text.find(','); comma != std::string_view::npos && comma <= 4)
        text.remove_prefix(comma + 1);
    auto day = number<unsigned>(word());
    auto monthName = word();
    auto year = number<std::int64_t>(word());
    auto clock = word();
    auto zone = word();
    static constexpr std::array<std::string_view, 12> months = {
        "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    unsigned month = 0;
    for (unsigned i = 0; i < months.size(); ++i)
        if (monthName == months[i])
            month = i + 1;
    if (!day || *day < 1 || *day > 31 || month == 0 || !year || *year < 1970 || *year > 9999)
        return std::nullopt;
    // This must precede the slicing: substr throws when it starts past the end, and clock[2] and
    // clock[5] need those characters. The two sizes are "10:00" and "10:00:00".
    if (clock.size() != 5 && clock.size() != 8)
        return std::nullopt;
    auto hours = number<int>(clock.substr(0, 2));
    auto minutes = number<int>(clock.substr(3, 2));
    auto secondsPart = clock.size() == 8 ? number<int>(clock.substr(6, 2)) : std::optional<int>(0);
    // A seconds value of 60 is let through for leap seconds; it counts on into the next minute.
    if (clock[2] != ':' || (clock.size() == 8 && clock[5] != ':') || !hours || !minutes ||
        !secondsPart || *hours > 23 || *minutes > 59 || *secondsPart > 60)
        return std::nullopt;
    int offsetMinutes = 0;
    if (zone.size() == 5 && (zone[0] == '+' || zone[0] == '-')) {
        auto zoneHours = number<int>(zone.substr(1, 2));
        auto zoneMinutes = number<int>(zone.substr(3, 2));
        if (!zoneHours || !zoneMinutes)
            return std::nullopt;
        // "+0130" gives 90 and "-0130" gives -90.
        offsetMinutes = (zone[0] == '-' ? -1 : 1) * (*zoneHours * 60 + *zoneMinutes);
    } else if (zone != "GMT" && zone != "UT" && zone != "UTC" && zone != "Z") {
        return std::nullopt;
    }
    std::int64_t days = ferrow::platform::daysFromCivil({*year, month, *day});
    // Local time minus its offset is UTC: 1 Jan 1970 01:00 +0100 is day 0, 3600 seconds less 60 *
    // 60, which is 0.
    double seconds = static_cast<double>(days) * 86400 + *hours * 3600 + *minutes * 60 +
                     *secondsPart - offsetMinutes * 60;
    return Date::fromSecondsSince1970(seconds);
}

} // namespace palem::engine
