#pragma once

#include "enums/entity_type.h"
#include "services/core/base_service.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// One activation or deactivation to record.
struct EntityStatusChange {
    QJsonObject changedFields;
    QString entityId;
    QString entityName;
    EntityType entityType = EntityType::customer;
    bool newIsActive = false;
    QString newStatus;
    QString notes;
    bool previousIsActive = true;
    QString previousStatus;
};

// Counts of one month by entity type: always the keys "customer", "building",
// "block" and "elevator".
using EntityStatusCounts = QMap<QString, int>;

// The history of activations and deactivations and its monthly statistics.
class IEntityStatusService : public BaseService {
public:
    virtual QCoro::Task<void> recordStatusChange(EntityStatusChange change) = 0;
    // These never fail: a failure gives four zeros, an empty list or nothing.
    virtual QCoro::Task<EntityStatusCounts> getMonthlyActivationStats(int year, int month) = 0;
    virtual QCoro::Task<EntityStatusCounts> getMonthlyDeactivationStats(int year, int month) = 0;
    virtual QCoro::Task<QList<QJsonObject>> getDetailedActivations(int year, int month) = 0;
    virtual QCoro::Task<QList<QJsonObject>> getDetailedDeactivations(int year, int month) = 0;
    virtual QCoro::Task<std::optional<QDateTime>> getFirstStatusChangeDate() = 0;
};
