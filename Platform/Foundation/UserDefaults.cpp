#include "Foundation/UserDefaults.h"

#include "Foundation/Base64.h"
#include "Foundation/FileSystem.h"
#include "Foundation/JSONParsing.h"
#include "Foundation/Log.h"

#include <cerrno>
#include <ctime>
#include <nlohmann/json.hpp>
#include <string_view>

namespace ferrow::platform {

namespace {

// Writing recurses once per level, so a document nested far deeper than anything this domain
// writes is handled like one that does not parse, rather than overflowing the stack later.
constexpr std::size_t deepestLevel = 512;

const Log& log() {
    static const Log instance("com.ferrow.app", "App");
    return instance;
}

template <typename T> std::optional<T> typed(const std::optional<DefaultsValue>& value) {
    if (!value)
        return std::nullopt;
    if (const T* found = std::get_if<T>(&*value))
        return *found;
    return std::nullopt;
}

// Bytes are kept as {"data": base64} so that bytes which are not text survive exactly.
nlohmann::json encodeValue(const DefaultsValue& value) {
    return std::visit(
        [](const auto& v) -> nlohmann::json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Bytes>)
                return {{"data", base64::encode(v)}};
            else
                return v;
        },
        value);
}

std::optional<DefaultsValue> decodeValue(const nlohmann::json& json) {
    switch (json.type()) {
    case nlohmann::json::value_t::boolean:
        return json.get<bool>();
    case nlohmann::json::value_t::number_integer:
        return json.get<std::int64_t>();
    case nlohmann::json::value_t::number_unsigned: {
        auto value = json.get<std::uint64_t>();
        if (value > std::uint64_t(INT64_MAX))
            return static_cast<double>(value);
        return static_cast<std::int64_t>(value);
    }
    case nlohmann::json::value_t::number_float:
        return json.get<double>();
    case nlohmann::json::value_t::string:
        return json.get<std::string>();
    case nlohmann::json::value_t::object: {
        auto found = json.find("data");
        if (json.size() != 1 || found == json.end() || !found->is_string())
            return std::nullopt;
        if (auto bytes = base64::decode(found->get<std::string>()))
            return *bytes;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::filesystem::path damagedName(const std::filesystem::path& file) {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    ::gmtime_r(&now, &parts);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &parts);
    for (int attempt = 0;; ++attempt) {
        std::string name = file.string();
        name.append(".damaged-").append(stamp);
        if (attempt > 0)
            name.append("-").append(std::to_string(attempt));
        std::error_code error;
        // On an error (a name too long, say) the rename fails too, which turns writing off.
        if (!std::filesystem::exists(name, error) || error)
            return name;
    }
}

} // namespace

std::optional<Bytes> UserDefaults::data(const std::string& key) const {
    return typed<Bytes>(object(key));
}
std::optional<bool> UserDefaults::boolean(const std::string& key) const {
    return typed<bool>(object(key));
}
std::optional<std::string> UserDefaults::string(const std::string& key) const {
    return typed<std::string>(object(key));
}

std::optional<DefaultsValue> InMemoryUserDefaults::object(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto found = values_.find(key);
    if (found == values_.end())
        return std::nullopt;
    return found->second;
}

void InMemoryUserDefaults::setObject(const std::string& key, DefaultsValue value) {
    std::lock_guard lock(mutex_);
    values_[key] = std::move(value);
}

void InMemoryUserDefaults::removeObject(const std::string& key) {
    std::lock_guard lock(mutex_);
    values_.erase(key);
}

struct FileUserDefaults::Document {
    nlohmann::json json = nlohmann::json::object();
};

FileUserDefaults::FileUserDefaults(std::filesystem::path file)
    : file_(std::move(file)), document_(std::make_unique<Document>()) {
    load();
}

FileUserDefaults::~FileUserDefaults() = default;

std::filesystem::path FileUserDefaults::standardFile() {
    return fs::xdgDirectory("XDG_CONFIG_HOME", ".config") / "com.ferrow.app" / "defaults.json";
}

void FileUserDefaults::load() {
    std::error_code error;
    auto bytes = fs::readFile(file_, error);
    if (!bytes) {
        if (error.value() == ENOENT)
            return;
        writable_ = false;
        log().error("The preferences file could not be read; changes will not be saved: " +
                    error.message());
        return;
    }
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    auto parsed = json_parsing::parse(text, deepestLevel);
    if (parsed.is_object()) {
        document_->json = std::move(parsed);
        for (const auto& [key, value] : document_->json.items())
            if (!decodeValue(value))
                unreadableKeys_.insert(key);
        return;
    }
    keepAside(true,
              "The damaged preferences file could not be moved aside; changes will not be saved: ",
              "The preferences file was damaged and was kept as ");
}

// Under a new name, moved or copied; when that fails writing turns off, so the file as it is
// can never be overwritten.
void FileUserDefaults::keepAside(bool move, const std::string& failed, const std::string& kept) {
    auto aside = damagedName(file_);
    std::error_code error;
    if (move)
        std::filesystem::rename(file_, aside, error);
    else
        std::filesystem::copy_file(file_, aside, error);
    if (error) {
        writable_ = false;
        log().error(failed + error.message());
        return;
    }
    damagedFile_ = aside;
    log().error(kept + aside.string());
}

std::optional<DefaultsValue> FileUserDefaults::object(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto found = document_->json.find(key);
    if (found == document_->json.end())
        return std::nullopt;
    return decodeValue(*found);
}

void FileUserDefaults::setObject(const std::string& key, DefaultsValue value) {
    std::lock_guard lock(mutex_);
    keepAsideBeforeReplacing(key);
    document_->json[key] = encodeValue(value);
    write();
}

void FileUserDefaults::removeObject(const std::string& key) {
    std::lock_guard lock(mutex_);
    keepAsideBeforeReplacing(key);
    if (document_->json.erase(key) > 0)
        write();
}

// No caller could read that value, so none chose to replace it: the file as it was is copied
// aside first. One copy holds every such value, as none of them is ever written back.
void FileUserDefaults::keepAsideBeforeReplacing(const std::string& key) {
    if (unreadableKeys_.erase(key) == 0 || !writable_ || damagedFile_)
        return;
    keepAside(false,
              "A preference that could not be read could not be kept aside; changes will not be "
              "saved: ",
              "A preference that could not be read was kept in ");
}

bool FileUserDefaults::isWritable() const {
    std::lock_guard lock(mutex_);
    return writable_;
}

std::optional<std::filesystem::path> FileUserDefaults::damagedFileKeptAt() const {
    std::lock_guard lock(mutex_);
    return damagedFile_;
}

void FileUserDefaults::write() {
    if (!writable_)
        return;
    auto text = document_->json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (auto error = fs::createDirectories(file_.parent_path(), 0700)) {
        log().error("The preferences folder could not be created: " + error.message());
        return;
    }
    if (auto error = fs::writeAtomically(file_, Bytes(text.begin(), text.end()), 0600))
        log().error("The preferences could not be saved: " + error.message());
}

} // namespace ferrow::platform
