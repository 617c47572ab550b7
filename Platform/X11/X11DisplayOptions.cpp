#include "X11/X11DisplayOptions.h"

#include "X11/SessionBus.h"
#include "X11/XConnection.h"

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string>

namespace ferrow::platform::x11 {
namespace {

// A boolean key of an installed schema; null when the schema or the key is missing or of
// another type, or the schema has no path of its own. Looked up first: GSettings aborts the
// process on a missing schema or key and on a schema without a path.
GSettings* booleanKey(const char* schemaID, const char* key) {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source)
        return nullptr;
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, schemaID, TRUE);
    if (!schema)
        return nullptr;
    GSettings* settings = nullptr;
    if (g_settings_schema_get_path(schema) && g_settings_schema_has_key(schema, key)) {
        GSettingsSchemaKey* schemaKey = g_settings_schema_get_key(schema, key);
        if (g_variant_type_equal(g_settings_schema_key_get_value_type(schemaKey),
                                 G_VARIANT_TYPE_BOOLEAN))
            settings = g_settings_new_full(schema, nullptr, nullptr);
        g_settings_schema_key_unref(schemaKey);
    }
    g_settings_schema_unref(schema);
    return settings;
}

bool namesHighContrast(std::string theme) {
    std::ranges::transform(theme, theme.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return theme.find("highcontrast") != std::string::npos;
}

constexpr const char* kEnableAnimations = "enable-animations";
constexpr const char* kHighContrast = "high-contrast";
constexpr auto kBusAnswerTime = std::chrono::seconds(1);

} // namespace

// The settings live as long as the options: made for each read, dconf would subscribe to
// their changes on the bus and drop the subscription again every time. Their change notices go
// to a context of their own, drained at each read, so that nothing piles up where no loop runs.
struct X11DisplayOptions::GSettingsKeys {
    GSettingsKeys() : context(g_main_context_new()) {
        g_main_context_push_thread_default(context);
        interface = booleanKey("org.gnome.desktop.interface", kEnableAnimations);
        a11y = booleanKey("org.gnome.desktop.a11y.interface", kHighContrast);
        if (interface || a11y) {
            GSettingsBackend* backend = g_settings_backend_get_default();
            // Waited for, briefly: the bus may go away before any later read runs the context.
            if (std::string_view(G_OBJECT_TYPE_NAME(backend)) == "DConfSettingsBackend")
                runContextUntil(context, *keepProcessWhenSharedBusCloses(),
                                std::chrono::steady_clock::now() + kBusAnswerTime);
            g_object_unref(backend);
        }
        g_main_context_pop_thread_default(context);
    }
    GSettingsKeys(const GSettingsKeys&) = delete;
    GSettingsKeys& operator=(const GSettingsKeys&) = delete;
    ~GSettingsKeys() {
        if (interface)
            g_object_unref(interface);
        if (a11y)
            g_object_unref(a11y);
        drain();
        g_main_context_unref(context);
    }

    std::optional<bool> read(GSettings* settings, const char* key) {
        drain();
        if (!settings)
            return std::nullopt;
        return g_settings_get_boolean(settings, key) != FALSE;
    }

    void drain() {
        while (g_main_context_iteration(context, FALSE)) {
        }
    }

    GMainContext* context;
    GSettings* interface = nullptr;
    GSettings* a11y = nullptr;
};

X11DisplayOptions::X11DisplayOptions(XConnection& connection) : connection_(connection) {}

X11DisplayOptions::~X11DisplayOptions() = default;

X11DisplayOptions::GSettingsKeys& X11DisplayOptions::keys() const {
    if (!keys_)
        keys_ = std::make_unique<GSettingsKeys>();
    return *keys_;
}

std::optional<bool> X11DisplayOptions::enableAnimations() const {
    std::lock_guard lock(mutex_);
    return keys().read(keys().interface, kEnableAnimations);
}

std::optional<bool> X11DisplayOptions::highContrast() const {
    std::lock_guard lock(mutex_);
    return keys().read(keys().a11y, kHighContrast);
}

std::optional<XSettings> X11DisplayOptions::xSettings() const {
    const std::string selection = "_XSETTINGS_S" + std::to_string(connection_.screenNumber());
    const xcb_atom_t selectionAtom = connection_.atom(selection);
    const xcb_atom_t settingsAtom = connection_.atom("_XSETTINGS_SETTINGS");
    if (selectionAtom == XCB_NONE || settingsAtom == XCB_NONE)
        return std::nullopt;
    auto owner =
        connection_.reply(xcb_get_selection_owner_reply,
                          xcb_get_selection_owner(connection_.connection(), selectionAtom));
    if (!owner || owner->owner == XCB_NONE)
        return std::nullopt;
    // A manager gone since leaves a window that is gone too: no property, no settings.
    auto property =
        connection_.property(owner->owner, settingsAtom, settingsAtom, XConnection::kMaxListItems);
    if (!property || property->format != 8 || property->truncated)
        return std::nullopt;
    return XSettings::parse(property->bytes);
}

bool X11DisplayOptions::accessibilityDisplayShouldReduceMotion() const {
    if (auto settings = xSettings())
        if (auto animations = settings->integer("Gtk/EnableAnimations"))
            return *animations == 0;
    if (auto animations = enableAnimations())
        return !*animations;
    return false;
}

// Either source says so: GNOME's accessibility key is installed nearly everywhere, also on
// desktops (Xfce, openbox with a settings daemon) that choose high contrast by the theme alone.
bool X11DisplayOptions::accessibilityDisplayShouldIncreaseContrast() const {
    if (highContrast().value_or(false))
        return true;
    if (auto settings = xSettings())
        if (auto theme = settings->string("Net/ThemeName"))
            return namesHighContrast(*theme);
    return false;
}

} // namespace ferrow::platform::x11
