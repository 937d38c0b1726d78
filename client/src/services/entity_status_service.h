#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QString>

class BackendClient;

// Buildings of one technician that were activated or deactivated since a
// given time (the technician detail screen's figures). Never fails: 0 instead.
class EntityStatusService {
public:
    explicit EntityStatusService(BackendClient& client);

    QCoro::Task<int> getActivatedBuildingCount(QDateTime since, QString technicianId);
    QCoro::Task<int> getDeactivatedBuildingCount(QDateTime since, QString technicianId);

private:
    QCoro::Task<int> buildingCount(QDateTime since, QString technicianId, bool activated);

    BackendClient& m_client;
};
