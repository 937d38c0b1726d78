#pragma once

#include "models/manager_activity_item.h"
#include "screens/home/activity_table.h"
#include "utils/clock.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class DesktopDashboardCard;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class RouteProvider;

// The dashboard body of the manager home inside the desktop frame: seven
// statistics cards that lead to the management screens, the table of the ten
// newest activities and the month's summary of twelve figures. It holds
// nothing of its own: the home hands it the figures and the rows at each
// redraw.
class ManagerDashboardView : public QWidget {
    Q_OBJECT
public:
    ManagerDashboardView(RouteProvider* routes, ClockFn clock = systemClock(), QWidget* parent = nullptr);

    void setStats(const QJsonObject& stats);
    void setActivities(const QList<ManagerActivityItem>& activities);
    // The badge "Veriler güncelleniyor..." at the top right.
    void setUpdating(bool updating);

    // What is shown (for the home's tests).
    QList<DesktopDashboardCard*> cards() const { return m_cards; }
    QString cardValue(int index) const;
    QString summaryValue(const QString& title) const;
    QStringList summaryTitles() const;
    QString monthTitle() const;
    bool isUpdatingBadgeShown() const;
    bool showsEmptyActivities() const;
    ActivityTable::Model* activityModel() const { return m_activityModel; }
    DataTableView* activityView() const { return m_activityView; }
    QScrollArea* scrollArea() const { return m_scroll; }

    // The summary's value form of a statistics value ("0" when missing).
    static QString statText(const QJsonObject& stats, const QString& key, const QString& missing = QStringLiteral("0"));
    // "2.5 Saat"; a missing value reads 0.
    static QString hoursText(const QJsonObject& stats);
    // "Mart 2025".
    static QString monthTitleFor(const QDate& date);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildActivitiesCard(QWidget* parent);
    QWidget* buildSummaryCard(QWidget* parent);
    void rebuildCards();
    void updateCardValues();
    void rebuildSummary();
    void placeBadge();

    QPointer<RouteProvider> m_routes;
    ClockFn m_clock;
    QJsonObject m_stats;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_unread = nullptr;
    QHBoxLayout* m_cardRow = nullptr;
    QList<DesktopDashboardCard*> m_cards;
    ActivityTable::Model* m_activityModel = nullptr;
    DataTableView* m_activityView = nullptr;
    QStackedLayout* m_activityStack = nullptr;
    QLabel* m_monthLabel = nullptr;
    QVBoxLayout* m_summaryRows = nullptr;
    QList<std::pair<QString, QLabel*>> m_summaryValues;
    QWidget* m_badge = nullptr;
};
