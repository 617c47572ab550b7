/*
 * Runs one shortcut field as a state machine with two modes, idle and recording. While recording,
 * keyDown and modifiersChanged turn decoded keys into held caps, a refusal or an accepted
 * shortcut, and the text getters derive what the field shows from that state. State changes
 * compare first, then send objectWillChange, then assign, so observers hear of a change before it
 * happens and hear nothing when the value is the same. Every way out of recording passes through
 * endRecording, which runs before the model replaces the shortcut.
 */
#include "Helpers/Palem/PalemShortcutRecorderModel.h"

#include "Helpers/Palem/PalemKeyLabels.h"

#include <cassert>
#include <utility>

namespace palem {

namespace {

// Keys that mean something of their own while recording, but only without a modifier.
constexpr std::uint16_t tabKey = 48, backspaceKey = 51, deleteKey = 117, escapeKey = 53;

} // namespace

// The fallback label function keeps keyLabel_ callable, since label() calls it without a test and
// an empty std::function would throw. usedBy_ may stay empty because the validator tests it.
PalemShortcutRecorderModel::PalemShortcutRecorderModel(Configuration configuration)
    : shortcut_(std::move(configuration.shortcut)),
      defaultShortcut_(std::move(configuration.defaultShortcut)),
      keyLabel_(configuration.keyLabel ? std::move(configuration.keyLabel)
                                       : PalemShortcutValidator::KeyLabel(PalemKeyLabels::label)),
      usedBy_(std::move(configuration.usedBy)), allowing_(std::move(configuration.allowing)) {}

// Leaves a running recording alone: keycaps() shows the new value only once recording has ended.
void PalemShortcutRecorderModel::setShortcut(std::optional<PalemShortcut> shortcut) {
    checkThread();
    if (shortcut == shortcut_)
        return;
    objectWillChange.send();
    shortcut_ = std::move(shortcut);
}

std::vector<std::string> PalemShortcutRecorderModel::keycaps() const {
    checkThread();
    if (isRecording_)
        return pressed_;
    if (!shortcut_)
        return {};
    return shortcut_->keycaps(label(shortcut_->keyCode));
}

std::optional<std::string> PalemShortcutRecorderModel::placeholder() const {
    checkThread();
    if (isRecording_)
        return "Type shortcut";
    if (!shortcut_)
        return "Record shortcut";
    return std::nullopt;
}

std::optional<std::string> PalemShortcutRecorderModel::hint() const {
    checkThread();
    if (!isRecording_ || problem_)
        return std::nullopt;
    // Delete clears as well; the hint names the key nearer to hand.
    return "Esc to cancel · Backspace to clear";
}

bool PalemShortcutRecorderModel::showsClear() const {
    checkThread();
    return !isRecording_ && shortcut_.has_value();
}

bool PalemShortcutRecorderModel::showsReset() const {
    checkThread();
    // A cleared shortcut differs from a set default, so reset is offered after clear() too.
    return !isRecording_ && defaultShortcut_ && shortcut_ != defaultShortcut_;
}

std::optional<std::string> PalemShortcutRecorderModel::resetTitle() const {
    checkThread();
    if (!defaultShortcut_)
        return std::nullopt;
    return "Reset to " + defaultShortcut_->compactDescription(label(defaultShortcut_->keyCode));
}

std::string PalemShortcutRecorderModel::accessibilityValue() const {
    checkThread();
    // The refusal comes first because it arises while recording; tested after isRecording_, it
    // would never be spoken.
    if (problem_)
        return problem_->message();
    if (isRecording_)
        return "Recording. Type a shortcut";
    if (!shortcut_)
        return "No shortcut";
    return shortcut_->spokenDescription();
}

void PalemShortcutRecorderModel::startRecording() {
    checkThread();
    if (isRecording_)
        return;
    setPressed({});
    setProblem(std::nullopt);
    objectWillChange.send();
    isRecording_ = true;
    // Called last, so a handler that asks isRecording() already gets true.
    if (onRecordingChange)
        onRecordingChange(true);
}

bool PalemShortcutRecorderModel::keyDown(std::uint16_t keyCode,
                                         PalemShortcut::Modifiers modifiers) {
    checkThread();
    if (!isRecording_)
        return false;
    // Any modifier, even Shift, skips these keys: Shift+Tab goes to the validator as an attempt
    // instead of leaving the field.
    if (modifiers.isEmpty()) {
        switch (keyCode) {
        case tabKey:
            endRecording();
            return false;
        case backspaceKey:
        case deleteKey:
            clear();
            return true;
        case escapeKey:
            endRecording();
            return true;
        default:
            break;
        }
    }
    const PalemShortcut attempt{.keyCode = keyCode, .modifiers = modifiers};
    if (auto refused = PalemShortcutValidator::problem(attempt, keyLabel_, usedBy_, allowing_)) {
        // Recording goes on after a refusal, so the next key is simply another attempt. The key
        // still counts as consumed.
        setProblem(std::move(refused));
        setPressed(attempt.keycaps(label(keyCode)));
        return true;
    }
    // Recording ends before the value changes: an onChange handler finds the model idle, while an
    // onRecordingChange handler still sees the old shortcut.
    endRecording();
    set(attempt);
    return true;
}

void PalemShortcutRecorderModel::modifiersChanged(PalemShortcut::Modifiers modifiers) {
    checkThread();
    if (!isRecording_)
        return;
    if (!modifiers.isEmpty()) {
        // A held modifier begins a new attempt, so the last refusal goes and its caps are
        // replaced.
        setProblem(std::nullopt);
        setPressed(modifiers.keycaps());
        return;
    }
    // A refused attempt stays on screen after its keys are let go.
    if (!problem_)
        setPressed({});
}

void PalemShortcutRecorderModel::cancel() {
    checkThread();
    if (isRecording_)
        endRecording();
}

// Works when idle as well; onRecordingChange is then not called.
void PalemShortcutRecorderModel::clear() {
    checkThread();
    endRecording();
    set(std::nullopt);
}

void PalemShortcutRecorderModel::resetToDefault() {
    checkThread();
    if (!defaultShortcut_)
        return;
    endRecording();
    set(defaultShortcut_);
}

// The caps and the problem are emptied before the mode is tested, because clear() and
// resetToDefault() also call this when idle. Only a real end of recording is reported.
void PalemShortcutRecorderModel::endRecording() {
    setPressed({});
    setProblem(std::nullopt);
    if (!isRecording_)
        return;
    objectWillChange.send();
    isRecording_ = false;
    if (onRecordingChange)
        onRecordingChange(false);
}

// Unlike setShortcut, this reports through onChange. Recording the same shortcut again ends the
// recording but reports no change.
void PalemShortcutRecorderModel::set(std::optional<PalemShortcut> shortcut) {
    if (shortcut == shortcut_)
        return;
    objectWillChange.send();
    shortcut_ = shortcut;
    // A copy: the owner may set the value back from inside its handler.
    if (onChange)
        onChange(shortcut);
}

std::string PalemShortcutRecorderModel::label(std::uint16_t keyCode) const {
    return keyLabel_(keyCode);
}

void PalemShortcutRecorderModel::setPressed(std::vector<std::string> pressed) {
    if (pressed == pressed_)
        return;
    objectWillChange.send();
    pressed_ = std::move(pressed);
}

void PalemShortcutRecorderModel::setProblem(std::optional<PalemShortcutProblem> problem) {
    if (problem == problem_)
        return;
    objectWillChange.send();
    problem_ = std::move(problem);
}

void PalemShortcutRecorderModel::checkThread() const {
    // Compares with the thread that constructed the model. With NDEBUG defined the check compiles
    // to nothing.
    assert(std::this_thread::get_id() == thread_ &&
           "a shortcut recorder model is main-thread only");
}

} // namespace palem
