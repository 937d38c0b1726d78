#pragma once

#include "services/core/base_service.h"

class IIssueService;
class IMaintenanceService;
class IUserService;

// The registered service of the maintenance history screens. It offers no
// operations of its own; it holds the services those screens need, which the
// service registry creates before it.
class MaintenanceHistoryService : public BaseService {
public:
    // issues may be absent until the issue service exists.
    MaintenanceHistoryService(IMaintenanceService& maintenances, IUserService& users, IIssueService* issues = nullptr);

    IMaintenanceService& maintenances() const { return m_maintenances; }
    IUserService& users() const { return m_users; }
    IIssueService* issues() const { return m_issues; }

private:
    IMaintenanceService& m_maintenances;
    IUserService& m_users;
    IIssueService* m_issues;
};
