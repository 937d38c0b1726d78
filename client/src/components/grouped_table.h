#pragma once

#include "components/data_table.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <limits>

class QVBoxLayout;

// Rows of one group, in list order.
template <typename Row>
struct RowGroup {
    QString key;
    QList<Row> rows;
};

// Groups rows by a key, keeping each group's rows in list order (so a group
// keeps the list's sort); the groups are ordered by `order(key)` ascending by
// character codes (no locale collation), groups of equal order text in the
// order they first appear. Two keys with the same order text stay apart
// ("Gül Apt.|b1" and "Gül Apt.|b2").
template <typename Row>
QList<RowGroup<Row>> groupRows(const QList<Row>& rows, const std::function<QString(const Row&)>& key,
                               const std::function<QString(const QString& key)>& order = {})
{
    QList<RowGroup<Row>> groups;
    QHash<QString, int> index;
    for (const Row& row : rows) {
        const QString k = key(row);
        auto found = index.constFind(k);
        if (found == index.constEnd()) {
            found = index.insert(k, static_cast<int>(groups.size()));
            groups.append({k, {}});
        }
        groups[*found].rows.append(row);
    }
    const auto orderOf = [&order](const QString& k) { return order ? order(k) : k; };
    std::stable_sort(groups.begin(), groups.end(), [&orderOf](const RowGroup<Row>& a, const RowGroup<Row>& b) {
        return orderOf(a.key) < orderOf(b.key);
    });
    return groups;
}

// The grouped table of the list screens: one card per group, a header band
// (icon, title, optional second line, a count pill) above the group's table;
// every row of every group is built, and the "#" numbers run on across groups.
//
//   auto groups = groupRows<Elevator>(filtered, [](const Elevator& e) { return e.buildingName + "|" + e.buildingId; },
//                                     [](const QString& key) { return key.section('|', 0, 0); });
//   grouped->setGroups<Elevator>(groups, elevatorColumns(), [](const RowGroup<Elevator>& g) {
//       return GroupedTableView::Header{"business", g.key.section('|', 0, 0), g.rows.first().district,
//                                       QString::number(g.rows.size()) + " asansör"};
//   });
class GroupedTableView : public QWidget {
    Q_OBJECT
public:
    struct Header {
        QString icon;
        QString title;
        QString subtitle; // empty: no second line
        QString count;    // the pill's text
    };

    explicit GroupedTableView(QWidget* parent = nullptr);

    template <typename Row>
    void setGroups(const QList<RowGroup<Row>>& groups, const QList<typename RowTableModel<Row>::Column>& columns,
                   const std::function<Header(const RowGroup<Row>&)>& header, const QVariantMap& visibility = {})
    {
        clear();
        int number = 0;
        for (const RowGroup<Row>& group : groups) {
            auto* model = new RowTableModel<Row>(columns, this);
            model->setShowRowNumbers(true);
            model->setRowNumberOffset(number);
            model->setShownLimit(std::numeric_limits<int>::max() / 2);
            if (!visibility.isEmpty())
                model->setColumnVisibility(visibility);
            model->setRows(group.rows);
            number += static_cast<int>(group.rows.size());
            addGroup(header(group), model);
        }
        finish();
    }

    int groupCount() const { return static_cast<int>(m_tables.size()); }
    DataTableView* table(int group) const { return m_tables.value(group); }
    QString groupTitle(int group) const;
    QString groupCountText(int group) const;

signals:
    // A click on a row: the group and its row.
    void rowClicked(int group, int row);

private:
    void clear();
    void addGroup(const Header& header, DataTableModel* model);
    void finish();

    QVBoxLayout* m_column;
    QList<DataTableView*> m_tables;
    QList<QWidget*> m_cards;
    QList<Header> m_headers;
};
