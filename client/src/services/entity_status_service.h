#pragma once
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

class BackendClient;

// Buildings of one technician that were activated or deactivated since a
// given time (the technician detail screen's figures). Never fails: 0 instead.
class EntityStatusService : public virtual TaskOwner {
public:
    explicit EntityStatusService(BackendClient& client);

    OwnedTask<int> getActivatedBuildingCount(QDateTime since, QString technicianId);
    OwnedTask<int> getDeactivatedBuildingCount(QDateTime since, QString technicianId);

private:
    OwnedTask<int> buildingCount(QDateTime since, QString technicianId, bool activated);

    BackendClient& m_client;
};
