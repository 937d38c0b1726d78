#pragma once

#include "layouts/screen.h"
#include "models/manager_activity_item.h"
#include "utils/clock.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>

#include <functional>

class AuthProvider;
class BackgroundDashboardService;
class ManagerDashboardView;
class ManagerNotificationService;
class MasterDesktopLayout;
class ScreenBuilders;
class TechnicianReportService;

// What the manager home reads and where it goes.
struct ManagerHomeDeps {
    // The dashboard figures (kept 300 s by their service).
    std::function<QCoro::Task<QJsonObject>()> stats;
    ManagerNotificationService* feed = nullptr;
    BackgroundDashboardService* refresher = nullptr;
    TechnicianReportService* reports = nullptr;
    // The shared elevator list's load, run with a manual refresh; empty: none.
    std::function<QCoro::Task<void>()> loadElevators;
    AuthProvider* auth = nullptr;
    RouteProvider* routes = nullptr;
    // The login page the sign-out ends on.
    std::function<QWidget*()> loginPage;
    // The frame's screens; null: the program's.
    const ScreenBuilders* builders = nullptr;
    ClockFn clock;
};

// The home of every manager: the desktop frame around the dashboard. It
// loads the figures and the ten newest activities once it is shown, follows
// the background refresher's figures, refreshes by hand, checks on opening
// whether the technicians' monthly reports of the previous month are due,
// and signs out.
class ManagerHomeScreen : public Screen {
    Q_OBJECT
public:
    static constexpr int kActivityRows = 10;

    explicit ManagerHomeScreen(ManagerHomeDeps deps, QWidget* parent = nullptr);
    ~ManagerHomeScreen() override;

    const QJsonObject& dashboardStats() const { return m_dashboardStats; }
    const QList<ManagerActivityItem>& recentActivities() const { return m_recentActivities; }
    bool isRefreshing() const { return m_isRefreshing; }
    ManagerDashboardView* dashboard() const { return m_dashboard; }
    MasterDesktopLayout* frame() const { return m_frame; }

    OwnedTask<void> refreshDashboard();
    OwnedTask<void> handleLogout();
    // Done once per opening; exposed for the tests of its decisions.
    OwnedTask<void> checkAndGenerateMonthlySnapshot();
    // The first load's two parts.
    OwnedTask<void> loadStatsInBackground();
    OwnedTask<void> loadActivitiesInBackground();

signals:
    // A redraw of the dashboard (tests count them).
    void redrawn();

protected:
    void onFirstFrame() override;

private:
    void onBackgroundDataUpdated();
    void redraw();

    ManagerHomeDeps m_deps;
    QJsonObject m_dashboardStats;
    QList<ManagerActivityItem> m_recentActivities;
    bool m_isRefreshing = false;
    ManagerDashboardView* m_dashboard = nullptr;
    MasterDesktopLayout* m_frame = nullptr;
};
