#pragma once

#include "models/manager_activity_item.h"

#include "components/card_grid.h"

#include <QStyledItemDelegate>

#include <functional>

// The activities as cards: the desktop grid and the small-screen list of the
// feed. One model row per activity and, while more may follow, a last row
// that stands for the next page.
class ActivityCardModel : public RowCardModel<ManagerActivityItem> {
    Q_OBJECT
public:
    explicit ActivityCardModel(QObject* parent = nullptr);

    void setActivities(const QList<ManagerActivityItem>& activities, bool withLoadingRow)
    {
        setRows(activities, withLoadingRow);
    }
    const ManagerActivityItem* item(int row) const { return rowAt(row); }
    int activityCount() const { return itemCount(); }
};

// How a card is drawn.
enum class ActivityCardStyle {
    grid,   // icon and chevron, title (2 lines), message (3 lines), time
    mobile, // icon, bold title, message (2 lines), time and age
};

class ActivityCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    ActivityCardDelegate(ActivityCardStyle style, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setCardWidth(int width) { m_width = width; }
    static constexpr int gridCardHeight = 168;
    static constexpr int mobileCardHeight = 118;

private:
    ActivityCardStyle m_style;
    int m_width = 300;
};

// A list of cards on the model; a tap on an activity's card reports its row.
class ActivityCardView : public CardGridView {
    Q_OBJECT
public:
    ActivityCardView(ActivityCardStyle style, ActivityCardModel* model, QWidget* parent = nullptr);
    ActivityCardStyle cardStyle() const { return m_style; }
    // The grid's columns at a width: 3 above 1200, else 2.
    static int columnsFor(int width) { return width > 1200 ? 3 : 2; }

signals:
    void activityClicked(int row);

protected:
    void cardWidthChanged(int width) override;

private:
    ActivityCardStyle m_style;
    ActivityCardDelegate* m_delegate;
};
