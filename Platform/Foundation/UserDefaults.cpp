#include "Foundation/UserDefaults.h"

#include "Foundation/Base64.h"
#include "Foundation/FileSystem.h"
#include "Foundation/JSONParsing.h"
#include "Foundation/Log.h"

#include <cerrno>
#include <condition_variable>
#include <ctime>
#include <nlohmann/json.hpp>
#include <string_view>
#include <sys/stat.h>
#include <thread>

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

// Bytes are kept as {"data": base64} so that bytes which are not text survive exactly. In memory
// they stay binary until the writer's thread encodes them: a large record costs its setter no
// Base64.
nlohmann::json encodeValue(DefaultsValue value) {
    return std::visit(
        [](auto&& v) -> nlohmann::json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Bytes>)
                return nlohmann::json::binary(std::move(v));
            else
                return std::move(v);
        },
        std::move(value));
}

void encodeBinaryForFile(nlohmann::json& document) {
    for (auto& value : document)
        if (value.is_binary())
            value = {{"data", base64::encode(value.get_binary())}};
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
    case nlohmann::json::value_t::binary:
        return Bytes(json.get_binary());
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

// Under the domain's mutex. Changes are numbered; the writer records the last one its snapshot
// holds and the last one it has written (or failed to).
struct FileUserDefaults::Writer {
    std::uint64_t changeCount = 0;
    std::uint64_t takenCount = 0;
    std::uint64_t savedCount = 0;
    std::chrono::steady_clock::time_point firstUnsavedChange;
    bool flushWanted = false;
    bool stopping = false;
    std::condition_variable wake;
    std::condition_variable saved;
    std::thread thread;
};

FileUserDefaults::FileUserDefaults(std::filesystem::path file, std::chrono::milliseconds coalescing)
    : file_(std::move(file)), coalescing_(coalescing), document_(std::make_unique<Document>()),
      writer_(std::make_unique<Writer>()) {
    std::lock_guard lock(mutex_);
    load();
}

FileUserDefaults::~FileUserDefaults() {
    {
        std::lock_guard lock(mutex_);
        writer_->stopping = true;
    }
    writer_->wake.notify_one();
    // The writer saves what is pending before it ends.
    if (writer_->thread.joinable())
        writer_->thread.join();
}

std::filesystem::path FileUserDefaults::standardFile() {
    return fs::xdgDirectory("XDG_CONFIG_HOME", ".config") / "com.ferrow.app" / "defaults.json";
}

std::optional<FileUserDefaults::Stamp> FileUserDefaults::stamp() const {
    struct stat info {};
    if (::stat(file_.c_str(), &info) != 0)
        return std::nullopt;
    return Stamp{std::uint64_t(info.st_dev), std::uint64_t(info.st_ino), std::int64_t(info.st_size),
                 std::int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

// Under mutex_. The stamp is taken before the read, so a change made during it is read again
// next time rather than missed.
void FileUserDefaults::load() {
    seen_ = stamp();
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
        unreadableKeys_.clear();
        for (const auto& [key, value] : document_->json.items())
            if (!decodeValue(value))
                unreadableKeys_.insert(key);
        return;
    }
    keepAside(true,
              "The damaged preferences file could not be moved aside; changes will not be saved: ",
              "The preferences file was damaged and was kept as ");
    seen_ = stamp();
}

bool FileUserDefaults::synchronize() {
    std::lock_guard lock(mutex_);
    const auto& w = *writer_;
    if (w.savedCount != w.changeCount || stamp() == seen_)
        return false;
    load();
    return true;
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
    document_->json[key] = encodeValue(std::move(value));
    changed();
}

void FileUserDefaults::removeObject(const std::string& key) {
    std::lock_guard lock(mutex_);
    keepAsideBeforeReplacing(key);
    if (document_->json.erase(key) > 0)
        changed();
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

void FileUserDefaults::changed() {
    auto& w = *writer_;
    if (w.changeCount++ == w.takenCount)
        w.firstUnsavedChange = std::chrono::steady_clock::now();
    if (!w.thread.joinable())
        w.thread = std::thread([this] { runWriter(); });
    w.wake.notify_one();
}

void FileUserDefaults::flush() {
    auto& w = *writer_;
    std::unique_lock lock(mutex_);
    const auto wanted = w.changeCount;
    if (w.savedCount >= wanted)
        return;
    // A snapshot that holds the change may already be on its way to the disk.
    if (w.takenCount < wanted) {
        w.flushWanted = true;
        w.wake.notify_one();
    }
    w.saved.wait(lock, [&] { return w.savedCount >= wanted; });
}

// Waits out the coalescing span from the first change after the last snapshot (not from the last
// change, so that a long drag is still saved as it goes), unless a flush or the destructor asks for
// the file now.
void FileUserDefaults::runWriter() {
    auto& w = *writer_;
    std::unique_lock lock(mutex_);
    for (;;) {
        w.wake.wait(lock, [&] { return w.stopping || w.changeCount != w.takenCount; });
        if (w.changeCount == w.takenCount)
            return;
        w.wake.wait_until(lock, w.firstUnsavedChange + coalescing_,
                          [&] { return w.stopping || w.flushWanted; });
        const auto written = w.takenCount = w.changeCount;
        w.flushWanted = false;
        std::optional<nlohmann::json> snapshot;
        if (writable_)
            snapshot = document_->json;
        lock.unlock();
        if (snapshot) {
            encodeBinaryForFile(*snapshot);
            write(snapshot->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        }
        lock.lock();
        // Another process writing in the moment between the rename and this look is missed.
        if (snapshot)
            seen_ = stamp();
        w.savedCount = written;
        w.saved.notify_all();
    }
}

void FileUserDefaults::write(const std::string& text) const {
    if (auto error = fs::createDirectories(file_.parent_path(), 0700)) {
        log().error("The preferences folder could not be created: " + error.message());
        return;
    }
    if (auto error = fs::writeAtomically(file_, Bytes(text.begin(), text.end()), 0600))
        log().error("The preferences could not be saved: " + error.message());
}

} // namespace ferrow::platform
