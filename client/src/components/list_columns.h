#pragma once

// A list's columns, each declared once where the list is declared: its key
// (of the column choice and the saved map), its title, its share of the
// width and the table's cell, and what else it says of itself.
//
//   ListColumns<Elevator> c;
//   c.add("building", "Bina", 13, [](const Elevator& e) { return TableCell::plain(e.buildingName); });
//   c.add("maintenanceMonths", "Bakım Ayları", 9, monthsCell, [this](const Elevator& e) { showMonths(e); });
//   m_model->setColumns(c);

#include "components/list_model.h"

#include <QString>

#include <functional>
#include <utility>

struct ListColumnMore {
    // Its name in the column choice; empty: the title.
    QString chooserTitle;
    // A click on its cell is the cell's, not the row's.
    bool ownClick = false;
    // False: always shown as the visibility map says, never offered in the column choice.
    bool inChooser = true;
};

template <typename Row>
class ListColumns : public QList<ListColumn<Row>> {
public:
    using Cell = std::function<TableCell(const Row&)>;

    ListColumns& add(const QString& key, const QString& title, int flex, Cell cell, const ListColumnMore& more = {})
    {
        return add(TableColumn{.key = key, .title = title, .flex = flex}, std::move(cell), more);
    }

    // A column that says more of its table look (a fixed width, an alignment, a header icon).
    ListColumns& add(TableColumn table, Cell cell, const ListColumnMore& more = {})
    {
        table.ownClick = table.ownClick || more.ownClick;
        ListColumn<Row> column{.table = std::move(table), .cell = std::move(cell)};
        column.chooserTitle = more.chooserTitle;
        column.inChooser = more.inChooser;
        this->append(std::move(column));
        return *this;
    }

    // A column whose cell's click is its own: `click` with the cell's row.
    ListColumns& add(const QString& key, const QString& title, int flex, Cell cell, std::function<void(const Row&)> click)
    {
        add(key, title, flex, std::move(cell), {.ownClick = true});
        this->last().click = std::move(click);
        return *this;
    }
};

// The header band of a grouping's group: the icon, the group's key as its
// title and "<count> <noun>" ("12 asansör").
template <typename Row>
std::function<GroupedTableView::Header(const RowGroup<Row>&)> countedGroupHeader(const QString& icon, const QString& noun)
{
    return [icon, noun](const RowGroup<Row>& g) {
        return GroupedTableView::Header{icon, g.key, QString(), QString::number(g.rows.size()) + QLatin1Char(' ') + noun};
    };
}

// The same band, its title made of the group's key (a key that also holds an
// id, so that two records of one name stay apart) and a subtitle of its first row.
template <typename Row>
std::function<GroupedTableView::Header(const RowGroup<Row>&)> countedGroupHeader(
    const QString& icon, const QString& noun, std::function<QString(const QString& key)> title,
    std::function<QString(const Row& first)> subtitle)
{
    return [icon, noun, title, subtitle](const RowGroup<Row>& g) {
        return GroupedTableView::Header{icon, title(g.key), subtitle(g.rows.first()),
                                        QString::number(g.rows.size()) + QLatin1Char(' ') + noun};
    };
}
