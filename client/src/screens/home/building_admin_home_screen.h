/*
 * Declares the building manager's home screen and the services it is handed. The screen keeps what
 * it loaded in members, and its drawing code reads those instead of asking the services again. The
 * accessors expose that state together with some of the built widgets; header() changes with each
 * redraw, so its result should not be stored.
 */
#pragma once

#include "layouts/screen.h"
#include "models/app_notification.h"
#include "models/manager_activity_item.h"
#include "services/interfaces/i_notification_service.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class AppNavigationDrawer;
class AuthProvider;
class CommonHeader;
class ManagerNotificationService;
class NotificationService;
class PageScaffold;
class QStackedLayout;
class QVBoxLayout;

// Plain pointers are borrowed and must outlive the screen. Without `auth` there is no user, and
// without `notifications` that load is skipped; `feed` has to be set before loading. An empty
// `page` makes taps do nothing.
struct BuildingAdminHomeDeps {
    NotificationService* notifications = nullptr;
    ManagerNotificationService* feed = nullptr;
    AuthProvider* auth = nullptr;
    std::function<QWidget*(const QString& screen, const QVariantMap& args)> page;
    std::function<QWidget*()> loginPage;
};

// The building manager's home on the small screen: greeting, six modules,
// the three newest activities of the feed and the drawer.
class BuildingAdminHomeScreen : public Screen {
    Q_OBJECT
public:
    explicit BuildingAdminHomeScreen(BuildingAdminHomeDeps deps, QWidget* parent = nullptr);
    ~BuildingAdminHomeScreen() override;

    const std::optional<QString>& currentUserId() const { return m_currentUserId; }
    bool isLoading() const { return m_isLoading; }
    // At most five entries.
    const QList<AppNotification>& recentNotifications() const { return m_recentNotifications; }
    const QList<ManagerActivityItem>& recentActivities() const { return m_recentActivities; }
    const QString& versionText() const { return m_version; }
    // What the page shows now: "noUser", "progress" or "content".
    QString shownState() const;
    QWidget* content() const { return m_content; }
    CommonHeader* header() const { return m_header; }
    PageScaffold* scaffold() const { return m_scaffold; }

    OwnedTask<void> loadData();
    OwnedTask<void> handleLogout();
    // A module tile's or a drawer entry's target by its title.
    void openEntry(const QString& title);

protected:
    void onFirstFrame() override;
    bool onBackRequested() override;

private:
    void loadRecentNotifications();
    OwnedTask<void> loadRecentActivities();
    void redraw();
    void rebuildDrawer();
    QWidget* buildModuleGrid();
    QWidget* buildActivitiesCard();
    void push(const QString& screen, const QVariantMap& args = {}, std::function<void()> afterClose = {});

    BuildingAdminHomeDeps m_deps;
    // Empty until loadData() has found a user; while empty, the page without a user is shown.
    std::optional<QString> m_currentUserId;
    // Starts true, so the first redraw with a known user shows progress and not an empty card.
    bool m_isLoading = true;
    QList<AppNotification> m_recentNotifications;
    QList<ManagerActivityItem> m_recentActivities;
    // Stays in use when the app version can't be read.
    QString m_version = QStringLiteral("1.0.0");
    std::shared_ptr<NotificationListChannel> m_notificationChannel;
    // 0 means that no listener is registered; it is also the value once the first list has come
    // in.
    quint64 m_notificationListener = 0;
    // Outer stack: m_noUser or m_scaffold.
    QStackedLayout* m_pages = nullptr;
    QWidget* m_noUser = nullptr;
    PageScaffold* m_scaffold = nullptr;
    // Inner stack, inside the scaffold's body: m_progress or m_scrollArea.
    QStackedLayout* m_bodyStack = nullptr;
    QWidget* m_progress = nullptr;
    QWidget* m_scrollArea = nullptr;
    // Lives as long as the page; only its layout and children are exchanged.
    QWidget* m_content = nullptr;
    CommonHeader* m_header = nullptr;
    AppNavigationDrawer* m_drawer = nullptr;
};
