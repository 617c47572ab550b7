/*
 * Lists and activates tabs by running generated scripts and turning the JSON they print into
 * TabInfo values. tabs hands a script to the runner and passes its output to parse, which decodes
 * the rows and then gives each tab a key, a title and a host. Decoding tries the streaming
 * RowReader first; if that refuses, decodeRows reads the text again as a document, which yields
 * the reason. One bad row fails the whole listing. Results and errors both reach the caller
 * through the completion.
 */
#include "Helpers/System/Tabs/ScriptTabProvider.h"

#include "Foundation/JSONParsing.h"
#include "Helpers/System/Tabs/TabScripts.h"

#include <cstdint>
#include <curl/curl.h>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <utility>

namespace ferrow {

namespace {

using Json = nlohmann::json;

// Carries the reason from the row helpers up to decodeRows, which catches it and returns the text.
struct DecodingError {
    std::string text;
};

// A member that is absent or null is absent; one of another kind fails the row.
const Json* member(const Json& row, const char* key) {
    auto found = row.find(key);
    return found == row.end() || found->is_null() ? nullptr : &*found;
}

// Rows count from 0, so a third row without a tab gives: row 2: "tab" is missing.
std::string rowError(std::size_t index, const char* key, const char* problem) {
    return "row " + std::to_string(index) + ": \"" + key + "\" " + problem;
}

std::int64_t requiredInteger(const Json& row, std::size_t index, const char* key) {
    const auto* value = member(row, key);
    if (!value)
        throw DecodingError{rowError(index, key, "is missing")};
    if (value->is_number_integer()) {
        // The library keeps parsed non-negative numbers as unsigned, and is_number_integer covers
        // both kinds. 9223372036854775808 is refused here instead of turning negative in the
        // conversion below.
        if (value->is_number_unsigned() && value->get<std::uint64_t>() > std::uint64_t(INT64_MAX))
            throw DecodingError{rowError(index, key, "is out of range")};
        return value->get<std::int64_t>();
    }
    throw DecodingError{rowError(index, key, "is not an integer")};
}

// An empty string is kept as a value; only an absent or null member gives nullopt.
std::optional<std::string> optionalString(const Json& row, std::size_t index, const char* key) {
    const auto* value = member(row, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        throw DecodingError{rowError(index, key, "is not a string")};
    return value->get<std::string>();
}

ScriptTabProvider::Row decodeRow(const Json& json, std::size_t index) {
    if (!json.is_object())
        throw DecodingError{"row " + std::to_string(index) + " is not an object"};
    ScriptTabProvider::Row row;
    row.window = requiredInteger(json, index, "window");
    row.tab = requiredInteger(json, index, "tab");
    const auto* active = member(json, "active");
    if (!active)
        throw DecodingError{rowError(index, "active", "is missing")};
    if (!active->is_boolean())
        throw DecodingError{rowError(index, "active", "is not a boolean")};
    row.active = active->get<bool>();
    row.id = optionalString(json, index, "id");
    row.url = optionalString(json, index, "url");
    row.title = optionalString(json, index, "title");
    return row;
}

// Reads a listing straight into rows, without building the document first. It accepts only
// what the document reading accepts too; anything it refuses is read again as a document, so the
// refusal and its reason stay those of the project's one JSON reading.
class RowReader final : public nlohmann::json_sax<Json> {
public:
    // Complete only when the parse returned true; a refused listing may leave its first rows here.
    std::vector<ScriptTabProvider::Row> rows;

    bool null() override {
        return value([&](Field) {
            clear();
            return true;
        });
    }
    bool boolean(bool v) override {
        return value([&](Field f) {
            if (f != Field::active)
                return false;
            row_.active = v;
            seen_ |= bit(f);
            return true;
        });
    }
    bool number_integer(number_integer_t v) override { return integer(v); }
    bool number_unsigned(number_unsigned_t v) override {
        return v <= number_unsigned_t(INT64_MAX) && integer(static_cast<std::int64_t>(v));
    }
    // Even 1.0 arrives here and is refused as a window or tab number; under an unread key it is
    // skipped.
    bool number_float(number_float_t, const string_t&) override {
        return value([](Field) { return false; });
    }
    // The parser lets a handler take its string, so the text is moved, not copied.
    bool string(string_t& v) override {
        return value([&](Field f) {
            auto* slot = f == Field::id      ? &row_.id
                         : f == Field::url   ? &row_.url
                         : f == Field::title ? &row_.title
                                             : nullptr;
            if (!slot)
                return false;
            *slot = std::move(v);
            return true;
        });
    }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override {
        // Depth 1 means directly inside the outer array, so this object starts a row and nothing
        // of the previous one may carry over.
        if (depth_ == 1) {
            row_ = {};
            seen_ = 0;
        } else if (!nested()) {
            return false;
        }
        ++depth_;
        return true;
    }
    bool key(string_t& name) override {
        // Keys deeper inside an unread member are ignored, so field_ stays other until the row's
        // next key.
        if (depth_ == 2)
            field_ = name == "window"   ? Field::window
                     : name == "tab"    ? Field::tab
                     : name == "active" ? Field::active
                     : name == "id"     ? Field::id
                     : name == "url"    ? Field::url
                     : name == "title"  ? Field::title
                                        : Field::other;
        return true;
    }
    bool end_object() override {
        if (--depth_ == 1) {
            // The three required bits are 1, 2 and 4, so a complete row has 7;
            // {"window":1,"tab":2} stops at 3 and is refused.
            if (seen_ != (bit(Field::window) | bit(Field::tab) | bit(Field::active)))
                return false;
            rows.push_back(std::move(row_));
        }
        return true;
    }
    // Accepts the outer array at depth 0, and refuses one placed directly among the rows.
    bool start_array(std::size_t) override {
        if (depth_ != 0 && !nested())
            return false;
        ++depth_;
        return true;
    }
    bool end_array() override {
        --depth_;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    enum class Field { window, tab, active, id, url, title, other };
    static unsigned bit(Field f) { return 1u << static_cast<unsigned>(f); }

    // An array or object may appear inside a row only under a key that is not read.
    bool nested() const { return depth_ >= 2 && (depth_ > 2 || field_ == Field::other); }

    // Skips what lies under an unread key, and refuses a bare value outside a row. In [5] the 5
    // comes at depth 1 and fails; in [{"x":[5]}] it comes at depth 3 and is skipped.
    template <typename Use> bool value(Use use) {
        if (depth_ > 2 || (depth_ == 2 && field_ == Field::other))
            return true;
        return depth_ == 2 && use(field_);
    }
    bool integer(std::int64_t v) {
        return value([&](Field f) {
            if (f != Field::window && f != Field::tab)
                return false;
            (f == Field::window ? row_.window : row_.tab) = v;
            seen_ |= bit(f);
            return true;
        });
    }
    // A null member is an absent one.
    void clear() {
        // With a repeated key the last one counts: an id followed by a null id ends absent, and a
        // window followed by a null window loses its bit, so the row is refused.
        switch (field_) {
        case Field::id:
            row_.id.reset();
            break;
        case Field::url:
            row_.url.reset();
            break;
        case Field::title:
            row_.title.reset();
            break;
        case Field::other:
            break;
        default:
            seen_ &= ~bit(field_);
        }
    }

    // 0 outside everything, 1 in the outer array, 2 in a row, more inside an unread member.
    std::size_t depth_ = 0;
    Field field_ = Field::other;
    unsigned seen_ = 0;
    ScriptTabProvider::Row row_;
};

// Gives the rows or, as a string, the reason there are none. An empty array is a success with no
// rows.
std::variant<std::vector<ScriptTabProvider::Row>, std::string> decodeRows(std::string_view text) {
    // The document reading refuses a NUL byte; the event reader would stop at one.
    if (text.find('\0') == std::string_view::npos) {
        RowReader reader;
        if (Json::sax_parse(text.begin(), text.end(), &reader))
            return std::move(reader.rows);
    }
    auto json = platform::json_parsing::parse(text);
    if (json.is_discarded())
        return std::string("the listing is not JSON");
    if (!json.is_array())
        return std::string("the listing is not an array");
    std::vector<ScriptTabProvider::Row> rows;
    rows.reserve(json.size());
    try {
        // Leaving at the first bad row drops those already decoded, so no partial listing is
        // returned.
        for (std::size_t i = 0; i < json.size(); ++i)
            rows.push_back(decodeRow(json[i], i));
    } catch (const DecodingError& error) {
        return error.text;
    }
    return rows;
}

// Owns one libcurl URL handle. Copying is off because two owners would free it twice; curl_url can
// return null, which hostOf checks for.
struct URLHandle {
    CURLU* handle = curl_url();
    URLHandle() = default;
    URLHandle(const URLHandle&) = delete;
    URLHandle& operator=(const URLHandle&) = delete;
    ~URLHandle() { curl_url_cleanup(handle); }
};

std::optional<std::string> hostOf(CURLU* handle, const std::string& url) {
    if (!handle || url.empty())
        return std::nullopt;
    // Any scheme may carry a host ("chrome-extension://id/"); an address without "scheme://"
    // has none.
    if (curl_url_set(handle, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    char* part = nullptr;
    if (curl_url_get(handle, CURLUPART_HOST, &part, 0) != CURLUE_OK || !part)
        return std::nullopt;
    // Copied before curl_free, since libcurl allocated the part and leaves its release to the
    // caller.
    std::string host(part);
    curl_free(part);
    // An IPv6 address comes bracketed, as it is written in the address.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    if (host.starts_with("www."))
        host.erase(0, 4);
    // "www." alone leaves nothing to show.
    if (host.empty())
        return std::nullopt;
    return host;
}

} // namespace

ScriptTabProvider::ScriptTabProvider(Family family, std::vector<std::string> bundleIDs,
                                     std::shared_ptr<const ScriptRunning> runner)
    : family_(family), bundleIDs_(std::move(bundleIDs)), runner_(std::move(runner)) {}

void ScriptTabProvider::tabs(const std::string& bundleID, ProcessID pid,
                             std::function<void(TabsResult)> completion) const {
    // The callback captures copies and not this, so it needs nothing of the provider when the
    // script ends.
    runner_->run(TabScripts::list(family_, bundleID),
                 [bundleID, pid, completion = std::move(completion)](ScriptResult result) {
                     if (auto* error = std::get_if<ScriptError>(&result)) {
                         completion(TabError{*error});
                         return;
                     }
                     completion(parse(std::get<std::string>(result), bundleID, pid));
                 });
}

void ScriptTabProvider::activate(const TabInfo& tab,
                                 std::function<void(TabActivationResult)> completion) const {
    // What the script printed is dropped; a run without an error counts as activated.
    runner_->run(TabScripts::activate(family_, tab),
                 [completion = std::move(completion)](ScriptResult result) {
                     if (auto* error = std::get_if<ScriptError>(&result)) {
                         completion(TabError{*error});
                         return;
                     }
                     completion(std::monostate{});
                 });
}

std::optional<std::string> ScriptTabProvider::host(const std::string& url) {
    URLHandle handle;
    return hostOf(handle.handle, url);
}

TabsResult ScriptTabProvider::parse(std::string_view text, const std::string& bundleID,
                                    ProcessID pid) {
    auto decoded = decodeRows(text);
    if (auto* error = std::get_if<std::string>(&decoded))
        return TabError{std::move(*error)};
    auto& rows = std::get<std::vector<Row>>(decoded);

    URLHandle handle;
    std::unordered_map<std::string, std::int64_t> seen; // rows without their own id, per address
    std::vector<TabInfo> tabs;
    tabs.reserve(rows.size());
    for (auto& row : rows) {
        // Copied, not moved: it serves both the id and the host below. A missing address becomes
        // an empty one.
        auto url = row.url.value_or(std::string());
        std::string id;
        if (row.id && !row.id->empty()) {
            id = std::move(*row.id);
        } else {
            // Rows sharing an address are told apart by their order: two at "u" get "u#0" and
            // "u#1", so reordering them swaps their keys.
            auto& count = seen[url];
            id = url + "#" + std::to_string(count++);
        }
        // Worked out before the title, which falls back to it, and moved into the tab only
        // afterwards.
        auto host = hostOf(handle.handle, url);
        std::string title;
        if (row.title && !row.title->empty())
            title = std::move(*row.title);
        else
            title = host.value_or("Untitled");
        tabs.push_back(TabInfo{TabKey{bundleID, std::move(id)}, pid, std::move(title),
                               std::move(host), row.window, row.tab, row.active});
    }
    return tabs;
}

} // namespace ferrow
