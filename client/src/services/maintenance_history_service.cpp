/*
 * Stores the services it is given; the references and the pointer must outlive it.
 */
#include "services/maintenance_history_service.h"

MaintenanceHistoryService::MaintenanceHistoryService(IMaintenanceService& maintenances, IUserService& users,
                                                     IIssueService* issues)
    : m_maintenances(maintenances), m_users(users), m_issues(issues)
{
}
