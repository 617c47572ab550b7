#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>
#include <type_traits>
#include <vector>

class QAbstractButton;

namespace palem {

// A row of mutually exclusive segments in a trough, the chosen one on a raised pill. One Tab
// stop: Left and Right (Home, End) choose the neighbouring (first, last) segment. A selection
// outside the segments shows no pill. `activated` is the user's choice, also when it is the
// segment already chosen; `setSelectedIndex` is the silent one for a refresh.
class PalemSegmentedSwitch final : public QWidget {
    Q_OBJECT

public:
    // The segments' titles, shown verbatim, in display order.
    explicit PalemSegmentedSwitch(const QStringList& titles, QWidget* parent = nullptr);

    // Bound to one value: a segment per option (distinct values), shown selected when it equals
    // what `read` answers; choosing one hands its option to `write`, then reads again.
    template <typename Option>
    PalemSegmentedSwitch(std::vector<Option> options,
                         std::function<std::type_identity_t<Option>()> read,
                         std::function<void(std::type_identity_t<Option>)> write,
                         const std::function<QString(const std::type_identity_t<Option>&)>& title,
                         QWidget* parent = nullptr)
        : PalemSegmentedSwitch(titlesOf(options, title), parent) {
        bound_ = [options, read]() -> int {
            const Option current = read();
            for (std::size_t index = 0; index < options.size(); ++index)
                if (options[index] == current)
                    return int(index);
            return -1;
        };
        write_ = [options, write](int index) { write(options[std::size_t(index)]); };
        refresh();
    }

    int count() const;
    // The segment's button, for the caller's identifier and for tests.
    QAbstractButton* segment(int index) const;
    // -1 when no segment is selected.
    int selectedIndex() const { return selected_; }
    void setSelectedIndex(int index);
    // Bound: shows the bound value again. Unbound: nothing to read.
    void refresh();

signals:
    void activated(int index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    template <typename Option>
    static QStringList titlesOf(const std::vector<Option>& options,
                                const std::function<QString(const Option&)>& title) {
        QStringList titles;
        for (const auto& option : options)
            titles.append(title(option));
        return titles;
    }
    void choose(int index);
    QRectF trough() const;

    std::vector<QAbstractButton*> segments_;
    int selected_ = -1;
    std::function<int()> bound_;
    std::function<void(int)> write_;
};

} // namespace palem
