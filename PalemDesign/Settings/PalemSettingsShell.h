#pragma once

#include "PalemDesign/Settings/PalemSettingsSection.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QScrollArea;

namespace palem {

class PalemSettingsSearchField;
class PalemSettingsSidebarRow;

// The frame of a settings window, 700 x 550: a searchable sidebar of sections on the left and
// the selected section's header and pane on the right. Sections are known by their index in
// the list given; the caller owns the selection and learns of a picked row through
// selectionChanged. A search only hides rows: it never changes the selection.
class PalemSettingsShell final : public QWidget {
    Q_OBJECT

public:
    static constexpr int shellWidth = 700;
    static constexpr int shellHeight = 550;
    static constexpr int sidebarWidth = 180;

    // Builds a section's pane; the shell owns what it returns and drops it when the selection
    // moves on, so each showing of a section starts from a new pane.
    using Detail = std::function<QWidget*(int section)>;

    PalemSettingsShell(std::vector<PalemSettingsSection> sections, int selection, Detail detail,
                       QWidget* parent = nullptr);
    ~PalemSettingsShell() override;

    const std::vector<PalemSettingsSection>& sections() const { return sections_; }
    int selection() const { return selection_; }
    // Writes the selection; the pane is built anew only when it changed. An index outside the
    // list does nothing.
    void setSelection(int section);

    QString searchText() const { return searchText_; }
    PalemSettingsSearchField* searchField() const { return search_; }
    PalemSettingsSidebarRow* row(int section) const;
    QWidget* detail() const { return detail_; }
    QLabel* header() const { return header_; }
    // The selected section's pane.
    QWidget* pane() const { return pane_; }

signals:
    // The user picked a row, whether or not it was already selected.
    void selectionChanged(int section);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeSidebar();
    QWidget* makeDetail();
    void search(const QString& text);
    void refreshRows();
    void showPane();

    std::vector<PalemSettingsSection> sections_;
    int selection_;
    Detail makePane_;
    QString searchText_;
    PalemSettingsSearchField* search_ = nullptr;
    std::vector<PalemSettingsSidebarRow*> rows_;
    QWidget* detail_ = nullptr;
    QLabel* header_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QPointer<QWidget> pane_;
};

} // namespace palem
