/*
 * Lets a test load answers into tables, hands them out through the platform interfaces and records
 * what was asked. What was not loaded gets a defined empty reply, such as attributeUnsupported,
 * nullopt, an empty rectangle or an empty std::any. The interfaces' query methods are const, so
 * the mutexes and call records they touch are mutable. FakeAccessibility also offers a hook that
 * runs in the middle of a question, which lets a test change the answers at that very moment.
 */
#pragma once

// Small table-driven stand-ins of the platform interfaces, for handing the adapters answers that
// a real desktop would not give (wrong kinds, errors, a process that ends mid-read). All are safe
// to use from several threads.

#include "Accessibility/Accessibility.h"
#include "PrivateFunctions/PrivateFunctions.h"
#include "Screens/Screens.h"
#include "WindowServer/WindowServer.h"

#include <any>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace ferrow::testing {

namespace fake {
namespace ax = platform::ax;
namespace cf = platform::cf;
namespace cg = platform::cg;
} // namespace fake

// Elements are (pid, identifier); identifier 0 is the application element.
class FakeAccessibility final : public fake::ax::Accessibility {
public:
    using AXError = fake::ax::AXError;
    using AXUIElement = fake::ax::AXUIElement;

    // A snapshot taken when the question arrives, before the hook runs, so later changes to the
    // element's time-out do not alter it.
    struct Question {
        AXUIElement element;
        std::string attribute;
        float timeout = 0; // the element's messaging time-out when asked
    };

    static AXUIElement application(fake::ax::ProcessID pid) { return {pid, 0}; }
    static AXUIElement systemWide() {
        // The identifier has all bits set, which keeps this element apart from the application
        // element of pid 0, whose identifier is 0.
        static const AXUIElement element(0, ~std::uint64_t{0});
        return element;
    }

    // The last set or fail for the same element and attribute wins.
    void set(const AXUIElement& element, const std::string& attribute, fake::cf::Value value) {
        std::lock_guard lock(mutex_);
        answers_[key(element, attribute)] = {AXError::success, std::move(value)};
    }
    void fail(const AXUIElement& element, const std::string& attribute, AXError error) {
        std::lock_guard lock(mutex_);
        // Stores an empty value beside the error, and copyAttributeValue hands out both.
        answers_[key(element, attribute)] = {error, {}};
    }
    // From now on every question to the process's elements fails with `error`.
    void quit(fake::ax::ProcessID pid, AXError error = AXError::invalidUIElement) {
        std::lock_guard lock(mutex_);
        // The loaded answers stay in their table but are no longer reached, because
        // copyAttributeValue looks here first.
        ended_[pid] = error;
    }
    bool hasQuit(fake::ax::ProcessID pid) const {
        std::lock_guard lock(mutex_);
        return ended_.contains(pid);
    }
    // Runs before each attribute question, without the fake's lock.
    void onQuestion(std::function<void(const Question&)> hook) {
        // Replaces the previous hook; an empty function turns it off.
        std::lock_guard lock(mutex_);
        hook_ = std::move(hook);
    }

    // Returns a copy made under the lock, so a test can walk through it while other threads go on
    // asking.
    std::vector<Question> questions() const {
        std::lock_guard lock(mutex_);
        return questions_;
    }
    // Every call the adapter made, questions and time-out settings together.
    int calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    int systemWideTimeouts() const {
        std::lock_guard lock(mutex_);
        return systemWideTimeouts_;
    }

    bool isProcessTrusted() const override { return true; }
    AXUIElement createApplication(fake::ax::ProcessID pid) const override {
        count();
        return application(pid);
    }
    AXUIElement createSystemWide() const override {
        count();
        return systemWide();
    }
    // Succeeds for every element and any number of seconds. Calls for the system-wide element are
    // also counted separately.
    AXError setMessagingTimeout(const AXUIElement& element, float seconds) const override {
        std::lock_guard lock(mutex_);
        ++calls_;
        if (element == systemWide())
            ++systemWideTimeouts_;
        // Kept on the element itself, where copyAttributeValue reads it back for the Question it
        // records.
        element.storeMessagingTimeout(seconds);
        return AXError::success;
    }
    // Works in the order hook, record, ended process, loaded answer. A hook that calls quit or set
    // therefore affects the very question that triggered it, which is how a process that ends
    // mid-read is played.
    AXError copyAttributeValue(const AXUIElement& element, const std::string& attribute,
                               fake::cf::Value& value) const override {
        const Question question{element, attribute, element.messagingTimeout()};
        std::function<void(const Question&)> hook;
        {
            std::lock_guard lock(mutex_);
            // Copied under the lock and called after its release. The mutex is not recursive, so a
            // hook calling set, fail or quit with the lock held would deadlock.
            hook = hook_;
        }
        if (hook)
            hook(question);
        std::lock_guard lock(mutex_);
        ++calls_;
        // Recorded whatever the outcome, including questions to ended processes. The hook ran
        // earlier and does not yet find its own question in the list.
        questions_.push_back(question);
        if (auto ended = ended_.find(element.pid()); ended != ended_.end())
            return ended->second;
        auto answer = answers_.find(key(element, attribute));
        if (answer == answers_.end())
            return AXError::attributeUnsupported;
        // Also overwrites the caller's value when the stored answer is an error, then with an
        // empty one. The two returns above leave it untouched.
        value = answer->second.second;
        return answer->second.first;
    }
    // Writing, actions and observers are not played. These methods answer notImplemented and are
    // not included in calls().
    AXError setAttributeValue(const AXUIElement&, const std::string&,
                              const fake::cf::Value&) const override {
        return AXError::notImplemented;
    }
    AXError performAction(const AXUIElement&, const std::string&) const override {
        return AXError::notImplemented;
    }
    AXError observerCreate(fake::ax::ProcessID, fake::ax::AXObserverCallback,
                           fake::ax::AXObserver&) override {
        return AXError::notImplemented;
    }
    AXError observerAddNotification(const fake::ax::AXObserver&, const AXUIElement&,
                                    const std::string&, std::uint64_t) override {
        return AXError::notImplemented;
    }
    AXError observerRemoveNotification(const fake::ax::AXObserver&, const AXUIElement&,
                                       const std::string&) override {
        return AXError::notImplemented;
    }

private:
    using Key = std::tuple<fake::ax::ProcessID, std::uint64_t, std::string>;
    // Two elements with the same pid and identifier share their answers; the messaging time-out
    // plays no part.
    static Key key(const AXUIElement& element, const std::string& attribute) {
        return {element.pid(), element.identifier(), attribute};
    }
    // Takes the lock itself, so it must not be called from a method that already holds it.
    void count() const {
        std::lock_guard lock(mutex_);
        ++calls_;
    }

    mutable std::mutex mutex_;
    std::map<Key, std::pair<AXError, fake::cf::Value>> answers_;
    std::map<fake::ax::ProcessID, AXError> ended_;
    std::function<void(const Question&)> hook_;
    mutable std::vector<Question> questions_;
    // Raised by the two create methods, setMessagingTimeout and copyAttributeValue.
    // isProcessTrusted does not count.
    mutable int calls_ = 0;
    mutable int systemWideTimeouts_ = 0;
};

class FakeWindowServer final : public fake::cg::WindowServer {
public:
    // The uuid is optional so that a display can have bounds and still no identifier.
    struct Display {
        std::optional<std::string> uuid;
        fake::cf::Rect bounds;
    };

    // nullopt makes the whole call come back without a list, which is different from a list with
    // no entries.
    void setWindowInfo(std::optional<fake::cf::Value> info) {
        std::lock_guard lock(mutex_);
        info_ = std::move(info);
    }
    void setDisplay(fake::cg::CGDirectDisplayID id, Display display) {
        std::lock_guard lock(mutex_);
        displays_[id] = std::move(display);
    }
    // The options of every window-list call, with the relative window.
    std::vector<std::pair<std::uint32_t, fake::cg::CGWindowID>> windowListCalls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }

    std::optional<fake::cf::Value> copyWindowInfo(std::uint32_t options,
                                                  fake::cg::CGWindowID relative) const override {
        std::lock_guard lock(mutex_);
        // The arguments are recorded but filter nothing: the loaded list comes back whole.
        calls_.emplace_back(options, relative);
        return info_;
    }
    std::optional<std::string> displayUUIDString(fake::cg::CGDirectDisplayID id) const override {
        std::lock_guard lock(mutex_);
        auto display = displays_.find(id);
        // An unknown display and a known one without a uuid give the same nullopt.
        return display == displays_.end() ? std::nullopt : display->second.uuid;
    }
    fake::cf::Rect displayBounds(fake::cg::CGDirectDisplayID id) const override {
        std::lock_guard lock(mutex_);
        auto display = displays_.find(id);
        return display == displays_.end() ? fake::cf::Rect{} : display->second.bounds;
    }

private:
    mutable std::mutex mutex_;
    std::optional<fake::cf::Value> info_;
    std::map<fake::cg::CGDirectDisplayID, Display> displays_;
    mutable std::vector<std::pair<std::uint32_t, fake::cg::CGWindowID>> calls_;
};

class FakeScreens final : public platform::screens::Screens {
public:
    // Filled directly by the test and returned in the same order.
    std::vector<platform::screens::Screen> list;
    std::vector<platform::screens::Screen> screens() const override { return list; }
};

// Answers the symbols it was given and counts every look-up by name.
class FakeSymbols final : public platform::privatefunctions::SymbolResolver {
public:
    FakeSymbols() = default;
    explicit FakeSymbols(std::map<std::string, std::any, std::less<>> symbols)
        : symbols_(std::move(symbols)) {}

    // std::any matches exact types only, so a symbol has to be stored as the function type its
    // reader casts to, not as a bare lambda.
    void add(const std::string& name, std::any symbol) {
        std::lock_guard lock(mutex_);
        symbols_[name] = std::move(symbol);
    }
    void remove(const std::string& name) {
        std::lock_guard lock(mutex_);
        // The look-up count of the name is kept.
        symbols_.erase(name);
    }
    int lookups(const std::string& name) const {
        std::lock_guard lock(mutex_);
        auto found = lookups_.find(name);
        return found == lookups_.end() ? 0 : found->second;
    }
    int lookups() const {
        std::lock_guard lock(mutex_);
        int total = 0;
        for (const auto& [name, count] : lookups_)
            total += count;
        return total;
    }

    std::any lookup(std::string_view name) const override {
        std::lock_guard lock(mutex_);
        // Counted before the search, so names that are missing count as well.
        ++lookups_[std::string(name)];
        auto found = symbols_.find(name);
        return found == symbols_.end() ? std::any{} : found->second;
    }

private:
    mutable std::mutex mutex_;
    // The transparent comparator std::less<> lets lookup search with a string_view without
    // building a string.
    std::map<std::string, std::any, std::less<>> symbols_;
    mutable std::map<std::string, int> lookups_;
};

// One window-list entry with the keys that the readers use.
inline fake::cf::Dictionary windowEntry(fake::cf::Value number, fake::cf::Value pid,
                                        fake::cf::Value layer, fake::cf::Rect bounds,
                                        bool onScreen = true) {
    // Number, pid and layer are taken as general values, so a test can pass the wrong kind for any
    // of them. The bounds are stored in dictionary form.
    return {{fake::cg::kCGWindowNumber, std::move(number)},
            {fake::cg::kCGWindowOwnerPID, std::move(pid)},
            {fake::cg::kCGWindowLayer, std::move(layer)},
            {fake::cg::kCGWindowBounds, fake::cg::dictionaryFromRect(bounds)},
            {fake::cg::kCGWindowIsOnscreen, onScreen}};
}

} // namespace ferrow::testing
