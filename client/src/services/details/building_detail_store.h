#pragma once

#include "models/block.h"
#include "models/building.h"
#include "models/elevator.h"
#include "models/issue.h"
#include "models/maintenance.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

struct BuildingFullData;
class BuildingService;
class IIssueService;
class MaintenanceService;

// What the manager's building detail shows of one building: the building,
// its blocks and elevators (the cached copy at once, then a fresh one) and
// its three latest completed maintenances and resolved issues, with the
// loading flags. The screen redraws on `changed` and tells `failed`.
class BuildingDetailStore : public QObject {
    Q_OBJECT
public:
    struct Deps {
        BuildingService* buildings = nullptr;
        MaintenanceService* maintenances = nullptr;
        IIssueService* issues = nullptr;
    };
    BuildingDetailStore(Building building, Deps deps, QObject* parent = nullptr);

    const Building& building() const { return m_building; }
    const std::optional<QList<Elevator>>& elevators() const { return m_elevators; }
    const std::optional<QList<Block>>& blocks() const { return m_blocks; }
    const std::optional<QList<Maintenance>>& recentMaintenances() const { return m_recentMaintenances; }
    const std::optional<QList<Issue>>& recentIssues() const { return m_recentIssues; }
    bool isLoading() const { return m_loading; }
    bool isRefreshing() const { return m_refreshing; }
    bool isLoadingHistory() const { return m_historyLoading; }

    // The cached copy when there is one (a failure is left to the load after it).
    OwnedTask<void> loadCached();
    // The first read through the cache and, when it answered from there, a fresh one.
    OwnedTask<void> loadFirst();
    // True when the data came from the cache; a failure keeps what is held and is told.
    OwnedTask<bool> refresh(bool useCache);
    OwnedTask<void> loadRecentHistory();
    // Takes the building out of service (a failure is thrown).
    OwnedTask<void> deactivate(QString reason);
    // The page shows its waiting view while an action runs.
    void setLoading(bool loading);

signals:
    void changed();
    // A load failed: the error's text.
    void failed(const QString& error);

private:
    void take(const BuildingFullData& data);

    Building m_building;
    Deps m_deps;
    bool m_loading = false;
    bool m_refreshing = false;
    bool m_historyLoading = false;
    std::optional<QList<Elevator>> m_elevators;
    std::optional<QList<Block>> m_blocks;
    std::optional<QList<Maintenance>> m_recentMaintenances;
    std::optional<QList<Issue>> m_recentIssues;
};
