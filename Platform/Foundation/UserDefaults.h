#pragma once

#include "Foundation/Bytes.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <variant>

namespace ferrow::platform {

using DefaultsValue = std::variant<bool, std::int64_t, double, std::string, Bytes>;

// A key-value domain of user preferences.
class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    virtual std::optional<DefaultsValue> object(const std::string& key) const = 0;
    virtual void setObject(const std::string& key, DefaultsValue value) = 0;
    virtual void removeObject(const std::string& key) = 0;
    // Takes in what another process stored since this domain last looked; answers whether
    // anything was read. A domain that no one else can change has nothing to do.
    virtual bool synchronize() { return false; }

    // Typed reads answer nothing when the key is absent or holds another type.
    std::optional<Bytes> data(const std::string& key) const;
    std::optional<bool> boolean(const std::string& key) const;
    std::optional<std::string> string(const std::string& key) const;
};

class InMemoryUserDefaults : public UserDefaults {
public:
    std::optional<DefaultsValue> object(const std::string& key) const override;
    void setObject(const std::string& key, DefaultsValue value) override;
    void removeObject(const std::string& key) override;

private:
    mutable std::mutex mutex_;
    std::map<std::string, DefaultsValue> values_;
};

// One JSON file, read once when made and written atomically (mode 0600) after changes. A change
// is seen by readers at once; the file is written on a thread of its own, at most once per
// `coalescing` span, so a burst of changes (a slider drag) costs its caller no disk time and
// writes the last value. A file that does not parse is moved aside under a new name and never
// overwritten; a file that exists but cannot be read or moved turns writing off, so nothing
// stored is ever lost. Before a value that cannot be read is replaced or removed, the file is
// copied aside the same way.
class FileUserDefaults : public UserDefaults {
public:
    // A drag's changes come far faster than this; a crash loses no more than this.
    static constexpr std::chrono::milliseconds defaultCoalescing{250};

    explicit FileUserDefaults(std::filesystem::path file,
                              std::chrono::milliseconds coalescing = defaultCoalescing);
    // Flushes.
    ~FileUserDefaults() override;

    // $XDG_CONFIG_HOME/com.ferrow.app/defaults.json, else under ~/.config.
    static std::filesystem::path standardFile();

    std::optional<DefaultsValue> object(const std::string& key) const override;
    void setObject(const std::string& key, DefaultsValue value) override;
    void removeObject(const std::string& key) override;
    // Reads the file again when it changed on disk since this domain last read or wrote it. Own
    // changes not yet on disk are newer and win: the file is then left to the writer. A file
    // that no longer parses is kept aside as on opening, and the values held stay.
    bool synchronize() override;

    // Writes the changes not yet on disk and returns once they are (or once writing failed).
    // Thread-safe; the process calls it before it ends, a destructor that never runs included.
    void flush();

    const std::filesystem::path& file() const { return file_; }
    bool isWritable() const;
    // Where a damaged file was moved or copied to, when one was.
    std::optional<std::filesystem::path> damagedFileKeptAt() const;

private:
    struct Document;
    struct Writer;

    // The file's identity and last change, to tell another writer's file from the last one seen.
    struct Stamp {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = -1;
        std::int64_t modified = 0;
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };
    // None when the file cannot be looked at (a missing file included).
    std::optional<Stamp> stamp() const;
    void load();
    // Under mutex_.
    void changed();
    void runWriter();
    void write(const std::string& text) const;
    void keepAsideBeforeReplacing(const std::string& key);
    void keepAside(bool move, const std::string& failed, const std::string& kept);

    std::filesystem::path file_;
    const std::chrono::milliseconds coalescing_;
    mutable std::mutex mutex_;
    // Values of kinds this domain does not know stay in the document untouched. Kept out of
    // this header, which the settings store brings into much of the code.
    std::unique_ptr<Document> document_;
    std::set<std::string> unreadableKeys_;
    bool writable_ = true;
    std::optional<std::filesystem::path> damagedFile_;
    // The file as this domain last read or wrote it.
    std::optional<Stamp> seen_;

    // Its thread is started by the first change, so that a domain only read costs no thread.
    std::unique_ptr<Writer> writer_;
};

} // namespace ferrow::platform
