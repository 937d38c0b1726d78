#pragma once

#include "models/manager_activity_item.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

#include <functional>

// The activities as cards: the desktop grid and the small-screen list of the
// feed. One model row per activity and, while more may follow, a last row
// that stands for the next page.
class ActivityCardModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int itemRole = Qt::UserRole + 1;
    static constexpr int loadingRole = Qt::UserRole + 2;

    using QAbstractListModel::QAbstractListModel;

    void setActivities(const QList<ManagerActivityItem>& activities, bool withLoadingRow);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    bool isLoadingRow(int row) const { return row == m_items.size(); }
    const ManagerActivityItem* item(int row) const;
    int activityCount() const { return static_cast<int>(m_items.size()); }

private:
    QList<ManagerActivityItem> m_items;
    bool m_loadingRow = false;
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
class ActivityCardView : public QListView {
    Q_OBJECT
public:
    ActivityCardView(ActivityCardStyle style, ActivityCardModel* model, QWidget* parent = nullptr);
    ActivityCardStyle cardStyle() const { return m_style; }
    // The grid's columns at the view's width: 3 above 1200, else 2.
    int columns() const;
    static int columnsFor(int width) { return width > 1200 ? 3 : 2; }

signals:
    void activityClicked(int row);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void layoutCards();

    ActivityCardStyle m_style;
    ActivityCardModel* m_model;
    ActivityCardDelegate* m_delegate;
};
