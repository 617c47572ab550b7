#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

#include <functional>

namespace palem {

class PalemSymbolButton;
class PanelLabel;
class PalemTextField;

// A name that turns into a text field for renaming in place, through its pencil button or a
// double click. A commit stores the typed name without spaces and tabs around it, and keeps the
// old name when nothing else is left; Escape goes back to the old name.
class PalemInlineEditLabel final : public QWidget {
    Q_OBJECT

public:
    enum class PencilVisibility { always, onHover };

    static constexpr int pencilSide = 22;
    static constexpr int minimumFieldWidth = 60;

    PalemInlineEditLabel(const QString& text, const QFont& font, PencilVisibility pencilVisibility,
                         std::function<void()> onCommit = {}, QWidget* parent = nullptr);

    // The name as it is outside.
    void refresh(const QString& text);
    const QString& text() const { return text_; }
    // Whether the pointer is over the row, as the caller tracks it.
    void setHovering(bool hovering);

    void beginEdit();
    bool isEditing() const { return field_ != nullptr; }

    PalemTextField* field() const { return field_; }
    PalemSymbolButton* pencil() const { return pencil_; }

signals:
    // A commit changed the name.
    void edited(const QString& text);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void commitEdit();
    void endEdit();
    void refreshPencil();

    QString text_;
    QFont font_;
    PencilVisibility pencilVisibility_;
    std::function<void()> onCommit_;
    bool hovering_ = false;
    QString editBuffer_;
    QWidget* showing_;
    PanelLabel* label_;
    PalemSymbolButton* pencil_;
    PalemTextField* field_ = nullptr;
};

} // namespace palem
