#pragma once

#include "services/interfaces/i_entity_status_service.h"

#include <QHash>
#include <QJsonObject>

#include <optional>

class BackendClient;
class EdgeFunctionService;

// Status changes recorded through customer-operations; monthly figures from
// the month's snapshot once it is final, otherwise from the live procedures.
class SupabaseEntityStatusService : public IEntityStatusService {
public:
    static constexpr const char* kFunction = "customer-operations";

    SupabaseEntityStatusService(BackendClient& client, EdgeFunctionService& functions);

    QCoro::Task<void> recordStatusChange(EntityStatusChange change) override;
    QCoro::Task<EntityStatusCounts> getMonthlyActivationStats(int year, int month) override;
    QCoro::Task<EntityStatusCounts> getMonthlyDeactivationStats(int year, int month) override;
    QCoro::Task<QList<QJsonObject>> getDetailedActivations(int year, int month) override;
    QCoro::Task<QList<QJsonObject>> getDetailedDeactivations(int year, int month) override;
    QCoro::Task<std::optional<QDateTime>> getFirstStatusChangeDate() override;

    // The zone-less local times bounding a month: its first midnight and the next month's.
    static QString periodStart(int year, int month);
    static QString periodEnd(int year, int month);

private:
    // What tells the activation side from the deactivation side.
    struct Side {
        const char* name;          // "activation" or "deactivation"
        const char* statsKey;      // of the snapshot
        const char* statsProcedure;
        const char* detailsKey;
        const char* detailsProcedure;
        bool absoluteCounts;
    };
    static const Side kActivations;
    static const Side kDeactivations;

    QCoro::Task<std::optional<QJsonObject>> monthlySnapshot(int year, int month);
    QCoro::Task<EntityStatusCounts> monthlyStats(int year, int month, Side side);
    QCoro::Task<QList<QJsonObject>> detailedChanges(int year, int month, Side side);

    BackendClient& m_client;
    EdgeFunctionService& m_functions;
    // month key ("2025-6") -> the snapshot row, or none for a month known to have none
    QHash<QString, std::optional<QJsonObject>> m_snapshots;
};
