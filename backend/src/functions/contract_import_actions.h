#pragma once

#include "functions/function_registry.h"

// The actions of the paper-contract import, kept together here and added to
// the edge functions they belong to. Every one of them is a manager's work
// (the import's role header is not looked at), except the two reads that
// technicians also use for their own buildings.
namespace backend::functions {

void addImportCustomerActions(EdgeFunction& customerOperations);
void addImportBuildingActions(EdgeFunction& buildingOperations);
void addImportElevatorActions(EdgeFunction& elevatorOperations);
void addImportContractActions(EdgeFunction& contractOperations);
void addImportMediaActions(EdgeFunction& mediaOperations);

} // namespace backend::functions
