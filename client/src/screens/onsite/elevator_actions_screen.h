#pragma once

#include "layouts/screen.h"
#include "models/building.h"
#include "models/elevator.h"
#include "models/maintenance.h"
#include "models/user.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class BuildingService;
class CustomAppBar;
class DataCacheService;
class EdgeFunctionService;
class ElevatorService;
class IElevatorService;
class MaintenanceService;
class QLabel;
class QrSessionProvider;
class QTimer;
class QVBoxLayout;

struct ElevatorActionsDeps {
    IElevatorService* elevators = nullptr;
    DataCacheService* cache = nullptr;
    MaintenanceService* maintenances = nullptr;
    BuildingService* buildings = nullptr;
    EdgeFunctionService* functions = nullptr;
    QrSessionProvider* session = nullptr;
    std::function<std::optional<User>()> currentUser;
    // Whether the backend lets the building's coordinates change now (none: never).
    std::function<QCoro::Task<bool>(QString buildingId)> canUpdateCoordinates;
    // The correction dialog for the building; true once coordinates were saved (none: not offered).
    std::function<QCoro::Task<bool>(QWidget* parent, Building building, QString elevatorId)> correctCoordinates;
    // Pages by screen name with their arguments.
    std::function<QWidget*(const QString& screen, const QVariantMap& args)> page;
    // Clears the page stack to the start page.
    std::function<void(QWidget* from)> toStart;
};

// The technician's screen at an elevator: the elevator with its building,
// manager, block and recent maintenances, the session card, and the gate of
// maintenance and issue work (verified location, maintenance month).
class ElevatorActionsScreen : public Screen {
    Q_OBJECT
public:
    ElevatorActionsScreen(QString elevatorId, QString buildingName, bool hasMaintenancePermission,
                          ElevatorActionsDeps deps, const ScreenContext& context, QWidget* parent = nullptr);
    ~ElevatorActionsScreen() override;

    OwnedTask<void> loadData(bool forceRefresh = false);

    bool isLoading() const { return m_loading; }
    const std::optional<Elevator>& elevator() const { return m_elevator; }
    const std::optional<Building>& building() const { return m_building; }
    const QString& blockName() const { return m_blockName; }
    bool locationVerified() const { return m_locationVerified; }
    bool coordinatesUpdatable() const { return m_coordinatesUpdatable; }

    // "hh:mm:ss", hours not wrapped at 24.
    static QString formatDuration(std::chrono::milliseconds duration);
    // "5/3/2025"; "Hiç yapılmadı" without a date.
    static QString formatDate(const std::optional<QDateTime>& date);
    // The shown note: whole up to 100 characters, else the first 100 and "...".
    static QString notePreview(const QString& note);

    // The actions the buttons run (also for tests).
    void tapMaintenance();
    void tapIssue();

protected:
    void onFirstFrame() override;

private:
    OwnedTask<void> checkQrSession();
    OwnedTask<void> showCoordinateCorrectionDialog();
    OwnedTask<void> showNoteEditDialog();
    OwnedTask<void> openEdit();
    OwnedTask<void> endSession();
    void gate(bool maintenance);
    void showLocationVerificationWarning();
    void closeWithMessage(const QString& message, bool warning);
    void rebuild();
    void refreshSessionCard();
    QWidget* buildLabelColorInfo();
    QWidget* buildOffSeasonWarning();
    QWidget* buildMaintenanceActionsView();
    QWidget* buildMaintenanceRestrictedView();
    QWidget* buildElevatorNoteCard();
    void addElevatorDetails();
    QWidget* buildMaintenanceHistory();
    QWidget* buildSessionInfo();
    bool isMaintenanceMonthNow() const;

    QString m_elevatorId;
    QString m_buildingName;
    bool m_permission;
    ElevatorActionsDeps m_deps;
    // shared with the note dialog, whose save may outlive the screen
    std::shared_ptr<ElevatorService> m_elevatorService;
    QVBoxLayout* m_content = nullptr;
    QTimer* m_clock = nullptr;
    CustomAppBar* m_bar = nullptr;
    QLabel* m_sessionClock = nullptr;
    QLabel* m_sessionElevator = nullptr;
    QLabel* m_sessionBuilding = nullptr;
    QWidget* m_locationSection = nullptr;

    std::optional<Elevator> m_elevator;
    std::optional<Building> m_building;
    QList<Maintenance> m_recent;
    bool m_loading = true;
    QString m_blockName;
    bool m_coordinatesUpdatable = false;
    bool m_locationVerified = false;
    bool m_closing = false;
};
