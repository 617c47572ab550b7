#pragma once

#include "Engine/Settings/SettingsChoice.h"
#include "Engine/Settings/SettingsPaneModel.h"

#include <QComboBox>

class QHBoxLayout;
class QVBoxLayout;

namespace palem {
class PalemSettingsNote;
}

#include <functional>
#include <vector>

namespace ferrow {

// A picker over a list of choices, in list order, bound to one settings field: it shows the
// stored value and writes only when the user picks an entry. Its title is its accessible name.
class ChoicePicker final : public QComboBox {
    Q_OBJECT

public:
    template <typename Value>
    ChoicePicker(const QString& title, const std::vector<SettingsChoice<Value>>& choices,
                 SettingsPaneModel::Binding<Value> selection, QWidget* parent = nullptr)
        : ChoicePicker(title, parent) {
        for (const auto& choice : choices)
            addItem(QString::fromStdString(choice.title));
        select_ = [choices, selection](int index) {
            if (index >= 0 && index < int(choices.size()))
                selection.set(choices[std::size_t(index)].value);
        };
        current_ = [choices, selection]() -> int {
            const Value stored = selection.get();
            for (std::size_t index = 0; index < choices.size(); ++index)
                if (choices[index].value == stored)
                    return int(index);
            return -1;
        };
        refresh();
    }

    const QString& title() const { return title_; }
    // Shows the stored value again; a value no entry has shows no entry.
    void refresh();

private:
    ChoicePicker(const QString& title, QWidget* parent);

    QString title_;
    std::function<void(int)> select_;
    std::function<int()> current_;
};

// The picker, named `name`, beside its title at the leading edge, as a pane's form lays it out.
QHBoxLayout* titledChoicePicker(ChoicePicker* picker, const char* name, QWidget& owner);
// That row over the note explaining the stored value, named `name` with "Note" appended.
QVBoxLayout* titledChoicePicker(ChoicePicker* picker, const char* name,
                                palem::PalemSettingsNote* note, QWidget& owner);

} // namespace ferrow
