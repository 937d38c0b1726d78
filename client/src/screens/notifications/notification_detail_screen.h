#pragma once

#include "layouts/screen.h"
#include "models/notification_detail.h"
#include "models/user.h"
#include "screens/notifications/notification_card_frame.h"
#include "utils/owned_task.h"

#include <QCoroTask>

#include <functional>
#include <optional>

class ManagerNotificationService;
class QScrollArea;
class QVBoxLayout;

struct NotificationDetailsDeps {
    // The signed-in user (the manager test and the customer detail's id).
    std::function<std::optional<User>()> currentUser;
    // Small screen: makes the page of a record ("ElevatorDetailScreen", ...).
    std::function<QWidget*(const QString& screen, const QVariantMap& args)> page;
};

// One entry of the managers' notification and activity feed in full: the main
// card and the cards its kind and related data call for, from which a manager
// opens the records concerned. Saves its scroll offset into the newest entry
// of the recent-activities route when it is taken away.
class NotificationDetailsScreen : public Screen {
    Q_OBJECT
public:
    NotificationDetailsScreen(QString notificationId, NotificationDetailsDeps deps, const ScreenContext& context,
                              QWidget* parent = nullptr);

    enum class State { loading, error, notFound, shown };
    State state() const;
    const QString& notificationId() const { return m_notificationId; }
    const std::optional<NotificationDetail>& detail() const { return m_detail; }
    QString errorText() const { return m_error.value_or(QString()); }
    QScrollArea* scrollArea() const { return m_scroll; }
    bool isManagerUser() const;

    // Loads or reloads the detail (the pull-down refresh runs it too).
    OwnedTask<void> loadNotificationDetails();
    void refresh();

    OwnedTask<void> navigateToElevator(QString id);
    OwnedTask<void> navigateToCustomer(QString id);
    OwnedTask<void> navigateToBuilding(QString id);
    OwnedTask<void> navigateToContract(QString id);
    OwnedTask<void> navigateToTechnician(QString id);

protected:
    void onFirstFrame() override;
    void onLeave() override;

private:
    void render();
    void open(NotificationTarget target, const QString& id);
    void saveStateToNavigation();
    void restoreStateFromNavigation();
    void pushRecordPage(const QString& screen, const QVariantMap& args);

    QString m_notificationId;
    NotificationDetailsDeps m_deps;
    std::optional<NotificationDetail> m_detail;
    bool m_loading = true;
    std::optional<QString> m_error;
    QVBoxLayout* m_bodyLayout = nullptr;
    QWidget* m_body = nullptr;
    QScrollArea* m_scroll = nullptr;
};
