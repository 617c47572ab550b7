#include "X11/X11SystemSwitcher.h"

#include "Foundation/Log.h"
#include "X11/SwitcherBindingsDispatch.h"

namespace ferrow::platform::x11 {
namespace {

namespace pf = privatefunctions;

const Log& log() {
    static const Log instance("com.ferrow.app", "Takeover");
    return instance;
}

bool isSwitcherHotKey(std::int32_t hotKey) {
    return hotKey == 1 || hotKey == 2;
}

} // namespace

std::unique_ptr<X11SystemSwitcher> X11SystemSwitcher::open(const char* displayName,
                                                           std::filesystem::path recordFolder) {
    std::shared_ptr<ManagerConnection> connection = ManagerConnection::open(displayName);
    std::optional<std::string> name;
    if (connection)
        name = connection->windowManagerName();
    auto bindings = makeSwitcherBindings(name, connection);
    return std::make_unique<X11SystemSwitcher>(std::move(bindings), std::move(recordFolder),
                                               std::move(name));
}

X11SystemSwitcher::X11SystemSwitcher(std::unique_ptr<SwitcherBindings> bindings,
                                     std::filesystem::path recordFolder,
                                     std::optional<std::string> managerName)
    : bindings_(std::move(bindings)), managerName_(std::move(managerName)) {
    if (bindings_)
        record_.emplace(std::move(recordFolder), bindings_->manager());
    else
        unbindByHand_ = unbindByHandText(managerName_);
}

std::int32_t X11SystemSwitcher::setEnabled(std::int32_t hotKey, bool enabled) {
    if (!bindings_ || !isSwitcherHotKey(hotKey))
        return -1;
    return enabled ? switchOn(hotKey) : switchOff(hotKey);
}

bool X11SystemSwitcher::isEnabled(std::int32_t hotKey) {
    if (!bindings_ || !isSwitcherHotKey(hotKey))
        return true;
    return bindings_->binds(hotKey).value_or(true);
}

// The record holds the originals before the manager's settings change, and once they have
// changed what puts them back: a process killed at any point leaves a record to restore from.
std::int32_t X11SystemSwitcher::switchOff(std::int32_t hotKey) {
    auto content = record_->read();
    if (!content)
        return -1;
    const auto binds = bindings_->binds(hotKey);
    if (!binds)
        return -1;
    if (!*binds)
        return 0;
    // Bound again since an earlier removal (the user, or the manager's own reset): what is
    // bound now is what goes back.
    auto earlier = content->removed.find(hotKey);
    const auto kept = earlier == content->removed.end() ? std::optional<nlohmann::json>()
                                                        : std::optional(earlier->second);
    content->removed[hotKey] = nullptr;
    if (!record_->write(*content))
        return -1;
    auto removed = bindings_->remove(hotKey);
    if (!removed) {
        if (kept)
            content->removed[hotKey] = *kept;
        else
            content->removed.erase(hotKey);
        record_->write(*content);
        return -1;
    }
    content->removed[hotKey] = *removed;
    if (!record_->write(*content)) {
        // Without a record nothing would bring them back after a crash.
        bindings_->restore(hotKey, *removed);
        content->removed.erase(hotKey);
        record_->write(*content);
        return -1;
    }
    return 0;
}

std::int32_t X11SystemSwitcher::switchOn(std::int32_t hotKey) {
    auto content = record_->read();
    if (!content)
        return -1;
    auto entry = content->removed.find(hotKey);
    if (entry == content->removed.end())
        return 0;
    if (entry->second.is_null()) {
        // A removal cut short: the manager either never changed or its change cannot be
        // undone from here.
        if (bindings_->binds(hotKey) != true)
            log().error("Symbolic hot key " + std::to_string(hotKey) +
                        " was being switched off when Ferrow stopped; check " +
                        bindings_->manager() + "'s Alt+Tab binding");
    } else if (!bindings_->restore(hotKey, entry->second)) {
        return -1;
    }
    content->removed.erase(entry);
    return record_->write(*content) ? 0 : -1;
}

std::any X11SystemSwitcher::lookup(std::string_view name) const {
    if (!bindings_)
        return {};
    auto* self = const_cast<X11SystemSwitcher*>(this);
    if (name == "CGSSetSymbolicHotKeyEnabled")
        return pf::CGSSetSymbolicHotKeyEnabled([self](std::int32_t hotKey, bool enabled) {
            return self->setEnabled(hotKey, enabled);
        });
    if (name == "CGSIsSymbolicHotKeyEnabled")
        return pf::CGSIsSymbolicHotKeyEnabled(
            [self](std::int32_t hotKey) { return self->isEnabled(hotKey); });
    return {};
}

} // namespace ferrow::platform::x11
