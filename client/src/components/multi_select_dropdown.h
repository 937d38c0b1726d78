#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QVariant>

#include <functional>

class QCheckBox;
class QLabel;
class QVBoxLayout;
class IconView;

// Pick any number of entries: a header stating how many are chosen, the chosen
// entries as chips below it, and while open a floating list with a check box
// per entry, "Tümünü Seç", "Hiçbiri" and "Kapat". It holds no selection of its
// own: the owner passes the selection in, receives every change through
// onSelectionChanged, and passes the new selection back (setSelectedItems).
// Entries are compared with QVariant equality (records need operator==).
class MultiSelectDropdown : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QList<QVariant> items;
        QList<QVariant> selectedItems;
        std::function<void(const QList<QVariant>&)> onSelectionChanged;
        std::function<QString(const QVariant&)> itemLabel;
        // None: a plain chip with the entry's label.
        std::function<QWidget*(const QVariant&)> chipBuilder;
        QString hint; // "Teknisyen seçin..."
    };
    explicit MultiSelectDropdown(Options options, QWidget* parent = nullptr);
    ~MultiSelectDropdown() override;

    template <typename T>
    static QList<QVariant> entries(const QList<T>& values)
    {
        QList<QVariant> list;
        for (const T& value : values)
            list.append(QVariant::fromValue(value));
        return list;
    }

    void setSelectedItems(const QList<QVariant>& selected);
    // Other entries (a list loaded after the widget was made); closes an open list.
    void setItems(const QList<QVariant>& items);
    const QList<QVariant>& selectedItems() const { return m_options.selectedItems; }

    bool isOpen() const { return m_list != nullptr; }
    QWidget* floatingList() const { return m_list; }
    void toggleOpen();
    void close();
    QString headerText() const;
    // "2 / 7 seçili"
    QString countText() const;
    int chipCount() const;

    // What the floating list's controls report.
    void chooseAll();
    void chooseNone();
    void setItemTicked(int index, bool ticked);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void open();
    void refreshHeader();
    void refreshChips();
    void refreshList();
    void report(const QList<QVariant>& selection);

    Options m_options;
    QFrame* m_header;
    QLabel* m_headerText;
    IconView* m_arrow;
    QWidget* m_chips;
    QPointer<QFrame> m_list;
    QLabel* m_count = nullptr;
    QList<QCheckBox*> m_boxes;
};
