/*
 * Runs a real switch session against fakes and records what it does as text, so that a test can
 * compare the exact order of effects. Input goes in through the key source, whose handler answers
 * whether it took it; the session's calls come back through the environment's callbacks, which
 * append to the same journal as the key source's starts and stops. Time moves only when a test
 * waits, which advances the test clock and runs the queue on the test's own thread.
 */
#pragma once

#include "Engine/Session/SwitchSession.h"
#include "Foundation/MainQueue.h"
#include "Models/EnumStrings.h"
#include "Tests/Support/FakeSecureInput.h"
#include "Tests/Support/FakeSettings.h"
#include "Tests/Support/QueueDriver.h"
#include "Tests/Support/SettingsSamples.h"

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace ferrow {

// Found by GoogleTest through argument-dependent lookup, hence in the namespace of SwitchSession.
// The table is indexed by the enumerator's value, so its order has to follow the declaration of
// State, and a state added there needs a name here.
inline void PrintTo(SwitchSession::State state, std::ostream* out) {
    constexpr const char* names[] = {"idle", "armed", "showing", "sticky"};
    *out << names[static_cast<int>(state)];
}

} // namespace ferrow

namespace ferrow::testing {

// Records starts and stops in the journal; a start can be made to fail.
class RecordingKeySource final : public SessionKeySource {
public:
    bool startResult = true;
    ModifierSet modifiers;
    // Not owned; while it is null, starts and stops go unrecorded.
    std::vector<std::string>* journal = nullptr;

    const Handler& onInput() const override { return handler_; }
    void setOnInput(Handler handler) override { handler_ = std::move(handler); }
    bool start() override {
        // Noted before the answer, so a start made to fail still shows in the journal.
        note("keys.start");
        return startResult;
    }
    void stop() override { note("keys.stop"); }
    ModifierSet currentModifiers() const override { return modifiers; }

    // What the tap would do with the input: false when no handler is installed.
    bool send(const SessionInput& input) const { return handler_ && handler_(input); }

private:
    void note(const char* entry) const {
        if (journal)
            journal->push_back(entry);
    }
    Handler handler_;
};

inline const ModifierSet command = ModifierSet::command;
inline const ModifierSet commandShift{ModifierSet::command, ModifierSet::shift};

// Items are windows numbered from 1 across the sections and titled "w1", "w2", ...; items of
// the likely-next lane carry a reason.
inline SwitcherLayout layoutOf(const std::vector<std::pair<Lane, int>>& lanes, int first = 1) {
    SwitcherLayout layout;
    // Runs on across lanes instead of restarting in each: {recent, 2} and {likelyNext, 1} give w1
    // and w2, then w3, with pids 101 to 103. A `first` of 4 starts at w4, which keeps a second
    // layout's windows distinct from those of the first.
    int number = first;
    for (const auto& [lane, count] : lanes) {
        LaneSection section{lane, std::string(rawValue(lane)), {}};
        for (int i = 0; i < count; ++i, ++number) {
            SwitcherItem item;
            item.target = WindowTarget{static_cast<WindowNumber>(number)};
            item.lane = lane;
            item.app = {"com.example.app" + std::to_string(number), "App"};
            item.pid = 100 + number;
            item.title = "w" + std::to_string(number);
            if (lane == Lane::likelyNext)
                item.reason = SuggestionReason::usuallyNext;
            section.items.push_back(item);
        }
        layout.sections.push_back(section);
    }
    return layout;
}

inline SwitcherTarget window(int number) {
    return WindowTarget{static_cast<WindowNumber>(number)};
}

inline SwitcherConfig switcherWith(unsigned n, std::optional<Shortcut> shortcut) {
    return {sampleUUID(n), SwitcherScope::allWindows, shortcut};
}

// A session on a test clock whose environment writes every callback into `journal`:
// "layout", "search:q", "switchTo:w1", "isInFront:w1", "perform:close:w1", "selection:w1"
// ("selection:-" when the session ended), "switched:w1" (+shown, +chose), "cancelled".
struct SessionHarness {
    platform::TestClock clock;
    platform::MainQueue queue{clock};
    std::vector<std::string> journal;
    RecordingKeySource keys;
    FakeSecureInput secureInput;
    StaticSettings settings;
    // What the environment answers: `normal` for layout(), `results[query]` for search().
    SwitcherLayout normal = layoutOf({{Lane::recent, 3}});
    // Keyed by the exact query text.
    std::map<std::string, SwitcherLayout> results;
    bool inFront = true;
    std::vector<SwitchOutcome> outcomes;
    // Declared last, so it is destroyed first, while the queue, key source, settings and journal
    // it was given still exist.
    std::unique_ptr<SwitchSession> session;

    SessionHarness() {
        // Set before the session is made, so that a start or stop during its construction would be
        // recorded too.
        keys.journal = &journal;
        session =
            std::make_unique<SwitchSession>(environment(), keys, secureInput, settings, queue);
    }

    // The callbacks capture this, so the harness has to stay at the address where it was
    // constructed for as long as the session lives.
    SessionEnvironment environment() {
        SessionEnvironment env;
        env.layout = [this](const SwitcherConfig&) {
            journal.push_back("layout");
            // Returned as a copy at each call: a test may change `normal` while the session runs,
            // and the next request for a layout sees the change.
            return normal;
        };
        env.search = [this](const std::string& query, const SwitcherConfig&) {
            journal.push_back("search:" + query);
            // A query without an entry gets an empty layout, which the lookup also adds to the
            // map.
            return results[query];
        };
        env.switchTo = [this](const SwitcherItem& item) {
            journal.push_back("switchTo:" + item.title);
        };
        env.isInFront = [this](const SwitcherItem& item) {
            journal.push_back("isInFront:" + item.title);
            return inFront;
        };
        env.perform = [this](WindowAction action, const SwitcherItem& item) {
            journal.push_back("perform:" + std::string(rawValue(action)) + ":" + item.title);
        };
        env.selectionChanged = [this](const std::optional<SwitcherItem>& item) {
            journal.push_back("selection:" + (item ? item->title : "-"));
        };
        env.switched = [this](const SwitchOutcome& outcome) {
            // Kept whole as well, for checks on what the journal's text leaves out.
            outcomes.push_back(outcome);
            // Choosing a suggested w2 from a panel that showed suggestions reads
            // "switched:w2+shown+chose".
            journal.push_back("switched:" + outcome.item.title +
                              (outcome.shownSuggestions ? "+shown" : "") +
                              (outcome.choseSuggestion ? "+chose" : ""));
        };
        env.cancelled = [this] { journal.push_back("cancelled"); };
        return env;
    }

    SwitchSession::State state() const { return session->state(); }
    std::string selectedTitle() const {
        auto item = session->selectedItem();
        return item ? item->title : "-";
    }

    // The result can be dropped because advance reports a reached pass limit as a test failure
    // itself.
    void wait(double secondsToWait) { advance(queue, clock, platform::seconds(secondsToWait)); }
    bool press(std::uint16_t keyCode, ModifierSet held = ModifierSet::command,
               bool isRepeat = false) {
        // The held set travels with the stroke only; keys.modifiers keeps its value, so a poll
        // afterwards still reads what changeModifiers last set.
        return keys.send(KeyStroke{keyCode, held, isRepeat});
    }
    // The tap's flags-changed event; the poll reads the same set.
    bool changeModifiers(ModifierSet held) {
        // Stored before the event is sent, since the handler may ask for the current modifiers
        // while it runs.
        keys.modifiers = held;
        return keys.send(held);
    }
};

} // namespace ferrow::testing
