/*
 * Calls each register function of the header once on the same registry, so one call to registerAll
 * makes the whole set of edge functions available.
 */
#include "functions/all_functions.h"

namespace backend::functions {

void registerAll(FunctionRegistry& registry)
{
    // A new edge function needs its declaration in the header and a line here; without the line it
    // still compiles but is not added by registerAll.
    registerBuildingOperations(registry);
    registerContractOperations(registry);
    registerCustomerOperations(registry);
    registerElevatorOperations(registry);
    registerIssueOperations(registry);
    registerMaintenanceOperations(registry);
    registerManagerOperations(registry);
    registerPeriodicOperations(registry);
    registerPhotoOperations(registry);
    registerReportOperations(registry);
    registerSystemConfigurationOperations(registry);
    registerTechnicianNotesOperations(registry);
    registerMediaOperations(registry);
    registerChatOperations(registry);
    registerCoordinateOperations(registry);
    registerMessageTemplateOperations(registry);
    registerTechnicianLocationOperations(registry);
    registerBulkImportOperations(registry);
    registerGoogleMapsOperations(registry);
    registerUploadContractFile(registry);
    registerSendPushNotifications(registry);
}

} // namespace backend::functions
