#pragma once

#include "Foundation/Subject.h"
#include "Helpers/Palem/PalemShortcut.h"
#include "Helpers/Palem/PalemShortcutProblem.h"
#include "Helpers/Palem/PalemShortcutValidator.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace palem {

// The state behind one shortcut field: the shortcut, whether the field is recording, the caps of
// the keys held while it records and why the last attempt was refused. Turns the keys the
// field's capture decodes into those changes, checks every attempt with the validator, and
// gives every text the field shows or speaks. Main thread only.
class PalemShortcutRecorderModel {
public:
    struct Configuration {
        std::optional<PalemShortcut> shortcut{};
        // What the reset button restores; none: no reset button.
        std::optional<PalemShortcut> defaultShortcut{};
        // Unset: the key labels of the current layout.
        PalemShortcutValidator::KeyLabel keyLabel{};
        // Unset: nobody else uses a shortcut.
        PalemShortcutValidator::UsedBy usedBy{};
        // Exempt from the reserved combinations.
        std::unordered_set<PalemShortcut> allowing{};
    };

    explicit PalemShortcutRecorderModel(Configuration configuration);
    PalemShortcutRecorderModel(const PalemShortcutRecorderModel&) = delete;
    PalemShortcutRecorderModel& operator=(const PalemShortcutRecorderModel&) = delete;

    // Sent before any change of the shortcut, the recording, the held caps or the problem.
    ferrow::platform::PassthroughSubject<void> objectWillChange;

    // Called after the model itself changed the shortcut (an accepted key, clear, reset).
    std::function<void(const std::optional<PalemShortcut>&)> onChange;
    // Called with true when recording starts and with false when it ends.
    std::function<void(bool)> onRecordingChange;

    const std::optional<PalemShortcut>& shortcut() const { return shortcut_; }
    // From outside, as when the owner's value changes: never calls onChange.
    void setShortcut(std::optional<PalemShortcut> shortcut);
    bool isRecording() const { return isRecording_; }
    const std::vector<std::string>& pressed() const { return pressed_; }
    const std::optional<PalemShortcutProblem>& problem() const { return problem_; }
    const std::optional<PalemShortcut>& defaultShortcut() const { return defaultShortcut_; }

    // While recording the held caps; else the shortcut's caps, or none.
    std::vector<std::string> keycaps() const;
    std::optional<std::string> placeholder() const;
    std::optional<std::string> hint() const;
    bool showsClear() const;
    bool showsReset() const;
    std::optional<std::string> resetTitle() const;
    std::string accessibilityValue() const;

    void startRecording();
    // Answers whether the key was consumed: Tab is not, so the focus moves on.
    bool keyDown(std::uint16_t keyCode, PalemShortcut::Modifiers modifiers);
    void modifiersChanged(PalemShortcut::Modifiers modifiers);
    void cancel();
    void clear();
    void resetToDefault();

private:
    void endRecording();
    void set(std::optional<PalemShortcut> shortcut);
    std::string label(std::uint16_t keyCode) const;
    void setPressed(std::vector<std::string> pressed);
    void setProblem(std::optional<PalemShortcutProblem> problem);
    void checkThread() const;

    std::optional<PalemShortcut> shortcut_;
    bool isRecording_ = false;
    std::vector<std::string> pressed_;
    std::optional<PalemShortcutProblem> problem_;
    std::optional<PalemShortcut> defaultShortcut_;
    PalemShortcutValidator::KeyLabel keyLabel_;
    PalemShortcutValidator::UsedBy usedBy_;
    std::unordered_set<PalemShortcut> allowing_;
    std::thread::id thread_ = std::this_thread::get_id();
};

} // namespace palem
