#pragma once

#include "models/building.h"
#include "providers/lists/building_list_rules.h"
#include "services/cache/list_snapshot.h"
#include "providers/lists/list_store.h"
#include "utils/clock.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <optional>

class BuildingService;
class ContractService;
class EdgeFunctionService;
class TechnicianProvider;

// The building list's rows and what it shows beside them: the fees, elevator
// counts and manager contacts of the backend's export data (for a few
// buildings without it, computed from their elevators and active contracts),
// this month's periodic summary (kept for 300 s), and the active
// technicians. A copy is kept for the next list; a list served from a fresh
// copy reads nothing but the summary, and the building stream renews it.
class BuildingListStore : public ListStore {
    Q_OBJECT
public:
    static constexpr int kSummarySeconds = 300;
    static constexpr int kBatch = 100;
    static constexpr int kManualFeeLimit = 10;

    struct Deps {
        BuildingService* buildings = nullptr;
        EdgeFunctionService* functions = nullptr;
        ContractService* contracts = nullptr;
        TechnicianProvider* technicians = nullptr;
        ClockFn clock;
        // Whether the list is still on show: a load answering after it was left is dropped.
        std::function<bool()> inView;
    };
    struct Data {
        QList<Building> buildings;
        QHash<QString, double> fees;
        QHash<QString, int> counts;
        QHash<QString, QString> managerNames;
        QHash<QString, QString> managerPhones;
    };
    // The backend's filters of a load: a technician's buildings, or those of a status.
    struct Query {
        std::optional<QString> technicianId;
        BuildingStatusFilter status = BuildingStatusFilter::active;
    };

    BuildingListStore(Deps deps, QObject* parent = nullptr);

    static ListSnapshot<Data>& copy();

    const QList<Building>& buildings() const { return m_buildings; }
    const BuildingListRules::SideData& side() const { return m_side; }
    const QStringList& districts() const { return m_districts; }
    bool isShowingCachedData() const { return m_isShowingCachedData; }
    bool isLoadingTechnicians() const { return m_isLoadingTechnicians; }
    // The technician is one of the filter's (the active ones loaded).
    bool isListedTechnician(const QString& id) const
    {
        return std::any_of(m_side.technicians.begin(), m_side.technicians.end(), [&id](const Technician& t) { return t.id == id; });
    }
    std::optional<QDateTime> lastPeriodicSummaryLoad() const { return m_lastPeriodicSummaryLoad; }

    // The copy on show, when there is one.
    void restoreCopy();
    // Serves a fresh copy, or loads the buildings; the fees and the summary follow.
    OwnedTask<void> load(Query query, bool forceRefresh = false, bool silent = false);
    OwnedTask<void> refresh(Query query);
    OwnedTask<void> loadBuildingFees(QList<Building> buildings);
    OwnedTask<void> loadPeriodicMaintenanceSummary(QList<Building> buildings);
    // The active technicians of the provider (loaded first when need be).
    OwnedTask<void> loadTechnicians();
    // A list the building stream delivered: the rows, the fees of the new ones, the copy.
    OwnedTask<void> takeStreamed(QList<Building> buildings);
    // The export rows of `buildings`, read in batches of 100; `progress` after
    // each batch is asked whether to go on. A batch without an answer stops it.
    OwnedTask<QList<QStringList>> exportRows(QList<Building> buildings, std::function<bool(int processed)> progress);

private:
    QDateTime now() const;
    void keepCopy() override;
    void setBuildings(QList<Building> buildings);
    OwnedTask<void> supplementalLoads(QList<Building> buildings);
    OwnedTask<QHash<QString, QJsonObject>> fetchFeeSnapshot(QStringList ids);
    OwnedTask<void> calculateFeesManually(QList<Building> buildings);
    OwnedTask<void> calculateOneFee(Building building);

    Deps m_deps;
    QList<Building> m_buildings;
    QStringList m_districts;
    BuildingListRules::SideData m_side;
    std::optional<QDateTime> m_lastPeriodicSummaryLoad;
    bool m_isLoadingTechnicians = false;
    bool m_isShowingCachedData = false;
};
