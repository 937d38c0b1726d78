#pragma once

#include "models/issue.h"
#include "models/maintenance.h"

#include <QCoroTask>
#include <QString>

// The hooks that turn issue and maintenance assignments into technician notes
// and notifications (implemented by SystemIntegrationService). The issue and
// maintenance facades wait for each hook they call; a hook logs its own
// failures and never raises one.
class ISystemIntegrationHooks {
public:
    virtual ~ISystemIntegrationHooks() = default;

    virtual QCoro::Task<void> onIssueUpdated(Issue issue) = 0;
    virtual QCoro::Task<void> onIssueAssigned(Issue issue) = 0;
    virtual QCoro::Task<void> onManagerCreatedIssue(Issue issue, QString managerUserId) = 0;
    virtual QCoro::Task<void> onMaintenanceAssigned(Maintenance maintenance) = 0;
    virtual QCoro::Task<void> onManagerCreatedMaintenance(Maintenance maintenance, QString managerUserId) = 0;
};
