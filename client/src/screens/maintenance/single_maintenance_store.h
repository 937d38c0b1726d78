#pragma once

#include "models/building.h"
#include "models/elevator.h"
#include "models/maintenance.h"
#include "models/user.h"
#include "utils/owned_task.h"

#include <QColor>
#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class IBuildingService;
class IElevatorService;
class IUserService;
class MaintenanceService;

// What the extra-maintenance wizard chose and read: the technicians and
// managers, the manager's buildings, the chosen building's elevators (with
// those that already have an open maintenance locked), the chosen elevators,
// date and technician; and the creations, one maintenance per chosen
// elevator, the first under the wizard's own id. A retry after a failed
// creation skips the elevators that already got theirs and never stores an id
// twice. The reads throw their failures to the page.
class SingleMaintenanceStore : public QObject {
    Q_OBJECT
public:
    struct Services {
        MaintenanceService* maintenances = nullptr;
        IElevatorService* elevators = nullptr;
        IUserService* users = nullptr;
        IBuildingService* buildings = nullptr;
        std::function<QString()> newId; // none: a fresh version-4 UUID
    };
    SingleMaintenanceStore(QString maintenanceId, Services services, QObject* parent = nullptr);

    const QString& maintenanceId() const { return m_maintenanceId; }
    const QList<User>& technicians() const { return m_technicians; }
    const QList<Building>& buildings() const { return m_buildings; }
    const std::optional<Building>& selectedBuilding() const { return m_selectedBuilding; }
    const QList<Elevator>& elevators() const { return m_elevators; }
    const QList<Elevator>& shownElevators() const { return m_filteredElevators; }
    const QList<Elevator>& selectedElevators() const { return m_selectedElevators; }
    bool isLocked(const QString& elevatorId) const { return m_elevatorHasActiveMaintenance.value(elevatorId, false); }
    bool isChosen(const QString& elevatorId) const;
    // The shown elevators that may be chosen.
    int selectableCount() const;
    bool selectAll() const { return m_selectAllElevators; }
    void setSelectAll(bool on) { m_selectAllElevators = on; }
    const std::optional<User>& selectedTechnician() const { return m_selectedTechnician; }
    const std::optional<QDate>& selectedDate() const { return m_selectedDate; }
    void setDate(const QDate& day) { m_selectedDate = day; }

    // The technicians and the active building managers (handed back).
    OwnedTask<QList<User>> loadFormData();
    // Nothing chosen below the manager any more.
    void dropBelowManager();
    // The manager's active buildings, none of them chosen.
    OwnedTask<void> loadBuildings(QString managerId);
    // The building chosen, its elevators to be read; false: no such building.
    bool chooseBuilding(const QString& buildingId);
    // The building's active elevators, which of them already have an open
    // maintenance, and its own technician (chosen).
    OwnedTask<void> loadElevatorsForBuilding(QString buildingId);
    // One elevator ticked or unticked (never a locked one), or all that may be.
    void setElevatorChosen(const QString& elevatorId, bool chosen);
    void chooseAllElevators(bool on);
    // The elevators shown: those whose serial number, brand, model or name holds `text`.
    void filterElevators(const QString& text);
    void chooseTechnician(const QString& technicianId);
    // The chosen building's own technician, chosen when no other is; a chosen
    // one no longer among the technicians is dropped.
    std::optional<User> settleTechnician();

    // Every chosen elevator without its maintenance gets one with this
    // description, also when the wizard is left meanwhile; a failure is thrown
    // and what was stored before it is kept for the retry.
    OwnedTask<void> createMaintenances(QString description, std::optional<User> user, std::function<void()> onChecking);

private:
    // One maintenance to store; one a failed run may have stored is looked up first.
    struct Planned {
        Maintenance record;
        bool lookFirst = false;
    };
    QString plannedIdFor(const QString& elevatorId);
    // The creations in order, by no screen's task, until the first failure;
    // `created` gathers the elevators whose maintenance is stored.
    static QCoro::Task<void> createPlanned(MaintenanceService* maintenances, QList<Planned> planned,
                                           std::optional<User> user, std::shared_ptr<QSet<QString>> created,
                                           std::function<void()> onChecking);
    static QCoro::Task<void> createOne(MaintenanceService* maintenances, Maintenance record, std::optional<User> user);

    QString m_maintenanceId;
    Services m_services;
    QList<User> m_technicians;
    QList<Building> m_buildings;
    std::optional<Building> m_selectedBuilding;
    QList<Elevator> m_elevators;
    QList<Elevator> m_filteredElevators;
    QHash<QString, bool> m_elevatorHasActiveMaintenance;
    QList<Elevator> m_selectedElevators;
    bool m_selectAllElevators = false;
    std::optional<User> m_selectedTechnician;
    std::optional<QDate> m_selectedDate;
    // the id each chosen elevator gets (kept across retries) and the
    // elevators whose maintenance is stored
    QHash<QString, QString> m_plannedIds;
    QSet<QString> m_created;
    bool m_firstIdUsed = false;
};

// The line under an elevator of the choice: how long since its last maintenance.
namespace SingleMaintenanceRules {
QString elevatorStatusText(const std::optional<QDateTime>& lastMaintenance, const QDateTime& now);
QColor elevatorStatusColor(const std::optional<QDateTime>& lastMaintenance, const QDateTime& now);
} // namespace SingleMaintenanceRules
