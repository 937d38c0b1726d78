#pragma once

#include "models/elevator.h"
#include "providers/lists/elevator_list_rules.h"
#include "services/cache/list_snapshot.h"
#include "providers/lists/list_store.h"
#include "utils/clock.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>

#include <memory>
#include <optional>

class BuildingService;
class DataCacheService;
class ElevatorService;
class IElevatorService;
class PeriodicMaintenanceService;
class TechnicianProvider;

// The elevator list's rows (every elevator of the firm, or of one customer)
// and what it shows beside them: the monthly fees, the building names, the
// building managers' names and phones and the building's primary technician,
// read from the firm's buildings after the elevators; this month's periodic
// status (the data cache's copy of 120 s); the active technicians and the
// technician of each elevator. A copy of all of it is kept for the next list
// (ElevatorListStore::copy()); a list served from a fresh copy reloads once
// silently behind it.
class ElevatorListStore : public ListStore {
    Q_OBJECT
public:
    // A failed load's text as the list shows it.
    static QString failureText(const std::exception_ptr& error);
    struct Deps {
        IElevatorService* elevators = nullptr;
        DataCacheService* cache = nullptr;
        BuildingService* buildings = nullptr;
        PeriodicMaintenanceService* periodic = nullptr;
        TechnicianProvider* technicians = nullptr;
        ClockFn clock;
    };
    struct Data {
        QList<Elevator> elevators;
        QHash<QString, double> fees;
        QHash<QString, QString> buildingNames;
        QHash<QString, QString> managerNames;
        QHash<QString, QString> managerPhones;
        QHash<QString, bool> periodic;
        QHash<QString, QString> technicians;
        std::optional<QDateTime> periodicLoad;
    };

    ElevatorListStore(Deps deps, std::optional<QString> customerId, QObject* parent = nullptr);
    ~ElevatorListStore() override;

    // The process-wide copy of the last load.
    static ListSnapshot<Data>& copy();
    // A copy as a finished load at `time` would leave it (the benchmark).
    static void primeCopy(const QList<Elevator>& elevators, const QHash<QString, bool>& periodic, const QDateTime& time);

    const QList<Elevator>& elevators() const { return m_elevators; }
    const ElevatorListRules::SideData& side() const { return m_side; }
    const QHash<QString, QString>& buildingNames() const { return m_buildingNames; }
    const QHash<QString, QString>& managerNames() const { return m_managerNames; }
    const QHash<QString, QString>& managerPhones() const { return m_managerPhones; }
    // The districts of the rows, sorted, each once.
    const QStringList& districts() const { return m_districts; }
    bool isShowingCachedData() const { return m_isShowingCachedData; }
    bool isSilentRefreshScheduled() const { return m_silentRefreshScheduled; }
    bool isLoadingTechnicians() const { return m_isLoadingTechnicians; }
    // Loads that reached the backend (main loads only).
    int backendLoads() const { return m_backendLoads; }

    // The copy on show (when there is one), then the load behind it.
    void start();
    // Serves a fresh copy (and queues one silent reload), or loads the
    // elevators; the supplemental loads go on in the background.
    OwnedTask<void> load(bool forceRefresh = false, bool silent = false);
    // The copy is no longer served: a forced load.
    OwnedTask<void> refresh();
    // The technician filter's list and the technician of each elevator.
    OwnedTask<void> loadTechnicians();

private:
    QDateTime now() const;
    void restoreCopy();
    void keepCopy() override;
    void scheduleSilentRefresh();
    void setElevators(QList<Elevator> elevators);
    void refreshActiveTechnicians();
    OwnedTask<void> supplementalLoads(QList<Elevator> elevators);
    OwnedTask<void> loadBuildingData(QList<Elevator> elevators);
    OwnedTask<void> loadPeriodicStatuses(QList<Elevator> elevators);
    OwnedTask<void> mapTechnicians();

    Deps m_deps;
    std::optional<QString> m_customerId;
    std::unique_ptr<ElevatorService> m_service;
    QList<Elevator> m_elevators;
    QStringList m_districts;
    ElevatorListRules::SideData m_side;
    QHash<QString, QString> m_buildingNames;
    QHash<QString, QString> m_managerNames;
    QHash<QString, QString> m_managerPhones;
    std::optional<QDateTime> m_lastPeriodicStatusLoad;
    bool m_isShowingCachedData = false;
    bool m_silentRefreshScheduled = false;
    bool m_isLoadingTechnicians = false;
    int m_backendLoads = 0;
};
