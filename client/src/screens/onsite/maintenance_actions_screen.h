#pragma once

#include "layouts/screen.h"
#include "models/elevator.h"
#include "models/maintenance.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QVariantMap>

#include <functional>
#include <optional>

class BusyButton;
class IAuthService;
class IElevatorService;
class IMaintenanceService;
class PeriodicMaintenanceService;
class QrSessionProvider;
class QVBoxLayout;

struct MaintenanceActionsDeps {
    IMaintenanceService* maintenances = nullptr;
    IElevatorService* elevators = nullptr;
    PeriodicMaintenanceService* periodic = nullptr;
    IAuthService* auth = nullptr;
    QrSessionProvider* session = nullptr;
    // The running maintenance for {maintenanceId, isEditMode}.
    std::function<QWidget*(const QVariantMap& args)> maintenancePage;
};

// "Bakım İşlemleri": the open maintenance of one elevator, this month's
// periodic status, and the start of the periodic maintenance.
class MaintenanceActionsScreen : public Screen {
    Q_OBJECT
public:
    MaintenanceActionsScreen(QString elevatorId, QString buildingName, bool hasMaintenancePermission,
                             MaintenanceActionsDeps deps, const ScreenContext& context, QWidget* parent = nullptr);

    OwnedTask<void> loadData();
    bool isLoading() const { return m_loading; }
    bool monthOpen() const { return m_monthOpen; }
    const std::optional<Maintenance>& activeMaintenance() const { return m_active; }
    const std::optional<Maintenance>& lastPeriodicMaintenance() const { return m_lastPeriodic; }

    // The month a periodic maintenance belongs to: its own fields, else the
    // month of its end, else of its date.
    static std::pair<int, int> periodOf(const Maintenance& m);
    // Completed periodic ones, newest first by end (else date); ties keep their order.
    static std::optional<Maintenance> newestCompletedPeriodic(const QList<Maintenance>& recent);

protected:
    void onFirstFrame() override;

private:
    // What starting the month's periodic maintenance came to.
    struct PeriodicStart {
        enum Outcome { created, alreadyDone, noUser, failed } outcome = failed;
        std::optional<Maintenance> maintenance;
        QString failure;
        bool creating = false;  // the failure came while the maintenance was being made
    };
    OwnedTask<void> startPeriodicMaintenance();
    // The configuration, the month's check and the creation, by no screen's task.
    static QCoro::Task<PeriodicStart> beginPeriodicMaintenance(MaintenanceActionsDeps deps, QString elevatorId,
                                                               QString maintenanceId);
    void showStartFailure(bool creating, const QString& text);
    OwnedTask<void> editLastPeriodicMaintenance();
    OwnedTask<void> continueMaintenance();
    void rebuild();
    QWidget* buildActiveMaintenanceCard();
    QWidget* buildPeriodicMaintenanceCard();
    bool labelBlocked() const;

    QString m_elevatorId;
    QString m_buildingName;
    bool m_permission;
    MaintenanceActionsDeps m_deps;
    QVBoxLayout* m_content = nullptr;

    std::optional<Maintenance> m_active;
    std::optional<Elevator> m_elevator;
    std::optional<Maintenance> m_lastPeriodic;
    bool m_loading = true;
    bool m_startBusy = false;
    // The visit's id, made once: a start tapped again finds the visit the first one made.
    QString m_periodicId;
    bool m_monthOpen = false;
    bool m_editBusy = false;
    // No load has succeeded yet and the last one failed: the page offers a retry.
    bool m_loadFailed = false;
    bool m_everLoaded = false;
};
