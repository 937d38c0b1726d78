#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

#include <functional>
#include <vector>

// A grid (or a one-column list) of cards over a list model, for the list
// screens' card views and the small-screen lists. Cards are painted by a
// delegate, so only the cards in sight cost anything: thousands of rows
// scroll without one widget per row. The model's last row may stand for the
// next page (CardListModel::loadingRole), drawn as a "Yükleniyor..." tile
// (or the text of setTile) with a ring while the rows are read.
//
//   auto* model = new RowCardModel<Elevator>([](const Elevator& e) { return e.id; }, this);
//   auto* grid = new CardGridView({.cardHeight = 260, .columns = 3, .wideColumns = 4}, model);
//   grid->setCardPainter([model](QPainter* p, const QRect& card, int row, bool hovered) {
//       paintElevatorCard(p, card, model->row(row), hovered);
//   });
//   connect(grid, &CardGridView::cardClicked, this, [=](int row) { open(model->row(row)); });
//   model->setRows(elevators, /*loadingTile*/ more);

// The rows of a card view, with an optional trailing loading tile.
class CardListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int loadingRole = Qt::UserRole + 2;
    // The loading tile's ring turns: the next rows are being read.
    static constexpr int busyRole = Qt::UserRole + 3;

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    int itemCount() const { return m_count; }
    bool isLoadingRow(int row) const { return m_loadingTile && row == m_count; }
    bool hasLoadingTile() const { return m_loadingTile; }
    // The loading tile's text ("Yükleniyor..." unless set) and its ring.
    void setTile(const QString& text, bool busy);
    QString tileText() const { return m_tileText; }
    bool isTileBusy() const { return m_tileBusy; }

protected:
    // A list that grows at its end (the next page) inserts rows, so the view
    // keeps its place; any other change starts the model afresh. `sameStart`
    // tells whether the first `m_count` rows stay what they were.
    void replaceRows(int newCount, bool withLoadingTile, bool sameStart, const std::function<void()>& store);
    virtual QString titleAt(int) const { return {}; }

private:
    int m_count = 0;
    bool m_loadingTile = false;
    QString m_tileText = QStringLiteral("Yükleniyor...");
    bool m_tileBusy = false;
};

template <typename Row>
class RowCardModel : public CardListModel {
public:
    using Key = std::function<QString(const Row&)>;
    explicit RowCardModel(Key key, QObject* parent = nullptr) : CardListModel(parent), m_key(std::move(key)) {}

    void setRows(QList<Row> rows, bool withLoadingTile = false)
    {
        bool same = rows.size() >= itemCount();
        for (int i = 0; same && i < itemCount(); ++i)
            same = m_key(rows[i]) == m_key(row(i));
        replaceRows(static_cast<int>(rows.size()), withLoadingTile, same, [&] {
            m_rows = std::move(rows);
            m_order.clear();
            m_ordered = false;
        });
    }
    // The rows at `order` (indexes into `rows`), in that order: the caller
    // filtered and sorted them. The list is shared, not copied.
    void setRows(QList<Row> rows, std::vector<int> order, bool withLoadingTile = false)
    {
        bool same = order.size() >= static_cast<std::size_t>(itemCount());
        for (int i = 0; same && i < itemCount(); ++i)
            same = m_key(rows[order[static_cast<std::size_t>(i)]]) == m_key(row(i));
        replaceRows(static_cast<int>(order.size()), withLoadingTile, same, [&] {
            m_rows = std::move(rows);
            m_order = std::move(order);
            m_ordered = true;
        });
    }
    // The rows handed in (with an order: all of them, shown or not).
    const QList<Row>& rows() const { return m_rows; }
    const Row& row(int index) const { return m_ordered ? m_rows[m_order[static_cast<std::size_t>(index)]] : m_rows[index]; }
    const Row* rowAt(int index) const { return index >= 0 && index < itemCount() ? &row(index) : nullptr; }

private:
    Key m_key;
    QList<Row> m_rows;
    std::vector<int> m_order;
    bool m_ordered = false;
};

class CardGridView : public QListView {
    Q_OBJECT
public:
    struct Options {
        int cardHeight = 220;
        // Columns up to `wideAbove` pixels of width, and above it.
        int columns = 3;
        int wideColumns = 4;
        int wideAbove = 1200;
        // Gap between cards (both ways); a one-column list keeps `listMargin` at its sides.
        int gap = 12;
        int listMargin = 16;
    };
    // Draws one card's content inside the card's rounded rectangle.
    using CardPainter = std::function<void(QPainter* painter, const QRect& card, int row, bool hovered)>;

    CardGridView(Options options, QAbstractItemModel* model, QWidget* parent = nullptr);

    static int columnsFor(const Options& options, int width)
    {
        return width > options.wideAbove ? options.wideColumns : options.columns;
    }
    int columns() const { return columnsFor(m_options, viewport()->width()); }
    int cardWidth() const;
    const Options& options() const { return m_options; }
    // Other columns or card height (a small-screen list shown as a card grid).
    void setOptions(Options options);

    // The kit's card look (white, corners 12, hover outline) with this content.
    void setCardPainter(CardPainter painter);
    // A delegate of the caller's own for the whole card.
    void setCardDelegate(QStyledItemDelegate* delegate);
    // The rectangle a card occupies (for tests and tool tips).
    QRect cardRect(int row) const;
    // Another card height (a list that switches between rows and cards).
    void setCardHeight(int height);
    // A click at a point of a card (card coordinates) that the caller handles
    // itself (a painted button); true keeps it from cardClicked.
    void setClickTaker(std::function<bool(int row, const QPoint& inCard)> taker) { m_clickTaker = std::move(taker); }

signals:
    void cardClicked(int row);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Lets the delegate know the card width before it is asked for sizes.
    virtual void cardWidthChanged(int) {}

private:
    void applyMode();
    void layoutCards();
    // The width the wrapping layout fills.
    int layoutWidth() const;

    Options m_options;
    std::function<bool(int, const QPoint&)> m_clickTaker;
};
