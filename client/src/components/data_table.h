#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QFontMetrics>
#include <QStringList>
#include <QDialog>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVariantMap>

#include <functional>
#include <vector>

class QScrollArea;

// The table of the list screens: a model over the screen's rows with
// filtering, sorting, column choice and growth by pages, and a view with hover
// rows, one-line cells and paging by scroll.
//
//   auto* model = new RowTableModel<Elevator>({
//       {{"name", "Asansör", 3}, [](const Elevator& e) { return TableCell::plain(e.name); }},
//       {{"status", "Durum", 2}, [](const Elevator& e) { return TableCell::status(label(e), colour(e)); }},
//   }, this);
//   model->setRows(elevators);                       // one reset
//   model->setFilter([&](const Elevator& e) { return matches(e); });
//   model->setSort([](const Elevator& a, const Elevator& b) { return a.name < b.name; });
//   auto* view = new DataTableView(model, this);
//   connect(view, &DataTableView::rowClicked, this, [=](int row) { open(model->row(row)); });
//
// Rows shown grow by pages (50 by default) when the scroll comes within 200 px
// of the end, inside the view's own scroll or inside a page's QScrollArea
// (setScrollHost: the table then takes the height of its content).

struct TableColumn {
    QString key;   // the key of column-visibility maps
    QString title; // header text
    int flex = 1;  // share of the free width
    int fixedWidth = 0;
    bool sortable = false;
    // A click on this cell is the cell's, not the row's (the months cell).
    bool ownClick = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    // An icon in the header cell, before the title (alone when the title is empty).
    QString headerIcon;
    QColor headerIconColor;
};

// A plain cell's text as drawn: on one line when it fits (or when two lines do
// not), else on two broken at the last space that fits, only the second cut
// with an ellipsis.
namespace DataTableText {
QStringList lines(const QString& text, const QFontMetrics& metrics, int width, bool twoLinesFit);
}

// What one cell shows.
struct TableCell {
    enum class Kind { plain, dot, status, icon };
    Kind kind = Kind::plain;
    QString text;
    QColor color;     // text colour (plain, icon), dot colour, pill text colour
    QColor fill;      // status: pill background
    QString icon;     // icon: Material icon name
    bool bold = false;

    static TableCell plain(const QString& text, const QColor& color = QColor(), bool bold = false);
    static TableCell dot(const QString& text, const QColor& dotColor);
    static TableCell status(const QString& text, const QColor& fill, const QColor& textColor = QColor());
    static TableCell withIcon(const QString& icon, const QString& text, const QColor& color = QColor());
};
Q_DECLARE_METATYPE(TableCell)

class DataTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int cellRole = Qt::UserRole + 1;
    // Header: the column's icon name and colour (QStringList {name, colour}).
    static constexpr int headerIconRole = Qt::UserRole + 2;
    static constexpr int numberColumnWidth = 40;
    static constexpr int defaultPageSize = 50;

    explicit DataTableModel(QList<TableColumn> columns, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // A leading "#" column of 40 px numbering the shown rows.
    void setShowRowNumbers(bool show);
    bool showsRowNumbers() const { return m_rowNumbers; }
    // The "#" of the first row is offset + 1 (numbers running on across groups).
    void setRowNumberOffset(int offset) { m_numberOffset = offset; }
    int rowNumberOffset() const { return m_numberOffset; }
    // The "#" cells' colour and weight (secondary grey, regular unless set).
    void setRowNumberStyle(const QColor& color, bool bold)
    {
        m_numberColor = color;
        m_numberBold = bold;
    }

    const QList<TableColumn>& allColumns() const { return m_columns; }
    // Columns shown, in order; a key missing from the map is shown.
    void setColumnVisibility(const QVariantMap& visibility);
    QVariantMap columnVisibility() const;
    // The column spec of a model column (none for the "#" column).
    const TableColumn* columnAt(int modelColumn) const;
    int modelColumnOf(const QString& key) const;

    // Rows passing the filter, and how many of them are shown.
    int filteredCount() const { return static_cast<int>(m_order.size()); }
    int totalCount() const { return sourceCount(); }
    int shownCount() const { return rowCount(); }
    int pageSize() const { return m_pageSize; }
    void setPageSize(int size) { m_pageSize = std::max(1, size); }
    // Shows at least `count` rows (capped by the filtered count).
    void setShownLimit(int count);
    int shownLimit() const { return m_limit; }
    // One page more; false when everything is shown.
    bool showMore();
    bool hasMore() const { return m_limit < filteredCount(); }

    // The source row behind a view row.
    int sourceRow(int viewRow) const { return m_order[static_cast<std::size_t>(viewRow)]; }

    // Filter and sort again (after the filter or sort inputs changed).
    void refresh();
    // Sort again, the filter's outcome kept (after only the sort changed).
    void refreshSort();

signals:
    void shownCountChanged(int shown, int filtered);

protected:
    virtual int sourceCount() const = 0;
    virtual TableCell cell(int sourceRow, int column) const = 0;
    virtual bool accepts(int) const { return true; }
    virtual bool hasSort() const { return false; }
    virtual bool lessThan(int, int) const { return false; }
    // Rebuilds the order after the rows were replaced (inside a model reset).
    void rebuildOrder();
    // The order from the rows that passed the filter (inside a model reset).
    void sortFiltered();
    // The caller's order of source rows as the filtered and sorted outcome
    // (inside a model reset).
    void useOrder(std::vector<int> order);
    void beginRowsReset() { beginResetModel(); }
    void endRowsReset();

private:
    QList<TableColumn> m_columns;
    QList<int> m_visible; // indexes into m_columns
    std::vector<int> m_filtered; // source rows passing the filter, in source order
    std::vector<int> m_order;
    int m_limit = defaultPageSize;
    int m_pageSize = defaultPageSize;
    bool m_rowNumbers = false;
    QColor m_numberColor;
    bool m_numberBold = false;
    int m_numberOffset = 0;
};

template <typename Row>
class RowTableModel : public DataTableModel {
public:
    struct Column {
        TableColumn spec;
        std::function<TableCell(const Row&)> cell;
    };
    using Filter = std::function<bool(const Row&)>;
    using Less = std::function<bool(const Row&, const Row&)>;

    explicit RowTableModel(QList<Column> columns, QObject* parent = nullptr)
        : DataTableModel(specs(columns), parent)
        , m_cells(std::move(columns))
    {
    }

    // Replaces the rows: one model reset; filter and sort apply.
    void setRows(QList<Row> rows)
    {
        beginRowsReset();
        m_rows = std::move(rows);
        rebuildOrder();
        endRowsReset();
    }
    // Replaces the rows and shows those at `order` (indexes into `rows`) in that
    // order, the caller having filtered and sorted them: one model reset. The
    // list is shared, not copied, so a large list costs nothing to hand over.
    // Until the next setFilter, setSort or refresh.
    void setRows(QList<Row> rows, std::vector<int> order)
    {
        beginRowsReset();
        m_rows = std::move(rows);
        useOrder(std::move(order));
        endRowsReset();
    }
    const QList<Row>& rows() const { return m_rows; }
    // The row shown at a view row.
    const Row& row(int viewRow) const { return m_rows[sourceRow(viewRow)]; }

    void setFilter(Filter filter)
    {
        m_filter = std::move(filter);
        refresh();
    }
    void setSort(Less less)
    {
        m_less = std::move(less);
        refreshSort();
    }

protected:
    int sourceCount() const override { return static_cast<int>(m_rows.size()); }
    TableCell cell(int sourceRow, int column) const override { return m_cells[column].cell(m_rows[sourceRow]); }
    bool accepts(int sourceRow) const override { return !m_filter || m_filter(m_rows[sourceRow]); }
    bool hasSort() const override { return bool(m_less); }
    bool lessThan(int a, int b) const override { return m_less(m_rows[a], m_rows[b]); }

private:
    static QList<TableColumn> specs(const QList<Column>& columns)
    {
        QList<TableColumn> list;
        for (const Column& column : columns)
            list.append(column.spec);
        return list;
    }

    QList<Column> m_cells;
    QList<Row> m_rows;
    Filter m_filter;
    Less m_less;
};

// Paints one-line cells, the row under the pointer tinted with the brand
// colour and a thin line under every row.
class DataTableDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void setHoverRow(int row) { m_hoverRow = row; }
    int hoverRow() const { return m_hoverRow; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int m_hoverRow = -1;
};

class DataTableView : public QTableView {
    Q_OBJECT
public:
    static constexpr int rowHeight = 44;
    static constexpr int headerHeight = 40;
    static constexpr int pagingDistance = 200;

    explicit DataTableView(DataTableModel* model, QWidget* parent = nullptr);

    DataTableModel* tableModel() const { return m_model; }
    int hoverRow() const { return m_delegate->hoverRow(); }
    // Inside a page scroll: no scroll of its own, the height of its content,
    // paging by the host's scroll.
    void setScrollHost(QScrollArea* host);
    // Whether the scroll's end shows the model's next page (on by default);
    // off where another pages the model (a list model's presenter).
    void setPagesByScroll(bool pages) { m_pagesByScroll = pages; }

signals:
    void rowClicked(int viewRow);
    void cellClicked(int viewRow, const QString& columnKey);
    void sortRequested(const QString& columnKey);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void layoutColumns();
    void fitHeight();
    void checkPaging();
    void setHover(int row);

    DataTableModel* m_model;
    DataTableDelegate* m_delegate;
    QPointer<QScrollArea> m_host;
    bool m_pagesByScroll = true;
};

class QToolButton;

// The column choice: the column icon and the title, a wrapping set of chips
// (one per column, in the given order) applied as each is toggled, and
// "Kapat". A shown column's chip has a ticked box and the name in the brand
// colour on a tint; a hidden one an empty box and the name in grey.
class ColumnChooserDialog : public QDialog {
    Q_OBJECT
public:
    ColumnChooserDialog(const QString& title, const QList<TableColumn>& columns, const QVariantMap& visibility,
                        std::function<void(const QVariantMap&)> onChanged, QWidget* parent = nullptr);
    const QVariantMap& visibility() const { return m_visibility; }
    bool shown(const QString& key) const;
    void toggle(const QString& key);
    // Runs when "Kapat" closes the dialog (not when it is closed otherwise).
    void setOnCloseButton(std::function<void()> onClose) { m_onCloseButton = std::move(onClose); }

private:
    void paintChip(QToolButton* chip, bool on);

    QVariantMap m_visibility;
    std::function<void(const QVariantMap&)> m_onChanged;
    std::function<void()> m_onCloseButton;
};
