#pragma once

#include "services/core/query_builder.h"
#include "services/core/realtime_table_streams.h"
#include "services/interfaces/i_maintenance_service.h"
#include "services/supabase/live_record_list.h"
#include "utils/owned_task.h"

#include <QObject>

#include <functional>
#include <memory>

class BackendClient;
class EdgeFunctionService;

// Maintenances through maintenance-operations, with direct table reads and
// writes where the function fails. Reads and the live table in
// supabase_maintenance_service.cpp, the row forms in supabase_maintenance_rows.cpp,
// creation in supabase_maintenance_creation.cpp, changes and completion in
// supabase_maintenance_changes.cpp.
class SupabaseMaintenanceService : public QObject, public IMaintenanceService {
    Q_OBJECT
public:
    static constexpr const char* channelName = "maintenances_stream";

    // streams and supervisor may be absent: the service then works without the live table.
    SupabaseMaintenanceService(BackendClient& client, EdgeFunctionService& edge,
                               IRealtimeTableStreams* streams = nullptr,
                               IRealtimeChannelSupervisor* supervisor = nullptr, QObject* parent = nullptr);

    // Row to record: snake_case and camelCase keys, joined elevator and
    // technician, lenient times (see the .cpp). Throws "Bakım JSON verisi
    // işlenirken bir hata oluştu: ..." for a row it cannot read.
    static Maintenance convertFromJson(const QJsonObject& row);
    // Record to the update row: 25 keys, times in UTC, updated_at now.
    static QJsonObject convertToJson(const Maintenance& maintenance);

    OwnedTask<Maintenance> getMaintenance(QString id) override;
    OwnedTask<QList<Maintenance>> getMaintenances() override;
    OwnedTask<QList<Maintenance>> getWaitingMaintenances() override;
    OwnedTask<QList<Maintenance>> getMaintenancesByBuilding(QString buildingId) override;
    OwnedTask<QList<Maintenance>> getMaintenancesByTechnician(QString technicianId) override;
    OwnedTask<QList<Maintenance>> getOpenAndLastCompletedMaintenances(QString technicianId) override;
    OwnedTask<QList<Maintenance>> getRecentMaintenancesForElevator(QString elevatorId, int limit) override;
    OwnedTask<QList<Maintenance>> getMaintenancesByStatusesAndElevator(QList<MaintenanceStatus> statuses,
                                                                         QString elevatorId) override;
    OwnedTask<QList<Maintenance>> getActiveTechnicianMaintenances(QString technicianId) override;
    OwnedTask<QList<Maintenance>> getPendingMaintenancesForTechnician(QString technicianId) override;
    OwnedTask<std::optional<QJsonObject>> getLastCompletedChecklist(QString elevatorId) override;

    OwnedTask<void> addMaintenance(Maintenance maintenance) override;
    OwnedTask<void> createMaintenance(Maintenance maintenance) override;
    OwnedTask<Maintenance> createPeriodicMaintenance(Maintenance maintenance) override;

    OwnedTask<void> updateMaintenance(Maintenance maintenance) override;
    OwnedTask<void> assignMaintenance(QString maintenanceId, QString technicianId, QString technicianName) override;
    OwnedTask<void> updateMaintenanceState(QString maintenanceId, std::optional<QDateTime> lastPausedAt,
                                             MaintenanceStatus status, MaintenanceStateValues values) override;
    OwnedTask<void> completeMaintenance(QString maintenanceId, QJsonArray checklist, std::optional<QString> notes,
                                          std::optional<QString> nextMaintenanceNotes, QStringList photos,
                                          QJsonArray partsUsed) override;
    OwnedTask<void> completeMaintenanceManually(QString maintenanceId) override;

    QList<Maintenance> currentMaintenances() const override { return m_live.current; }
    BroadcastChannel<QList<Maintenance>>& maintenanceChanges() override { return *m_live.channel; }
    const QHash<QString, QJsonObject>& rawMaintenanceRows() const override { return m_rawRows; }

private:
    // Rows of an edge reply: each stored raw under its id, then mapped.
    QList<Maintenance> storeAndMap(const QJsonArray& rows);
    static QList<Maintenance> mapRows(const QJsonArray& rows);
    // The rows of an edge list read; none when the function gave no answer
    // (logged with operation); a refusal throws in its own words.
    OwnedTask<std::optional<QList<Maintenance>>> edgeList(QString operation, QString action, QJsonObject data);
    OwnedTask<QList<Maintenance>> tableRows(QueryBuilder query);
    // The edge list read of action, else the table query (whose failure passes on).
    OwnedTask<QList<Maintenance>> edgeOrTable(QString action, QJsonObject data, QueryBuilder fallback,
                                                bool* fromTable);
    OwnedTask<QList<Maintenance>> tableMaintenancesByDate();
    void replaceCurrent(QList<Maintenance> list);
    void appendCurrent(const Maintenance& maintenance);

    // The caller's own running periodic visit of the maintenance's month: the
    // one a start whose answer was lost made.
    OwnedTask<std::optional<Maintenance>> ownStartedPeriodicMaintenance(Maintenance maintenance);
    OwnedTask<void> ensureNoExistingPeriodicMaintenance(Maintenance maintenance);
    OwnedTask<void> completeDirectly(QString maintenanceId, QJsonArray checklist, std::optional<QString> notes,
                                       std::optional<QString> nextMaintenanceNotes, QStringList photos,
                                       QJsonArray partsUsed);

    BackendClient& m_client;
    EdgeFunctionService& m_edge;
    LiveRecordList<Maintenance> m_live;
    QHash<QString, QJsonObject> m_rawRows;
};
