#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;

namespace palem {

class PalemSymbolButton;

// The rounded search box of the settings sidebar and the app picker: a magnifier, a plain field
// and, while there is a query, a clear button. It does not take the focus by itself.
class PalemSettingsSearchField final : public QWidget {
    Q_OBJECT

public:
    PalemSettingsSearchField(const QString& text, const QString& placeholder,
                             QWidget* parent = nullptr);

    // The query as it is outside.
    void refresh(const QString& text);
    QString text() const;

    QLineEdit* field() const { return field_; }
    PalemSymbolButton* clearButton() const { return clear_; }

signals:
    // The user typed or cleared the query.
    void edited(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLineEdit* field_;
    PalemSymbolButton* clear_;
};

} // namespace palem
