/*
 * Reads, removes and restores the xfwm4 switching shortcuts of a hot key through calls to xfconfd.
 * Removing and restoring follow the same path: read the tree, send one change per property, read
 * again to confirm, and post the opposite changes if anything failed. The calls of one operation
 * share a single deadline. Reads of the tree go through all(), which also refills typed_, so that
 * member describes the latest read and nothing older.
 */
#include "X11/XfconfBindings.h"

#include "X11/SessionBus.h"
#include "X11/SwitcherAccelerator.h"

#include <gio/gio.h>

#include <algorithm>
#include <array>
#include <map>
#include <string_view>

namespace ferrow::platform::x11 {
namespace {

using Deadline = SessionBus::Deadline;
// Property name to its action.
using Properties = std::map<std::string, std::string>;

// A budget for a whole operation, not for each call: binds, remove and restore compute one
// deadline and hand it down.
constexpr auto kTimeLimit = std::chrono::seconds(1);
constexpr const char* kService = "org.xfce.Xfconf";
constexpr const char* kObject = "/org/xfce/Xfconf";
constexpr const char* kInterface = "org.xfce.Xfconf";
constexpr const char* kChannel = "xfce4-keyboard-shortcuts";
// While it runs, xfwm4 binds only what is here (without this tree it binds nothing, not the
// defaults); at its start it copies /xfwm4/default here unless "override" here is true.
constexpr std::string_view kBase = "/xfwm4/custom";

// A hot key bound to any other action counts as unbound here, so remove never touches such a
// binding.
bool isSwitchingAction(std::string_view action) {
    constexpr std::array<std::string_view, 4> actions{
        "cycle_windows_key", "cycle_reverse_windows_key", "switch_window_key",
        "switch_application_key"};
    return std::find(actions.begin(), actions.end(), action) != actions.end();
}

class XfconfBindings final : public SwitcherBindings {
public:
    std::string manager() const override { return "Xfwm4"; }

    std::optional<bool> binds(int hotKey) override {
        const auto bound = switching(hotKey, std::chrono::steady_clock::now() + kTimeLimit);
        if (!bound)
            return std::nullopt;
        // False means that xfconfd answered and no switching action is bound; no value means that
        // this could not be found out.
        return !bound->empty();
    }

    std::optional<nlohmann::json> remove(int hotKey) override {
        const Deadline deadline = std::chrono::steady_clock::now() + kTimeLimit;
        const auto bound = switching(hotKey, deadline);
        if (!bound || bound->empty())
            return std::nullopt;
        std::vector<std::string> sent;
        for (const auto& [name, action] : *bound) {
            // Recorded before the call, because a reset whose reply never came may still have been
            // carried out; putBack has to cover it too.
            sent.push_back(name);
            // FALSE keeps the reset from being recursive: it applies to this property, not to
            // those below it.
            if (!call("ResetProperty", g_variant_new("(ssb)", kChannel, name.c_str(), FALSE),
                      deadline)) {
                putBack(sent, *bound);
                return std::nullopt;
            }
        }
        // Gone once they read back as gone.
        const auto after = all(deadline);
        // Successful replies are not enough: one name still listed makes the whole removal fail
        // and be undone.
        if (!after || std::any_of(bound->begin(), bound->end(), [&](const auto& property) {
                return after->contains(property.first);
            })) {
            putBack(sent, *bound);
            return std::nullopt;
        }
        // restore reads exactly this shape, so the keys "channel", "properties", "name" and
        // "value" have to change in both places together.
        nlohmann::json properties = nlohmann::json::array();
        for (const auto& [name, action] : *bound)
            properties.push_back({{"name", name}, {"value", action}});
        return nlohmann::json{{"channel", kChannel}, {"properties", properties}};
    }

    // The hot key is not needed, since the record names its own properties. The whole record is
    // checked before the first call on the bus, so a malformed entry returns false with nothing
    // changed.
    bool restore(int, const nlohmann::json& removed) override {
        const Deadline deadline = std::chrono::steady_clock::now() + kTimeLimit;
        if (!removed.is_object())
            return false;
        const auto channel = removed.find("channel");
        if (channel == removed.end() || !channel->is_string() || *channel != kChannel)
            return false;
        const auto listed = removed.find("properties");
        if (listed == removed.end() || !listed->is_array())
            return false;
        Properties wanted;
        for (const auto& property : *listed) {
            if (!property.is_object())
                return false;
            const auto name = property.find("name");
            const auto value = property.find("value");
            // The name must lie under the base, or a record could write elsewhere in the channel.
            // Searching backwards from position 0 tests the start of the text alone:
            // "/xfwm4/custom/x" passes, "/xfwm4/customx" does not.
            if (name == property.end() || value == property.end() || !name->is_string() ||
                !value->is_string() ||
                name->get<std::string>().rfind(std::string(kBase) + "/", 0) != 0)
                return false;
            wanted[name->get<std::string>()] = value->get<std::string>();
        }
        // Has to run before the loop below, which also consults the typed_ that this call fills.
        const auto now = all(deadline);
        if (!now)
            return false;
        // A combination the user bound again meanwhile keeps their binding.
        std::vector<std::string> sent;
        for (const auto& [name, action] : wanted) {
            if (now->contains(name) || typed_.contains(name))
                continue;
            sent.push_back(name);
            if (!call("SetProperty",
                      g_variant_new("(ssv)", kChannel, name.c_str(),
                                    g_variant_new_string(action.c_str())),
                      deadline)) {
                takeBack(sent);
                return false;
            }
        }
        // Reached with nothing sent when the record lists no properties or all of its names are in
        // use again; both count as success, without a second read.
        if (sent.empty())
            return true;
        const auto after = all(deadline);
        // The value is compared too, not just the name. Indexing wanted cannot add an entry here,
        // because the names in sent were taken from its keys.
        const bool back = after && std::all_of(sent.begin(), sent.end(), [&](const auto& name) {
                              const auto found = after->find(name);
                              return found != after->end() && found->second == wanted[name];
                          });
        if (!back)
            takeBack(sent);
        return back;
    }

    // Whether xfconfd answers at all.
    bool answers() {
        return bus_.call(kService, kObject, kInterface, "ListChannels", nullptr, "(as)",
                         std::chrono::steady_clock::now() + kTimeLimit) != nullptr;
    }

private:
    bool call(const char* method, GVariant* parameters, Deadline deadline) {
        return bus_.call(kService, kObject, kInterface, method, parameters, nullptr, deadline) !=
               nullptr;
    }

    // Every string property under the base with its value; the names of those of another type
    // land in `typed_`. Null when xfconfd did not answer.
    std::optional<Properties> all(Deadline deadline) {
        // Cleared before the call, so a read that fails leaves no names from an earlier one
        // behind.
        typed_.clear();
        auto reply = bus_.call(kService, kObject, kInterface, "GetAllProperties",
                               g_variant_new("(ss)", kChannel, std::string(kBase).c_str()),
                               "(a{sv})", deadline);
        Properties properties;
        if (!reply) {
            // A base with nothing under it is not found; that is an empty answer.
            if (bus_.errorName() == "org.xfce.Xfconf.Error.PropertyNotFound")
                return properties;
            return std::nullopt;
        }
        GVariantIter* iterator = nullptr;
        g_variant_get(reply.get(), "(a{sv})", &iterator);
        const gchar* name = nullptr;
        GVariant* value = nullptr;
        // The loop call releases the previous value at each step, so leaving the loop early would
        // leak the current one. The name is borrowed from the reply; the maps copy it.
        while (g_variant_iter_loop(iterator, "{&sv}", &name, &value)) {
            if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING))
                properties[name] = g_variant_get_string(value, nullptr);
            else
                typed_[name] = g_variant_get_type_string(value);
        }
        g_variant_iter_free(iterator);
        return properties;
    }

    // Hot key n's switching bindings; null when xfconfd did not answer or one of the hot key's
    // properties holds something other than an action's name.
    std::optional<Properties> switching(int hotKey, Deadline deadline) {
        const auto properties = all(deadline);
        if (!properties)
            return std::nullopt;
        const std::string prefix = std::string(kBase) + "/";
        // The prefix test must come first, since substr throws when it starts past the end: the
        // base itself has 13 characters and the prefix 14.
        auto ofHotKey = [&](const std::string& name) {
            return name.rfind(prefix, 0) == 0 &&
                   switcherHotKeyOfAccelerator(std::string_view(name).substr(prefix.size())) ==
                       hotKey;
        };
        if (std::any_of(typed_.begin(), typed_.end(),
                        [&](const auto& property) { return ofHotKey(property.first); }))
            return std::nullopt;
        Properties bound;
        for (const auto& [name, action] : *properties)
            if (ofHotKey(name) && isSwitchingAction(action))
                bound[name] = action;
        return bound;
    }

    // Undoes removals already sent, the one left unanswered included, in order behind them.
    void putBack(const std::vector<std::string>& names, const Properties& values) {
        // Posted rather than called, because the deadline may already be used up and the callers
        // report failure either way. The names must be keys of the given values, or at() throws.
        for (const auto& name : names)
            bus_.post(kService, kObject, kInterface, "SetProperty",
                      g_variant_new("(ssv)", kChannel, name.c_str(),
                                    g_variant_new_string(values.at(name).c_str())));
    }

    // Resetting is the right undo for restore, because it sets only names that its first read did
    // not list.
    void takeBack(const std::vector<std::string>& names) {
        for (const auto& name : names)
            bus_.post(kService, kObject, kInterface, "ResetProperty",
                      g_variant_new("(ssb)", kChannel, name.c_str(), FALSE));
    }

    SessionBus bus_;
    // Property name to its GVariant type string, such as "b" for a boolean. It lets restore see
    // that a name is in use although all() leaves it out of its result.
    std::map<std::string, std::string> typed_;
};

} // namespace

std::unique_ptr<SwitcherBindings> makeXfconfBindings() {
    // Kept as the concrete class until the check is done, since answers() is not part of what
    // XfconfBindings overrides.
    auto bindings = std::make_unique<XfconfBindings>();
    if (!bindings->answers())
        return nullptr;
    return bindings;
}

} // namespace ferrow::platform::x11
