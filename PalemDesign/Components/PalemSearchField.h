#pragma once

#include <QString>
#include <QWidget>

namespace palem {

class PalemSymbolButton;
class PalemTextField;

// A light search row on the library's text field: a magnifier, the field, which takes the focus
// as soon as it is shown and selects the query, and a clear button that fades in while there is
// a query.
class PalemSearchField final : public QWidget {
    Q_OBJECT

public:
    PalemSearchField(const QString& text, const QString& placeholder, QWidget* parent = nullptr);

    void refresh(const QString& text);
    QString text() const;

    PalemTextField* field() const { return field_; }
    PalemSymbolButton* clearButton() const { return clear_; }

signals:
    void edited(const QString& text);

private:
    PalemTextField* field_;
    PalemSymbolButton* clear_;
};

} // namespace palem
