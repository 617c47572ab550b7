#include "X11/GSettingsBindings.h"

#include "X11/SessionBus.h"
#include "X11/SwitcherAccelerator.h"

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace ferrow::platform::x11 {
namespace {

using Deadline = SessionBus::Deadline;
using Accelerators = std::vector<std::string>;

constexpr auto kTimeLimit = std::chrono::seconds(1);
constexpr auto kReadBackInterval = std::chrono::milliseconds(2);

struct FamilyKeys {
    const char* schema;
    std::vector<const char*> keys;
    // Marco's keys hold one accelerator as a string; the others a list.
    bool single;
};

FamilyKeys familyKeys(GSettingsFamily family) {
    switch (family) {
    case GSettingsFamily::gnome:
    case GSettingsFamily::cinnamon:
        return {family == GSettingsFamily::gnome ? "org.gnome.desktop.wm.keybindings"
                                                 : "org.cinnamon.desktop.keybindings.wm",
                {"switch-applications", "switch-applications-backward", "switch-windows",
                 "switch-windows-backward", "switch-group", "switch-group-backward"},
                false};
    case GSettingsFamily::mate:
        // Marco's switch-group is on Alt+` by default: a switching binding of the same keys.
        return {
            "org.mate.Marco.global-keybindings",
            {"switch-windows", "switch-windows-backward", "switch-group", "switch-group-backward"},
            true};
    }
    return {};
}

constexpr const char* kDisabled = "disabled";

// The key's value as the record keeps it: the list, or the one string.
nlohmann::json toJSON(const Accelerators& accelerators, bool single) {
    if (single)
        return accelerators.empty() ? std::string(kDisabled) : accelerators.front();
    return accelerators;
}

std::optional<Accelerators> fromJSON(const nlohmann::json& value, bool single) {
    if (single) {
        if (!value.is_string())
            return std::nullopt;
        const auto text = value.get<std::string>();
        return text == kDisabled || text.empty() ? Accelerators{} : Accelerators{text};
    }
    if (!value.is_array())
        return std::nullopt;
    Accelerators accelerators;
    for (const auto& item : value) {
        if (!item.is_string())
            return std::nullopt;
        accelerators.push_back(item.get<std::string>());
    }
    return accelerators;
}

// The writable database of the dconf profile in use, as dconf itself chooses it: DCONF_PROFILE
// (a name or a path), else "user"; a profile without a file is the user's database alone.
std::string dconfUserDatabase() {
    std::string profile = "user";
    if (const char* name = std::getenv("DCONF_PROFILE"); name && *name)
        profile = name;
    std::vector<std::string> candidates;
    if (profile.front() == '/') {
        candidates.push_back(profile);
    } else {
        candidates.push_back("/etc/dconf/profile/" + profile);
        const char* dirs = std::getenv("XDG_DATA_DIRS");
        std::istringstream list(dirs && *dirs ? dirs : "/usr/local/share:/usr/share");
        for (std::string dir; std::getline(list, dir, ':');)
            if (!dir.empty())
                candidates.push_back(dir + "/dconf/profile/" + profile);
    }
    for (const auto& candidate : candidates) {
        std::ifstream file(candidate);
        if (!file)
            continue;
        for (std::string line; std::getline(file, line);) {
            line.erase(0, line.find_first_not_of(" \t"));
            if (line.empty() || line.front() == '#')
                continue;
            // Only a user database at the head of the profile takes writes.
            constexpr std::string_view prefix = "user-db:";
            if (line.rfind(prefix, 0) != 0)
                return {};
            auto name = line.substr(prefix.size());
            name.erase(name.find_last_not_of(" \t\r") + 1);
            return name;
        }
        return {};
    }
    return profile == "user" ? "user" : std::string{};
}

class GSettingsBindings final : public SwitcherBindings {
public:
    GSettingsBindings(FamilyKeys keys, std::string manager, GSettingsSchema* schema,
                      bool throughDconf)
        : keys_(std::move(keys)), manager_(std::move(manager)), schema_(schema),
          context_(g_main_context_new()), throughDconf_(throughDconf) {
        // Change notices go to a context of this object's own, drained at each call, so that
        // nothing piles up where no loop runs (the guard's process).
        g_main_context_push_thread_default(context_);
        settings_ = g_settings_new_full(schema_, nullptr, nullptr);
        if (throughDconf_)
            keepProcessWhenSharedBusCloses();
        g_main_context_pop_thread_default(context_);
        if (const char* path = g_settings_schema_get_path(schema_))
            path_ = path;
        if (throughDconf_)
            database_ = dconfUserDatabase();
        for (const char* key : keys_.keys) {
            if (!g_settings_schema_has_key(schema_, key))
                continue;
            GSettingsSchemaKey* schemaKey = g_settings_schema_get_key(schema_, key);
            const GVariantType* type = g_settings_schema_key_get_value_type(schemaKey);
            if (!g_variant_type_equal(type, keys_.single ? G_VARIANT_TYPE_STRING
                                                         : G_VARIANT_TYPE_STRING_ARRAY))
                unexpectedType_ = true;
            g_settings_schema_key_unref(schemaKey);
            present_.push_back(key);
        }
    }

    ~GSettingsBindings() override {
        g_object_unref(settings_);
        g_settings_schema_unref(schema_);
        drain();
        g_main_context_unref(context_);
    }

    std::string manager() const override { return manager_; }

    std::optional<bool> binds(int hotKey) override {
        drain();
        if (unexpectedType_)
            return std::nullopt;
        for (const char* key : present_)
            for (const auto& accelerator : read(key).value)
                if (switcherHotKeyOfAccelerator(accelerator) == hotKey)
                    return true;
        return false;
    }

    std::optional<nlohmann::json> remove(int hotKey) override {
        drain();
        const Deadline deadline = std::chrono::steady_clock::now() + kTimeLimit;
        if (unexpectedType_)
            return std::nullopt;
        std::vector<Change> changes;
        nlohmann::json keys = nlohmann::json::array();
        for (const char* key : present_) {
            const Reading before = read(key);
            Accelerators after;
            std::copy_if(before.value.begin(), before.value.end(), std::back_inserter(after),
                         [&](const std::string& accelerator) {
                             return switcherHotKeyOfAccelerator(accelerator) != hotKey;
                         });
            if (after == before.value)
                continue;
            changes.push_back({key, after, false, before});
            keys.push_back({{"key", key},
                            {"before", toJSON(before.value, keys_.single)},
                            {"userSet", before.userSet},
                            {"after", toJSON(after, keys_.single)}});
        }
        if (changes.empty() || !write(changes, deadline))
            return std::nullopt;
        return nlohmann::json{{"schema", keys_.schema}, {"keys", keys}};
    }

    bool restore(int, const nlohmann::json& removed) override {
        drain();
        const Deadline deadline = std::chrono::steady_clock::now() + kTimeLimit;
        if (unexpectedType_ || !removed.is_object())
            return false;
        const auto schema = removed.find("schema");
        if (schema == removed.end() || !schema->is_string() || *schema != keys_.schema)
            return false;
        const auto keys = removed.find("keys");
        if (keys == removed.end() || !keys->is_array())
            return false;
        std::vector<Change> changes;
        for (const auto& entry : *keys) {
            if (!entry.is_object())
                return false;
            const auto key = entry.find("key");
            const auto userSet = entry.find("userSet");
            if (key == entry.end() || !key->is_string() || userSet == entry.end() ||
                !userSet->is_boolean())
                return false;
            const auto name = std::find(present_.begin(), present_.end(), key->get<std::string>());
            const auto before = fromJSON(entry.value("before", nlohmann::json()), keys_.single);
            const auto after = fromJSON(entry.value("after", nlohmann::json()), keys_.single);
            if (name == present_.end() || !before || !after)
                return false;
            const Reading now = read(*name);
            if (auto change = restoring(*name, *before, userSet->get<bool>(), *after, now))
                changes.push_back(std::move(*change));
        }
        return changes.empty() || write(changes, deadline);
    }

private:
    struct Reading {
        Accelerators value;
        bool userSet = false;
    };
    // A key's new value, or its reset to the default; `previous` puts it back.
    struct Change {
        const char* key;
        Accelerators value;
        bool reset;
        Reading previous;
    };

    // The change that gives a key back what was removed from it. Untouched since the removal:
    // exactly the value it had (a default again the default). Changed by the user meanwhile:
    // their value with the removed accelerators put back where they were, except that a
    // one-accelerator key they bound again keeps their binding.
    std::optional<Change> restoring(const char* key, const Accelerators& before, bool userSet,
                                    const Accelerators& after, const Reading& now) const {
        if (now.value == after)
            return Change{key, before, !userSet, now};
        if (keys_.single)
            return std::nullopt;
        Accelerators value = now.value;
        for (std::size_t index = 0; index < before.size(); ++index) {
            const auto& accelerator = before[index];
            if (std::find(after.begin(), after.end(), accelerator) != after.end() ||
                std::find(value.begin(), value.end(), accelerator) != value.end())
                continue;
            value.insert(value.begin() + static_cast<std::ptrdiff_t>(std::min(index, value.size())),
                         accelerator);
        }
        if (value == now.value)
            return std::nullopt;
        return Change{key, value, false, now};
    }

    Reading read(const char* key) const {
        Reading reading;
        GVariant* value = g_settings_get_value(settings_, key);
        if (keys_.single) {
            const char* text = g_variant_get_string(value, nullptr);
            if (text && *text && std::string_view(text) != kDisabled)
                reading.value.emplace_back(text);
        } else {
            gsize count = 0;
            const gchar** items = g_variant_get_strv(value, &count);
            reading.value.assign(items, items + count);
            g_free(items);
        }
        g_variant_unref(value);
        if (GVariant* user = g_settings_get_user_value(settings_, key)) {
            reading.userSet = true;
            g_variant_unref(user);
        }
        return reading;
    }

    GVariant* variant(const Accelerators& value) const {
        if (keys_.single)
            return g_variant_new_string(value.empty() ? kDisabled : value.front().c_str());
        std::vector<const char*> items;
        for (const auto& item : value)
            items.push_back(item.c_str());
        return g_variant_new_strv(items.data(), static_cast<gssize>(items.size()));
    }

    bool landed(const std::vector<Change>& changes) const {
        return std::all_of(changes.begin(), changes.end(), [&](const Change& change) {
            // A reset key is back to whatever the schema now gives it.
            const Reading now = read(change.key);
            return change.reset ? !now.userSet : now.userSet && now.value == change.value;
        });
    }

    // Writes every change at once and waits until they read back; on any failure puts the
    // previous values back, so that nothing is left half-written.
    bool write(const std::vector<Change>& changes, Deadline deadline) {
        if (throughDconf_)
            return writeThroughDconf(changes, deadline);
        // One delayed batch, so that the store takes every key at once.
        g_main_context_push_thread_default(context_);
        GSettings* batch = g_settings_new_full(schema_, nullptr, nullptr);
        g_main_context_pop_thread_default(context_);
        g_settings_delay(batch);
        auto apply = [&](bool previous) {
            for (const auto& change : changes) {
                if (previous ? !change.previous.userSet : change.reset)
                    g_settings_reset(batch, change.key);
                else
                    g_settings_set_value(batch, change.key,
                                         variant(previous ? change.previous.value : change.value));
            }
            g_settings_apply(batch);
            g_settings_sync();
        };
        apply(false);
        const bool done = landed(changes);
        if (!done)
            apply(true);
        g_object_unref(batch);
        return done;
    }

    // dconf's writer takes one change set per call and answers once it is in the database, but
    // GSettings would wait for that answer without end; the call is made here, bounded. A change
    // set left unanswered may still be carried out when the writer wakes, so the previous values
    // are sent right behind it.
    bool writeThroughDconf(const std::vector<Change>& changes, Deadline deadline) {
        if (database_.empty())
            return false;
        const std::string writer = "/ca/desrt/dconf/Writer/" + database_;
        auto changeSet = [&](bool previous) {
            GVariantBuilder builder;
            g_variant_builder_init(&builder, G_VARIANT_TYPE("a{smv}"));
            for (const auto& change : changes) {
                const std::string path = path_ + change.key;
                const bool reset = previous ? !change.previous.userSet : change.reset;
                GVariant* value =
                    reset ? nullptr : variant(previous ? change.previous.value : change.value);
                g_variant_builder_add(&builder, "{smv}", path.c_str(), value);
            }
            GVariant* set = g_variant_ref_sink(g_variant_builder_end(&builder));
            GVariant* normal = g_variant_get_normal_form(set);
            g_variant_unref(set);
            GVariant* bytes =
                g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, g_variant_get_data(normal),
                                          g_variant_get_size(normal), sizeof(guchar));
            g_variant_unref(normal);
            return g_variant_new("(@ay)", bytes);
        };
        const bool answered = bus_.call("ca.desrt.dconf", writer.c_str(), "ca.desrt.dconf.Writer",
                                        "Change", changeSet(false), "(s)", deadline) != nullptr;
        bool done = answered;
        if (done) {
            // The answer comes once the database file is written; this process's reader sees
            // it on its next look.
            while (!(done = landed(changes)) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(kReadBackInterval);
        }
        if (!done)
            bus_.post("ca.desrt.dconf", writer.c_str(), "ca.desrt.dconf.Writer", "Change",
                      changeSet(true));
        return done;
    }

    void drain() {
        while (g_main_context_iteration(context_, FALSE)) {
        }
    }

    FamilyKeys keys_;
    std::string manager_;
    GSettingsSchema* schema_;
    GMainContext* context_;
    GSettings* settings_ = nullptr;
    std::string path_;
    std::string database_;
    std::vector<const char*> present_;
    bool unexpectedType_ = false;
    bool throughDconf_;
    SessionBus bus_;
};

} // namespace

std::unique_ptr<SwitcherBindings> makeGSettingsBindings(GSettingsFamily family,
                                                        std::string manager) {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source)
        return nullptr;
    FamilyKeys keys = familyKeys(family);
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, keys.schema, TRUE);
    if (!schema)
        return nullptr;
    // GIO falls back to settings kept in this process alone, which no manager would see.
    GSettingsBackend* store = g_settings_backend_get_default();
    const std::string backend = G_OBJECT_TYPE_NAME(store);
    g_object_unref(store);
    if (backend == "GMemorySettingsBackend" || backend == "GNullSettingsBackend" ||
        g_settings_schema_get_path(schema) == nullptr) {
        g_settings_schema_unref(schema);
        return nullptr;
    }
    return std::make_unique<GSettingsBindings>(std::move(keys), std::move(manager), schema,
                                               backend == "DConfSettingsBackend");
}

} // namespace ferrow::platform::x11
