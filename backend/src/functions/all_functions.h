/*
 * Declares one register function per edge function and registerAll, which runs them all. Each
 * receives the registry by reference and adds its own actions to it, so the caller keeps the
 * registry and needs to know only registerAll.
 */
#pragma once

#include "functions/function_registry.h"

// One file per edge function (<name>.cpp beside this header); each adds its
// actions to the registry.
namespace backend::functions {

void registerBuildingOperations(FunctionRegistry& registry);
void registerContractOperations(FunctionRegistry& registry);
void registerCustomerOperations(FunctionRegistry& registry);
void registerElevatorOperations(FunctionRegistry& registry);
void registerIssueOperations(FunctionRegistry& registry);
void registerMaintenanceOperations(FunctionRegistry& registry);
void registerManagerOperations(FunctionRegistry& registry);
void registerPeriodicOperations(FunctionRegistry& registry);
void registerPhotoOperations(FunctionRegistry& registry);
void registerReportOperations(FunctionRegistry& registry);
void registerSystemConfigurationOperations(FunctionRegistry& registry);
void registerTechnicianNotesOperations(FunctionRegistry& registry);
void registerMediaOperations(FunctionRegistry& registry);
void registerChatOperations(FunctionRegistry& registry);
void registerCoordinateOperations(FunctionRegistry& registry);
void registerMessageTemplateOperations(FunctionRegistry& registry);
void registerTechnicianLocationOperations(FunctionRegistry& registry);
void registerBulkImportOperations(FunctionRegistry& registry);
void registerGoogleMapsOperations(FunctionRegistry& registry);
void registerUploadContractFile(FunctionRegistry& registry);
void registerSendPushNotifications(FunctionRegistry& registry);

// The single entry point for start-up code: it takes one registry and passes it to every function
// declared above. Calling one of those separately as well would register that function a second
// time.
void registerAll(FunctionRegistry& registry);

} // namespace backend::functions
