/*
 * Turns the learned switching data into one JSON document and reads it back all or nothing. The
 * encoder builds each section from small helpers that throw on values that cannot be stored. The
 * reading helpers throw on a missing key or a wrong type, and decodeHabitData turns that into an
 * empty result, so half-filled data never gets out. The version has a second reader that does not
 * go through those helpers.
 */
#include "Models/HabitData.h"

#include "Foundation/ISO8601.h"
#include "Foundation/JSONParsing.h"
#include "Models/JSONReading.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace ferrow {

using nlohmann::json;

namespace {

// decodeHabitData catches this exception type, so a helper throwing one outside its two handlers
// would let bad input escape as an exception. Being noreturn, it lets callers use the checked
// value straight after.
[[noreturn]] void undecodable(const char* what) {
    throw std::invalid_argument(what);
}

json dateJSON(Date date) {
    auto text = platform::iso8601::format(date);
    if (!text)
        throw std::invalid_argument("a date cannot be written");
    return *text;
}

// JSON has no form for NaN or infinity; nlohmann would write null, which weight() refuses, and the
// whole file would then fail to decode.
json weightJSON(double weight) {
    if (!std::isfinite(weight))
        throw std::invalid_argument("a weight is not a finite number");
    return weight;
}

// Each inner list is a pair that starts with a string, which makes nlohmann build an object and
// not an array.
json pairJSON(const AppPair& pair) {
    return {{"from", pair.from}, {"to", pair.to}};
}

json sampleJSON(const AccuracySample& sample) {
    return {{"day", sample.day},
            {"hits", sample.hits},
            {"shown", sample.shown},
            {"switches", sample.switches}};
}

json sittingJSON(const SittingSuggestions& sitting) {
    return {{"bundleIDs", sitting.bundleIDs}, {"computedAt", dateJSON(sitting.computedAt)}};
}

// The reference points into `object`, so it is valid only as long as the parsed document lives.
const json& member(const json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end())
        undecodable("a required key is missing");
    return *found;
}

// Returns its argument so that the check can wrap a use. mapOf needs it: items() also walks
// arrays, under the keys "0", "1" and so on, and an array would pass as a map.
const json& object(const json& value) {
    if (!value.is_object())
        undecodable("an object was expected");
    return value;
}

// Without this check listOf would accept an object by its values, or a lone number as a list of
// one.
const json& array(const json& value) {
    if (!value.is_array())
        undecodable("an array was expected");
    return value;
}

std::string text(const json& value) {
    if (!value.is_string())
        undecodable("a text was expected");
    return value.get<std::string>();
}

// Integral numbers only, in whatever form they are written (5.0 and 1e3 count, 2.5 does not).
std::int64_t integer(const json& value) {
    auto number = json_reading::integer(value);
    if (!number)
        undecodable("an integer was expected");
    return *number;
}

// A weight beyond the double range (1e400) reads as infinite: refused, so that no later sum
// or ranking works on it.
double weight(const json& value) {
    if (!value.is_number())
        undecodable("a number was expected");
    double number = value.get<double>();
    if (!std::isfinite(number))
        undecodable("a number is not finite");
    return number;
}

Date date(const json& value) {
    auto parsed = platform::iso8601::parse(text(value));
    if (!parsed)
        undecodable("a date is not an internet date-and-time");
    return *parsed;
}

// The reader's return type becomes the mapped type, so readers nest: with `weights` as the reader
// the result is a map of maps, as transitions needs. One bad element throws and ends the whole
// reading.
template <typename Read> auto mapOf(const json& value, Read read) {
    std::map<std::string, decltype(read(value))> result;
    for (const auto& [key, element] : object(value).items())
        result.emplace(key, read(element));
    return result;
}

template <typename Read> auto listOf(const json& value, Read read) {
    std::vector<decltype(read(value))> result;
    result.reserve(array(value).size());
    for (const auto& element : value)
        result.push_back(read(element));
    return result;
}

auto weights(const json& value) {
    return mapOf(value, weight);
}

std::vector<double> hourList(const json& value) {
    return listOf(value, weight);
}

AppPair pair(const json& value) {
    object(value);
    return {text(member(value, "from")), text(member(value, "to"))};
}

// The values follow the declaration order of AccuracySample, not the key order of the file. All
// four are 64-bit integers, so a swap of shown and hits would compile unnoticed.
AccuracySample sample(const json& value) {
    object(value);
    return {integer(member(value, "day")), integer(member(value, "shown")),
            integer(member(value, "hits")), integer(member(value, "switches"))};
}

SittingSuggestions sitting(const json& value) {
    object(value);
    return {date(member(value, "computedAt")), listOf(member(value, "bundleIDs"), text)};
}

} // namespace

HabitData HabitData::fresh(Date now) {
    HabitData data;
    data.asOf = now;
    return data;
}

std::string encodeHabitData(const HabitData& data) {
    // nlohmann's objects are ordered maps: every object's keys come out in ascending order.
    json transitions = json::object();
    // Starting from object() writes an empty map as {}; a default json value would be null, which
    // the strict reader refuses. A row without targets is kept as an empty object.
    for (const auto& [from, row] : data.transitions) {
        json targets = json::object();
        for (const auto& [to, count] : row)
            targets[to] = weightJSON(count);
        transitions[from] = std::move(targets);
    }
    json appUse = json::object();
    for (const auto& [app, use] : data.appUse)
        appUse[app] = weightJSON(use);
    json hourUse = json::object();
    // The slots keep their order, since their position in the list is all that tells them apart.
    for (const auto& [app, hours] : data.hourUse) {
        json slots = json::array();
        for (double slot : hours)
            slots.push_back(weightJSON(slot));
        hourUse[app] = std::move(slots);
    }
    json blocked = json::array();
    for (const auto& entry : data.blocked)
        blocked.push_back(pairJSON(entry));
    json samples = json::array();
    for (const auto& entry : data.samples)
        samples.push_back(sampleJSON(entry));
    json sittingTable = json::object();
    for (const auto& [from, entry] : data.sitting)
        sittingTable[from] = sittingJSON(entry);

    json document = {{"appUse", std::move(appUse)},           {"asOf", dateJSON(data.asOf)},
                     {"blocked", std::move(blocked)},         {"hourUse", std::move(hourUse)},
                     {"samples", std::move(samples)},         {"sitting", std::move(sittingTable)},
                     {"transitions", std::move(transitions)}, {"version", data.version}};
    // The key is written only when a date is set; its absence reads back as no date.
    if (data.restingSince)
        document["restingSince"] = dateJSON(*data.restingSince);
    // Bundle identifiers come from the system; a byte that is not UTF-8 must not stop a save.
    return document.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<HabitData> decodeHabitData(std::string_view bytes) {
    try {
        json document = platform::json_parsing::parse(bytes);
        object(document);
        HabitData data;
        // Any integral version passes; the number is stored without being compared.
        data.version = integer(member(document, "version"));
        data.asOf = date(member(document, "asOf"));
        data.transitions = mapOf(member(document, "transitions"), weights);
        data.appUse = weights(member(document, "appUse"));
        data.hourUse = mapOf(member(document, "hourUse"), hourList);
        data.blocked = listOf(member(document, "blocked"), pair);
        data.samples = listOf(member(document, "samples"), sample);
        // The one optional key: missing and null both leave the field empty, but a value of
        // another type, such as a number, still fails the whole decoding.
        if (auto resting = document.find("restingSince");
            resting != document.end() && !resting->is_null()) {
            data.restingSince = date(*resting);
        }
        data.sitting = mapOf(member(document, "sitting"), sitting);
        return data;
    } catch (const json::exception&) {
        return std::nullopt;
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

// Looks at a single key and answers nothing when the top level is no object. A document holding
// only a version of 2 gives 2 here, while decodeHabitData gives nothing for lack of the other
// keys.
std::optional<std::int64_t> decodeHabitDataVersion(std::string_view bytes) {
    json document = platform::json_parsing::parse(bytes);
    auto version = json_reading::member(document, "version");
    return version ? json_reading::integer(*version) : std::nullopt;
}

} // namespace ferrow
