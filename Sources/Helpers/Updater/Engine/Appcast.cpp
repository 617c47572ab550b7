#include "Helpers/Updater/Engine/Appcast.h"

#include "Foundation/CivilDays.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <memory>

namespace palem::engine {

namespace {

using ferrow::platform::Date;

const std::string namespaceText(appcastNamespace);

std::string_view name(const xmlNode* node) {
    return reinterpret_cast<const char*>(node->name);
}

bool isOurs(const xmlNs* ns) {
    return ns && std::string_view(reinterpret_cast<const char*>(ns->href)) == appcastNamespace;
}

bool isElement(const xmlNode* node, std::string_view local, bool ours) {
    return node->type == XML_ELEMENT_NODE && name(node) == local &&
           (ours ? isOurs(node->ns) : node->ns == nullptr);
}

std::string text(const xmlNode* node) {
    std::unique_ptr<xmlChar, decltype(xmlFree)> content(xmlNodeGetContent(node), xmlFree);
    std::string value = content ? reinterpret_cast<const char*>(content.get()) : "";
    auto first = value.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return value.substr(first, value.find_last_not_of(" \t\r\n") - first + 1);
}

std::optional<std::string> attribute(const xmlNode* node, const char* local, bool ours) {
    std::unique_ptr<xmlChar, decltype(xmlFree)> value(
        ours ? xmlGetNsProp(node, BAD_CAST local, BAD_CAST namespaceText.c_str())
             : xmlGetNoNsProp(node, BAD_CAST local),
        xmlFree);
    if (!value)
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(value.get()));
}

template <typename Number> std::optional<Number> number(std::string_view text) {
    Number value{};
    auto [rest, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || rest != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<AppcastItem> readItem(const xmlNode* itemNode) {
    std::optional<MachineVersion> version;
    AppcastItem item;
    const xmlNode* enclosure = nullptr;
    for (const xmlNode* child = itemNode->children; child; child = child->next) {
        if (isElement(child, "version", true))
            version = MachineVersion::parse(text(child));
        else if (isElement(child, "shortVersionString", true))
            item.displayVersion = text(child);
        else if (isElement(child, "minimumSystemVersion", true))
            item.minimumSystemVersion = text(child);
        else if (isElement(child, "phasedRolloutInterval", true)) {
            auto interval = number<double>(text(child));
            if (interval && std::isfinite(*interval) && *interval >= 0)
                item.phasedRolloutInterval = *interval;
        } else if (isElement(child, "pubDate", false))
            item.publishedAt = parseRFC822Date(text(child));
        else if (isElement(child, "enclosure", false) && !enclosure)
            enclosure = child;
    }
    if (!version || !enclosure)
        return std::nullopt;
    auto url = attribute(enclosure, "url", false);
    auto length = attribute(enclosure, "length", false);
    auto signature = attribute(enclosure, "edSignature", true);
    auto bytes = length ? number<std::int64_t>(*length) : std::nullopt;
    if (!url || !bytes || *bytes <= 0 || !signature)
        return std::nullopt;
    item.version = std::move(*version);
    if (item.displayVersion.empty())
        item.displayVersion = item.version.text();
    item.enclosureURL = std::move(*url);
    item.enclosureLength = *bytes;
    item.edSignature = std::move(*signature);
    return item;
}

// A document type declaration is where entities (and their bombs) and external subsets are
// declared; the parse stops at its very start.
void refuseDocumentType(void* userData, const xmlChar*, const xmlChar*, const xmlChar*) {
    auto* context = static_cast<xmlParserCtxtPtr>(userData);
    *static_cast<bool*>(context->_private) = true;
    xmlStopParser(context);
}

struct ContextFree {
    void operator()(xmlParserCtxtPtr context) const {
        if (context->myDoc)
            xmlFreeDoc(context->myDoc);
        xmlFreeParserCtxt(context);
    }
};

} // namespace

std::optional<Appcast> Appcast::parse(std::string_view xml, std::string& error) {
    if (xml.size() > largestAppcastSize) {
        error = "the feed is larger than " + std::to_string(largestAppcastSize) + " bytes";
        return std::nullopt;
    }
    std::unique_ptr<xmlParserCtxt, ContextFree> context(
        xmlCreateMemoryParserCtxt(xml.data(), static_cast<int>(xml.size())));
    if (!context || !context->sax) {
        error = "the feed reader could not be made";
        return std::nullopt;
    }
    bool declaresDocumentType = false;
    context->_private = &declaresDocumentType;
    context->sax->internalSubset = refuseDocumentType;
    context->sax->externalSubset = refuseDocumentType;
    // No entity substitution, no DTD loading, no network.
    // Compact text nodes and no blank ones: a feed is read once, quickly.
    xmlCtxtUseOptions(context.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING |
                                         XML_PARSE_COMPACT | XML_PARSE_NOBLANKS);
    xmlParseDocument(context.get());
    if (declaresDocumentType) {
        error = "the feed declares a document type";
        return std::nullopt;
    }
    if (!context->wellFormed || !context->myDoc) {
        error = "the feed is not well-formed XML";
        return std::nullopt;
    }
    const xmlNode* root = xmlDocGetRootElement(context->myDoc);
    if (!root || !isElement(root, "rss", false)) {
        error = "the feed is not an RSS document";
        return std::nullopt;
    }
    Appcast appcast;
    for (const xmlNode* channel = root->children; channel; channel = channel->next) {
        if (!isElement(channel, "channel", false))
            continue;
        for (const xmlNode* node = channel->children; node; node = node->next)
            if (isElement(node, "item", false))
                if (auto item = readItem(node))
                    appcast.items.push_back(std::move(*item));
    }
    return appcast;
}

std::optional<Date> parseRFC822Date(std::string_view text) {
    auto skipSpaces = [&] {
        while (!text.empty() && text.front() == ' ')
            text.remove_prefix(1);
    };
    auto word = [&] {
        skipSpaces();
        auto end = std::min(text.find(' '), text.size());
        auto result = text.substr(0, end);
        text.remove_prefix(end);
        return result;
    };
    skipSpaces();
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
    if (clock.size() != 5 && clock.size() != 8)
        return std::nullopt;
    auto hours = number<int>(clock.substr(0, 2));
    auto minutes = number<int>(clock.substr(3, 2));
    auto secondsPart = clock.size() == 8 ? number<int>(clock.substr(6, 2)) : std::optional<int>(0);
    if (clock[2] != ':' || (clock.size() == 8 && clock[5] != ':') || !hours || !minutes ||
        !secondsPart || *hours > 23 || *minutes > 59 || *secondsPart > 60)
        return std::nullopt;
    int offsetMinutes = 0;
    if (zone.size() == 5 && (zone[0] == '+' || zone[0] == '-')) {
        auto zoneHours = number<int>(zone.substr(1, 2));
        auto zoneMinutes = number<int>(zone.substr(3, 2));
        if (!zoneHours || !zoneMinutes)
            return std::nullopt;
        offsetMinutes = (zone[0] == '-' ? -1 : 1) * (*zoneHours * 60 + *zoneMinutes);
    } else if (zone != "GMT" && zone != "UT" && zone != "UTC" && zone != "Z") {
        return std::nullopt;
    }
    std::int64_t days = ferrow::platform::daysFromCivil({*year, month, *day});
    double seconds = static_cast<double>(days) * 86400 + *hours * 3600 + *minutes * 60 +
                     *secondsPart - offsetMinutes * 60;
    return Date::fromSecondsSince1970(seconds);
}

} // namespace palem::engine
